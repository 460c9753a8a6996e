#include "editing/TFormServerAdd.h"

#include "editing/TFrameServer.h"
#include "platform/ImageLists.h"
#include "platform/Prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel* Picture(QWidget* parent, const char* name, int imageIndex)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(32, 32);
    label->setPixmap(ImageLists::icon24(imageIndex).pixmap(32, 32));
    return label;
}

} // namespace

TFormServerAdd::TFormServerAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName("FormServerAdd");
    setWindowTitle(QStringLiteral("Server"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    ImageMod = Picture(this, "ImageMod", 20);
    ImageServers = Picture(this, "ImageServers", 21);
    LabelInfo = new QLabel(this);
    LabelInfo->setObjectName("LabelInfo");
    LabelInfo->setWordWrap(true);
    LabelInfo->setMinimumHeight(2 * LabelInfo->fontMetrics().lineSpacing());
    FrameServer = new TFrameServer(this);
    FrameServer->setObjectName("FrameServer");
    FrameServer->SetRDPFileTabVisible(false);
    BitBtnOK = new QPushButton(QStringLiteral("&OK"), this);
    BitBtnOK->setObjectName("BitBtnOK");
    BitBtnOK->setDefault(true);
    BitBtnOK->setEnabled(false);
    BitBtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BitBtnCancel->setObjectName("BitBtnCancel");

    auto* pictures = new QGridLayout;
    pictures->addWidget(ImageMod, 0, 0);
    pictures->addWidget(ImageServers, 0, 0);
    auto* top = new QHBoxLayout;
    top->addLayout(pictures);
    top->addWidget(LabelInfo, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FrameServer, 1);
    layout->addLayout(buttons);
    resize(420, 480);

    for (QLineEdit* edit :
         {FrameServer->EditName, FrameServer->EditAlternateShell, FrameServer->EditShellWorkingDir})
        connect(edit, &QLineEdit::textChanged, this, &TFormServerAdd::FrameServerEditNameChange);
    connect(BitBtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormServerAdd::Ask(Prompts& prompts, bool singleServer, const QString& info)
{
    SingleServer = singleServer;
    if (singleServer)
        LabelInfo->setText(info);
    FormShow();
    return prompts.execDialog(*this) == QDialog::Accepted;
}

void TFormServerAdd::FormShow()
{
    ImageServers->setVisible(!SingleServer);
    ImageMod->setVisible(SingleServer);
    for (QLineEdit* edit : {FrameServer->EditName, FrameServer->EditAddress, FrameServer->EditAlias})
        edit->setEnabled(SingleServer);
    BitBtnOK->setEnabled(!SingleServer);
    FrameServer->ResetControls(!SingleServer);
    FrameServer->PageControlConnectionSettings->setCurrentIndex(0);
    if (!SingleServer) {
        LabelInfo->setText(QStringLiteral("Modify multiple server valus at a time"));
        FrameServer->EditUsername->clear();
    }
    FrameServerEditNameChange();
}

void TFormServerAdd::FrameServerEditNameChange()
{
    BitBtnOK->setEnabled(!FrameServer->EditName->text().isEmpty() || !SingleServer);
}

void TFormServerAdd::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    (SingleServer ? FrameServer->EditName : FrameServer->EditUsername)->setFocus();
}
