// The road of session events into pictures, counts, the log and the status of every action.
#include "app/TFormMain.h"

#include "app/SessionTabs.h"
#include "app/TrayController.h"

#include "views/ServerTreePanel.h"

#include "app/CatalogueFollower.h"
#include "app/MainActions.h"
#include "app/ServerLists.h"
#include "app/SessionController.h"
#include "app/SettingsFiles.h"

#include "views/OptionsPage.h"

#include "views/MainStatusBar.h"
#include "views/EventLogPage.h"
#include "views/ServerListPanel.h"

#include "app/TDockPanel.h"
#include "core/ActionState.h"
#include "core/TQVAppInfo.h"
#include "app/TreeNode.h"
#include "model/TQVRDElement.h"
#include "core/Catalogue.h"
#include "core/Pictures.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"
#include "app/UiBuilders.h"
#include "core/DisconnectReason.h"
#include "views/OverviewPage.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <limits>
#include <utility>

// Turns one session event into the element's picture, the tray, the tree, the recent list, the log
// and the action states. The log entry is written only when the settings log this kind of event,
// but UpdateStatus runs for every event.
void TFormMain::HandleSessionEvent(TQVRDElement* element, SessionEvent event, int value)
{
    LogType type = LogType::Information;
    QString message = SessionEventName(event);
    // Asked once, before the switch, because Disconnected also hands the same answer to
    // SessionEnded.
    const bool log = m_settings.Logs(event);

    switch (event) {
    case SessionEvent::Connecting:
        // An earlier failure is old news; the band keeps what it says of other servers.
        m_statusBar->showConnectFailure(QString());
        m_tabs->dismissMessageAbout(element->FileName);
        // Only one element animates at a time: a later Connecting moves the animation to its
        // element, and any other event, for any element, stops it below.
        AnimatedElement = element;
        TimerAnimation->start();
        break;
    case SessionEvent::Disconnected: {
        SetElementPicture(element, Picture::Disconnected);
        m_tray->removeSession(element);
        SessionEnded(element, value, log);
        if (!m_serverTree->updateServer(element, false, nullptr, -1, -1)) // no node: its file went
            m_follower->dropVanishedLater(element->FileName);
        // The event's name gets the reason code's text in parentheses, and the same code picks the
        // entry's log type.
        message += " (" + DisconnectReasonText(value) + ")";
        type = DisconnectReasonLogType(value);
        if (m_tabs->isInFront(SessionTabs::FixedPage::Log))
            m_tabs->showFixedPage(SessionTabs::FixedPage::Overview);
        break;
    }
    case SessionEvent::Connected:
        type = LogType::Connected;
        // The count stops at the largest int instead of wrapping to a negative number.
        if (element->ConnectCount < std::numeric_limits<int>::max())
            ++element->ConnectCount;
        SetElementPicture(element, Picture::Connected);
        m_lists->showMostRecentlyUsed();
        // The compare ignores case, so the same path in another case is not added twice; a file
        // already listed keeps its place, and a new one goes first.
        if (!m_settings.LastUsed.contains(element->FileName, Qt::CaseInsensitive)) {
            m_settings.LastUsed.prepend(element->FileName);
            m_settingsFiles->showLastUsed();
        }
        break;
    default:
        break;
    }

    if (event != SessionEvent::Connecting) {
        AnimatedElement = nullptr;
        TimerAnimation->stop();
    }
    if (log)
        AddLogEntry(element->Name, message, type, value == -1 ? QString() : QString::number(value));
    UpdateStatus();
}

// Each 500 ms tick flips the connecting element between the two connecting pictures:
// ConnectingSecond becomes ConnectingFirst, and any other picture, such as the one shown before
// connecting, becomes ConnectingSecond. The timer is stopped first so that no tick follows once
// AnimatedElement is cleared.
void TFormMain::TimerAnimationTimer()
{
    TimerAnimation->stop();
    if (!AnimatedElement)
        return;
    const int picture = AnimatedElement->StatusImageIndex == Picture::ConnectingSecond
                            ? Picture::ConnectingFirst
                            : Picture::ConnectingSecond;
    SetElementPicture(AnimatedElement, picture);
    TimerAnimation->start();
}

void TFormMain::SetElementPicture(TQVRDElement* element, int index)
{
    // Stored on the element first, then pushed to the tree and, through elementPictureChanged, to
    // the tabs, tray, overview and both server lists.
    element->StatusImageIndex = index;
    // The tree knows its nodes by element; a disconnected server's node, selected, shows so.
    m_serverTree->updateServer(element, false, nullptr, index,
                               index == Picture::Disconnected ? Picture::ServerSelected : index);
    emit elementPictureChanged(element->FileName, index);
}

// Gathers the selection, the sessions of the selected server and of the disconnect target, and the
// count of connected sessions into one ActionState input. ActionState::compute turns that input
// into the states the actions and the tray cycling take. Nothing is done while closing or before a
// catalogue exists.
void TFormMain::UpdateStatus()
{
    if (Closing || !m_catalogue)
        return;
    TQVRDElement* selected = GetSelectedElement();
    const int connected = m_catalogue->Elements().ConnectedCount();

    // Connected is tested before Connecting, so an element flagged as both counts as connected; a
    // null element gives None.
    const auto sessionOf = [](const TQVRDElement* element) {
        return !element              ? ActionState::Session::None
               : element->Connected  ? ActionState::Session::Connected
               : element->Connecting ? ActionState::Session::Connecting
                                     : ActionState::Session::None;
    };
    ActionState::Input input;
    // A hidden window names no selected server, so its node counts as a node without children.
    input.selection = m_serverTree->selection();
    if (!selected && input.selection == ActionState::Selection::Server)
        input.selection = ActionState::Selection::EmptyFolder;
    input.selectedSession = sessionOf(selected);
    input.selectedIsFavorite = selected && m_catalogue->IsFavorite(selected);
    input.disconnectTarget = sessionOf(m_sessionCommands->disconnectTarget());
    input.sessionInFront = m_sessionCommands->shownSession();
    input.connectedSessions = connected;

    const ActionState state = ActionState::compute(input);
    m_actions->apply(state);
    m_tray->setCycling(state.trayCycling);

    m_statusBar->showConnectTime(selected);
    if (selected)
        m_overview->rowChanged(selected); // its connect time

    m_tray->showConnectedCount(QVAppInfo->ProductName(), connected);

    if (isVisible()) {
        statusBar()->setVisible(!m_options->hideStatusBar());
        m_mruList->setVisible(m_options->mruCount() > 0);
    }
    // With no session connected the dock may be moved and floated; one connected session clears
    // both flags, and the other features stay as they were.
    DockPanelConnectionSettings->setFeatures(
        connected == 0 ? DockPanelConnectionSettings->features() | QDockWidget::DockWidgetMovable |
                             QDockWidget::DockWidgetFloatable
                       : DockPanelConnectionSettings->features() &
                             ~(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable));
}

void TFormMain::AddLogEntry(const QString& server, const QString& message, LogType type,
                            const QString& details)
{
    m_eventLog->addEntry(server, message, type, details);
}
