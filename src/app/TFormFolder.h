#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The name dialog of the folder commands: add, rename and delete.
class TFormFolder : public QDialog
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
    QLabel* LabelInfo = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* EditName = nullptr;
    QCheckBox* CheckBoxRootFolder = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnCancel = nullptr;

    void SetMode(Mode mode, const QString& name);
    Mode CurrentMode() const { return m_mode; }
    void EditNameChange();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Mode m_mode = Mode::Add;
};
