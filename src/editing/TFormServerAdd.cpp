/*
 * Wraps one TFrameServer, with its RDP file page hidden, in a DialogFrame that has OK and Cancel.
 * Ask records SingleServer, FormShow resets the frame for that mode, and Prompts then runs the
 * dialog. OK needs a name only when one server is added. On its first show the dialog grows to fit
 * its content, then focuses the first field to fill.
 */
#include "editing/TFormServerAdd.h"

#include "editing/TFrameServer.h"
#include "platform/Prompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

TFormServerAdd::TFormServerAdd(QWidget* parent)
    : DialogFrame(parent, "FormServerAdd", QStringLiteral("Server"), {{"ImageMod", 20}, {"ImageServers", 21}})
{
    ImageMod = picture(0);
    ImageServers = picture(1);
    LabelInfo->setMinimumHeight(2 * LabelInfo->fontMetrics().lineSpacing());
    FrameServer = new TFrameServer(this);
    FrameServer->setObjectName("FrameServer");
    FrameServer->SetRDPFileTabVisible(false);
    body()->addWidget(FrameServer, 1);
    addButtons(QStringLiteral("&OK"), QStringLiteral("&Cancel"));
    resize(420, 480);

    // Each of the three re-runs the OK check, which reads only EditName.
    for (QLineEdit* edit :
         {FrameServer->EditName, FrameServer->EditAlternateShell, FrameServer->EditShellWorkingDir})
        connect(edit, &QLineEdit::textChanged, this, &TFormServerAdd::FrameServerEditNameChange);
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
    // Name, address and alias are disabled for several servers before ResetControls runs, so
    // ResetControls greys them.
    for (QLineEdit* edit : {FrameServer->EditName, FrameServer->EditAddress, FrameServer->EditAlias})
        edit->setEnabled(SingleServer);
    BitBtnOK->setEnabled(!SingleServer);
    FrameServer->ResetControls(!SingleServer);
    FrameServer->PageControlConnectionSettings->setCurrentIndex(0);
    if (!SingleServer) {
        LabelInfo->setText(QStringLiteral("Modify multiple server valus at a time"));
        FrameServer->EditUsername->clear();
    }
    // The reset has just cleared the name, so adding one server starts with OK disabled.
    FrameServerEditNameChange();
}

void TFormServerAdd::FrameServerEditNameChange()
{
    BitBtnOK->setEnabled(!FrameServer->EditName->text().isEmpty() || !SingleServer);
}

void TFormServerAdd::fitContent()
{
    QTabWidget* tabs = FrameServer->PageControlConnectionSettings;
    const auto* page = qobject_cast<const QScrollArea*>(tabs->widget(0));
    const QScreen* display = screen();
    if (!page || !page->widget() || !display)
        return;
    // How far the tab bar and the first page fall short: a tab bar hinting 520 px in 400 gives 120
    // more width.
    const QSize more(qMax(0, tabs->tabBar()->sizeHint().width() - tabs->tabBar()->width()),
                     qMax(0, page->widget()->sizeHint().height() - page->viewport()->height()));
    if (more == QSize(0, 0))
        return;
    // The window frame around the dialog takes a little of the screen too.
    const QRect room = display->availableGeometry().marginsRemoved(QMargins(16, 32, 16, 16));
    // Grows by the shortfall, capped at room: 420 x 480 short by 120 x 0 becomes 540 x 480. It is
    // then centred where the dialog was and pushed back inside room.
    QRect fitted(geometry().topLeft(), (size() + more).boundedTo(room.size()));
    fitted.moveCenter(geometry().center());
    // The upper bounds add 1 because QRect's right and bottom are inclusive.
    fitted.moveTo(qBound(room.left(), fitted.left(), room.right() - fitted.width() + 1),
                  qBound(room.top(), fitted.top(), room.bottom() - fitted.height() + 1));
    setGeometry(fitted);
}

void TFormServerAdd::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // exchange hands back false only on the first show.
    if (!std::exchange(m_fitted, true))
        fitContent();
    (SingleServer ? FrameServer->EditName : FrameServer->EditUsername)->setFocus();
}
