// A session's tab when its session ends, and what the user learns of a connect that failed.
#include "app/TFormMain.h"

#include "app/TDockPanel.h"
#include "core/DisconnectReason.h"
#include "model/TQVRDElement.h"
#include "session/SessionManager.h"
#include "session/TFrameRDP.h"
#include "views/ElidedLabel.h"
#include "views/MessageBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>

ElidedLabel* TFormMain::ConnectFailureLabel()
{
    // A permanent part of the status bar: the status pass rewrites the other parts.
    auto* label = statusBar()->findChild<ElidedLabel*>(QStringLiteral("StatusBarConnectFailure"));
    if (!label) {
        label = new ElidedLabel(statusBar());
        label->setObjectName(QStringLiteral("StatusBarConnectFailure"));
        statusBar()->addPermanentWidget(label, 3);
    }
    return label;
}

void TFormMain::SessionEnded(TQVRDElement* element, int reason, bool logged)
{
    TDockPanel* page = m_sessionPages.value(element);
    const TFrameRDP* frame = m_sessions->Frame(element);
    const bool failed = frame && frame->ConnectFailed();
    if (failed && page && TabContainerDockSiteMain->currentWidget() == page &&
        TabContainerDockSiteMain->indexOf(DockPanelOverview) >= 0) {
        // Removing the current tab would bring up its neighbour, perhaps another session, whose
        // activation selects its server in the tree. The overview selects nothing, and the tab
        // that failed is not activated on the way out.
        m_activeTab = nullptr;
        TabContainerDockSiteMain->setCurrentWidget(DockPanelOverview);
    }
    if (page)
        SetMainTabVisible(page, false);
    if (!frame || !DisconnectReasonIsWorthTelling(reason, failed))
        return; // ended by the user: nothing to explain
    const QString why = DisconnectReasonText(reason);
    const QString text = failed ? QStringLiteral("Could not connect to %1: %2").arg(element->Name, why)
                                : QStringLiteral("The session to %1 was lost: %2").arg(element->Name, why);
    ConnectFailureLabel()->setFullText(text);
    // The status bar may be hidden, and its text is easily missed: the band stays until dismissed.
    m_messageBar->showMessage(text);
    // A logged disconnect shows its balloon already.
    if (!logged && chbLogEventsBH->isChecked() && QSystemTrayIcon::isSystemTrayAvailable())
        CoolTrayIcon->showMessage(element->Name, text, QSystemTrayIcon::Warning, 10000);
}
