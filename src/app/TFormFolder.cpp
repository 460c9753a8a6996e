/*
 * Builds the folder dialog and drives it by mode: SetMode shows the matching picture, info text
 * and fields for add, rename or delete and fills in the name and colour tag; Ask calls SetMode,
 * runs the dialog through Prompts and reads the answer back. OK stays enabled only while the name
 * is non-empty, checked on each edit and once per SetMode. On show, add mode clears the offered
 * name.
 */
#include "app/TFormFolder.h"

#include "editing/ColourTagBox.h"
#include "platform/Prompts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormFolder::TFormFolder(QWidget* parent)
    : DialogFrame(parent, "FormFolder", QStringLiteral("Folder"),
                  {{"ImageAdd", 28}, {"ImageMod", 29}, {"ImageDel", 30}})
{
    // The pictures come from the base frame in the order of the list passed above: index 0 is the
    // add picture, 1 the modify picture, 2 the delete picture.
    ImageAdd = picture(0);
    ImageMod = picture(1);
    ImageDel = picture(2);
    LabelInfo->setText(QStringLiteral("LabelInfo"));
    Label1 = new QLabel(QStringLiteral("&Name"), this);
    Label1->setObjectName("Label1");
    EditName = new QLineEdit(this);
    EditName->setObjectName("EditName");
    // The buddy lets the label's mnemonic move focus to the name field.
    Label1->setBuddy(EditName);
    CheckBoxRootFolder = new QCheckBox(QStringLiteral("Create root folder"), this);
    CheckBoxRootFolder->setObjectName("CheckBoxRootFolder");
    LabelColourTag = new QLabel(QStringLiteral("&Colour"), this);
    LabelColourTag->setObjectName("LabelColourTag");
    ComboBoxColourTag = new ColourTagBox(this);
    ComboBoxColourTag->setObjectName("ComboBoxColourTag");
    ComboBoxColourTag->setToolTip(
        QStringLiteral("Shown with the folder and its servers that have none of their own"));
    LabelColourTag->setBuddy(ComboBoxColourTag);
    body()->addWidget(Label1);
    body()->addWidget(EditName);
    body()->addWidget(CheckBoxRootFolder);
    body()->addWidget(LabelColourTag);
    body()->addWidget(ComboBoxColourTag);
    addButtons(QStringLiteral("OK"), QStringLiteral("Cancel"));
    setMinimumWidth(320);

    connect(EditName, &QLineEdit::textChanged, this, &TFormFolder::EditNameChange);
}

void TFormFolder::SetMode(Mode mode, const QString& name, const QString& colourTag)
{
    m_mode = mode;
    ImageAdd->setVisible(mode == Mode::Add);
    ImageMod->setVisible(mode == Mode::Rename);
    ImageDel->setVisible(mode == Mode::Delete);
    EditName->setText(name);
    EditName->setReadOnly(mode == Mode::Delete);
    CheckBoxRootFolder->setVisible(mode == Mode::Add);
    LabelColourTag->setVisible(mode != Mode::Delete);
    ComboBoxColourTag->setVisible(mode != Mode::Delete);
    ComboBoxColourTag->setTag(colourTag);
    switch (mode) {
    case Mode::Add:
        LabelInfo->setText(QStringLiteral("Enter new Folder name"));
        break;
    case Mode::Rename:
        LabelInfo->setText(QStringLiteral("Rename your Folder"));
        break;
    case Mode::Delete:
        LabelInfo->setText(QStringLiteral("Do you realy want to delete this Folder?"));
        break;
    }
    // Rechecks OK for the name just set, because setText emits textChanged only when the text
    // differs.
    EditNameChange();
}

void TFormFolder::EditNameChange()
{
    BitBtnOK->setEnabled(!EditName->text().isEmpty());
}

void TFormFolder::FormShow()
{
    // Add mode starts from an empty name whatever SetMode offered, which disables OK again.
    if (m_mode == Mode::Add)
        EditName->clear();
    EditName->setFocus();
}

void TFormFolder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

std::optional<TFormFolder::Answer> TFormFolder::Ask(Prompts& prompts, Mode mode, const QString& name,
                                                    const QString& colourTag)
{
    SetMode(mode, name, colourTag);
    // Any result but Accepted, such as a closed window, counts as cancelled.
    if (prompts.execDialog(*this) != QDialog::Accepted)
        return std::nullopt;
    return Answer{EditName->text(), CheckBoxRootFolder->isChecked(), ComboBoxColourTag->tag()};
}
