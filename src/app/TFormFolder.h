#pragma once

#include "platform/DialogFrame.h"

#include <optional>

class ColourTagBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class Prompts;

// The name dialog of the folder commands: add, rename and delete. Adding and renaming also choose
// the folder's colour tag.
class TFormFolder : public DialogFrame
{
    Q_OBJECT

public:
    enum class Mode
    {
        Add = 0,
        Rename = 1,
        Delete = 2
    };

    explicit TFormFolder(QWidget* parent = nullptr);

    QLabel* ImageAdd = nullptr;
    QLabel* ImageMod = nullptr;
    QLabel* ImageDel = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EditName = nullptr;
    QCheckBox* CheckBoxRootFolder = nullptr;
    QLabel* LabelColourTag = nullptr;
    ColourTagBox* ComboBoxColourTag = nullptr;

    struct Answer
    {
        QString name;
        bool rootFolder = false; // "add below the root folder" was ticked
        QString colourTag;       // the stored name; empty for none
    };
    // Shows the dialog in a mode through prompts, offering name and colourTag; none when it was
    // cancelled.
    std::optional<Answer> Ask(Prompts& prompts, Mode mode, const QString& name,
                              const QString& colourTag = QString());

    void SetMode(Mode mode, const QString& name, const QString& colourTag = QString());
    Mode CurrentMode() const { return m_mode; }
    void EditNameChange();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Mode m_mode = Mode::Add;
};
