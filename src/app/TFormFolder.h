#pragma once

#include "platform/DialogFrame.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class Prompts;

// The name dialog of the folder commands: add, rename and delete.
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

    struct Answer
    {
        QString name;
        bool rootFolder = false; // "add below the root folder" was ticked
    };
    // Shows the dialog in a mode through prompts; none when it was cancelled.
    std::optional<Answer> Ask(Prompts& prompts, Mode mode, const QString& name);

    void SetMode(Mode mode, const QString& name);
    Mode CurrentMode() const { return m_mode; }
    void EditNameChange();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Mode m_mode = Mode::Add;
};
