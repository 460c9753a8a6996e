// The window's side of the session tabs: a session's tab when its session ends, what the user
// learns of a connect that failed, the pages and tray entries of sessions, and an element that goes
// while its session is open. The session commands are SessionController's.
#include "app/TFormMain.h"

#include "app/SessionTabs.h"
#include "app/TrayController.h"

#include "views/OptionsPage.h"

#include "app/TDockPanel.h"
#include "core/DisconnectReason.h"
#include "model/TQVRDElement.h"
#include "session/SessionManager.h"
#include "session/TFrameRDP.h"
#include "views/MainStatusBar.h"
#include "views/MessageBar.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>

void TFormMain::SessionEnded(TQVRDElement* element, int reason, bool logged)
{
    const TFrameRDP* frame = m_sessions->Frame(element);
    const bool failed = frame && frame->ConnectFailed();
    m_tabs->hideEndedSession(element, failed);
    if (!frame || !DisconnectReasonIsWorthTelling(reason, failed))
        return; // ended by the user: nothing to explain
    const QString why = DisconnectReasonText(reason);
    const QString text = failed ? QStringLiteral("Could not connect to %1: %2").arg(element->Name, why)
                                : QStringLiteral("The session to %1 was lost: %2").arg(element->Name, why);
    m_statusBar->showConnectFailure(text);
    // The status bar may be hidden, and its text is easily missed: the band stays until dismissed.
    m_tabs->showMessage(text, element->FileName);
    // A logged disconnect shows its balloon already.
    if (!logged && m_options->logBalloons())
        m_tray->showBalloon(element->Name, text, QSystemTrayIcon::Warning);
}

void TFormMain::ElementRemoving(TQVRDElement* element)
{
    if (AnimatedElement == element)
        AnimatedElement = nullptr;
    m_sessions->Forget(element);
    m_tabs->removeSession(element); // and the session's frame with it
    m_tray->removeSession(element);
}
