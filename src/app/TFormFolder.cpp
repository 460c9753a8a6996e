#include "app/TFormFolder.h"

#include "platform/Prompts.h"

#include "platform/ImageLists.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {

QLabel* Picture(QWidget* parent, const char* name, int imageIndex)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(32, 32);
    label->setPixmap(ImageLists::icon24(imageIndex).pixmap(32, 32));
    label->hide();
    return label;
}

} // namespace

TFormFolder::TFormFolder(QWidget* parent) : QDialog(parent)
{
    setObjectName("FormFolder");
    setWindowTitle(QStringLiteral("Folder"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    ImageAdd = Picture(this, "ImageAdd", 28);
    ImageMod = Picture(this, "ImageMod", 29);
    ImageDel = Picture(this, "ImageDel", 30);
    LabelInfo = new QLabel(QStringLiteral("LabelInfo"), this);
    LabelInfo->setObjectName("LabelInfo");
    LabelInfo->setWordWrap(true);
    Label1 = new QLabel(QStringLiteral("&Name"), this);
    Label1->setObjectName("Label1");
    EditName = new QLineEdit(this);
    EditName->setObjectName("EditName");
    Label1->setBuddy(EditName);
    CheckBoxRootFolder = new QCheckBox(QStringLiteral("Create root folder"), this);
    CheckBoxRootFolder->setObjectName("CheckBoxRootFolder");
    BitBtnOK = new QPushButton(QStringLiteral("OK"), this);
    BitBtnOK->setObjectName("BitBtnOK");
    BitBtnOK->setEnabled(false);
    BitBtnOK->setDefault(true);
    BitBtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtnCancel->setObjectName("BitBtnCancel");

    auto* pictures = new QGridLayout;
    pictures->addWidget(ImageAdd, 0, 0);
    pictures->addWidget(ImageMod, 0, 0);
    pictures->addWidget(ImageDel, 0, 0);
    auto* top = new QHBoxLayout;
    top->addLayout(pictures);
    top->addWidget(LabelInfo, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Label1);
    layout->addWidget(EditName);
    layout->addWidget(CheckBoxRootFolder);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(EditName, &QLineEdit::textChanged, this, &TFormFolder::EditNameChange);
    connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormFolder::SetMode(Mode mode, const QString& name)
{
    m_mode = mode;
    ImageAdd->setVisible(mode == Mode::Add);
    ImageMod->setVisible(mode == Mode::Rename);
    ImageDel->setVisible(mode == Mode::Delete);
    EditName->setText(name);
    EditName->setReadOnly(mode == Mode::Delete);
    CheckBoxRootFolder->setVisible(mode == Mode::Add);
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
    EditNameChange();
}

void TFormFolder::EditNameChange()
{
    BitBtnOK->setEnabled(!EditName->text().isEmpty());
}

void TFormFolder::FormShow()
{
    if (m_mode == Mode::Add)
        EditName->clear();
    EditName->setFocus();
}

void TFormFolder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

std::optional<TFormFolder::Answer> TFormFolder::Ask(Prompts& prompts, Mode mode, const QString& name)
{
    SetMode(mode, name);
    if (prompts.execDialog(*this) != QDialog::Accepted)
        return std::nullopt;
    return Answer{EditName->text(), CheckBoxRootFolder->isChecked()};
}
