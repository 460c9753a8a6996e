// A session's tab when its session ends, and what the user learns of a connect that failed.
#include "app/TFormMain.h"

#include "app/TDockPanel.h"
#include "core/DisconnectReason.h"
#include "model/TQVRDElement.h"
#include "session/SessionManager.h"
#include "session/TFrameRDP.h"

#include <QCheckBox>
#include <QLabel>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>

QLabel* TFormMain::ConnectFailureLabel()
{
    // A permanent part of the status bar: the status pass rewrites the other parts.
    auto* label = statusBar()->findChild<QLabel*>(QStringLiteral("StatusBarConnectFailure"));
    if (!label) {
        label = new QLabel(statusBar());
        label->setObjectName(QStringLiteral("StatusBarConnectFailure"));
        // A long reason must not widen the window: it takes the room there is, whole in its tip.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
    if (!failed || reason == DisconnectReasonLocal)
        return; // ended by the user: nothing to explain
    const QString why = DisconnectReasonText(reason);
    const QString text = QStringLiteral("Could not connect to %1: %2").arg(element->Name, why);
    ConnectFailureLabel()->setText(text);
    ConnectFailureLabel()->setToolTip(text);
    // A logged disconnect shows its balloon already.
    if (!logged && chbLogEventsBH->isChecked() && QSystemTrayIcon::isSystemTrayAvailable())
        CoolTrayIcon->showMessage(element->Name, QStringLiteral("Could not connect: %1").arg(why),
                                  QSystemTrayIcon::Warning, 10000);
}
