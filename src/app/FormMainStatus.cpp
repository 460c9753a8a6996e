// The road of session events into pictures, counts, the log and the status of every action.
#include "app/TFormMain.h"

#include "views/ElidedLabel.h"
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
#include "core/DisconnectReason.h"
#include "views/TFrameOverview.h"
#include "views/TOverviewModel.h"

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

void TFormMain::HandleSessionEvent(TQVRDElement* element, SessionEvent event, int value)
{
    LogType type = LogType::Information;
    QString message = SessionEventName(event);
    const bool log = m_settings.Logs(event);

    switch (event) {
    case SessionEvent::Connecting:
        ConnectFailureLabel()->setFullText(QString()); // an earlier failure is old news
        AnimatedElement = element;
        TimerAnimation->start();
        break;
    case SessionEvent::Disconnected: {
        UpdateServerNode(element, false, nullptr, Picture::Disconnected, Picture::ServerSelected);
        SetElementPicture(element, Picture::Disconnected);
        if (QAction* entry = m_trayEntries.take(element)) {
            PopupMenuTray->removeAction(entry);
            delete entry;
        }
        SessionEnded(element, value, log);
        if (!UpdateServerNode(element, false, nullptr, -1, -1))
            DropVanishedServerLater(element->FileName);
        message += " (" + DisconnectReasonText(value) + ")";
        type = DisconnectReasonLogType(value);
        if (TabContainerDockSiteMain->currentWidget() == DockPanelLog)
            TabContainerDockSiteMain->setCurrentWidget(DockPanelOverview);
        break;
    }
    case SessionEvent::Connected:
        type = LogType::Connected;
        if (element->ConnectCount < std::numeric_limits<int>::max())
            ++element->ConnectCount;
        UpdateServerNode(element, false, nullptr, Picture::Connected, Picture::Connected);
        SetElementPicture(element, Picture::Connected);
        FillMRUList();
        SetMRUCaptions();
        if (!m_settings.LastUsed.contains(element->FileName, Qt::CaseInsensitive)) {
            m_settings.LastUsed.prepend(element->FileName);
            FillLastUsedMenu();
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

void TFormMain::DropVanishedServerLater(const QString& fileName)
{
    // Not inside the session's own event: the element's frame is still on the stack.
    QTimer::singleShot(0, this, [this, fileName] {
        TQVRDElement* element = m_catalogue ? m_catalogue->FindByFile(fileName) : nullptr;
        if (!element || element->Connected || element->Connecting ||
            UpdateServerNode(element, false, nullptr, -1, -1))
            return;
        m_catalogue->Remove(element);
        LinkFavorites();
        FillMRUList();
        SetMRUCaptions();
        UpdateStatus();
    });
}

void TFormMain::TimerAnimationTimer()
{
    TimerAnimation->stop();
    if (!AnimatedElement)
        return;
    const int picture = AnimatedElement->StatusImageIndex == Picture::ConnectingSecond
                            ? Picture::ConnectingFirst
                            : Picture::ConnectingSecond;
    SetElementPicture(AnimatedElement, picture);
    UpdateServerNode(AnimatedElement, false, nullptr, picture, picture);
    TimerAnimation->start();
}

void TFormMain::SetElementPicture(TQVRDElement* element, int index)
{
    element->StatusImageIndex = index;
    if (TDockPanel* page = m_sessionPages.value(element))
        page->setImageIndex(index);
    emit elementPictureChanged(element->FileName, index);
    if (QAction* entry = m_trayEntries.value(element))
        entry->setIcon(ImageLists::icon16(index));
    // The overview reads StatusImageIndex whenever it paints a row.
    FrameOverview->OverviewModel->RowChanged(element);
}

QTreeWidgetItem* TFormMain::UpdateServerNode(TQVRDElement* element, bool select, const QString* caption,
                                             int image, int selectedImage)
{
    for (QTreeWidgetItemIterator it(TreeViewRDP); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (TreeNode::Element(node) != element)
            continue;
        if (select)
            TreeViewRDP->setCurrentItem(node);
        if (caption)
            node->setText(0, *caption);
        if (image >= 0 || selectedImage >= 0)
            TreeNode::SetImages(node, image, selectedImage);
        return node;
    }
    return nullptr;
}

void TFormMain::UpdateStatus()
{
    if (Closing || !m_catalogue)
        return;
    TQVRDElement* selected = GetSelectedElement();
    QTreeWidgetItem* node = TreeViewRDP->currentItem();
    const int connected = m_catalogue->Elements().ConnectedCount();

    const auto sessionOf = [](const TQVRDElement* element) {
        return !element              ? ActionState::Session::None
               : element->Connected  ? ActionState::Session::Connected
               : element->Connecting ? ActionState::Session::Connecting
                                     : ActionState::Session::None;
    };
    ActionState::Input input;
    // A hidden window names no selected server, so its node counts as a node without children.
    input.selection = selected                  ? ActionState::Selection::Server
                      : !node                   ? ActionState::Selection::Nothing
                      : node->childCount() == 0 ? ActionState::Selection::EmptyFolder
                                                : ActionState::Selection::Folder;
    input.selectedSession = sessionOf(selected);
    input.selectedIsFavorite = selected && m_catalogue->IsFavorite(selected);
    input.disconnectTarget = sessionOf(DisconnectTarget());
    input.sessionInFront = ShownSession();
    input.connectedSessions = connected;

    const ActionState state = ActionState::compute(input);
    const std::pair<QAction*, bool> enabled[] = {
        {acServerConnect, state.acServerConnect},
        {acServerDisconnect, state.acServerDisconnect},
        {acServerDel, state.acServerDel},
        {acServerEdit, state.acServerEdit},
        {acServerDuplicate, state.acServerDuplicate},
        {acGroupDel, state.acGroupDel},
        {acGroupRen, state.acGroupRen},
        {acFavRemove, state.acFavRemove},
        {acFavAdd, state.acFavAdd},
        {acFullscreen, state.acFullscreen},
        {acAjustClientArea, state.acAjustClientArea},
    };
    for (const auto& [action, on] : enabled)
        action->setEnabled(on);
    SetTrayCycling(state.trayCycling);

    StatusBarPanel0->setVisible(selected);
    if (selected) {
        SetOverviewConnectTime(selected);
        StatusBarPanel0->setText(selected->Connecting ? QStringLiteral("Connecting")
                                 : selected->ConnectTime.isEmpty()
                                     ? QStringLiteral("Not connected")
                                     : "Connect time: " + selected->ConnectTime);
    }

    const QString product = QVAppInfo->ProductName();
    if (connected == 0) {
        CoolTrayIcon->setIcon(ImageLists::trayIcon(0));
        CoolTrayIcon->setToolTip(product);
    } else {
        CoolTrayIcon->setToolTip(QStringLiteral("%1 (%2 active connection%3)")
                                     .arg(product)
                                     .arg(connected)
                                     .arg(connected == 1 ? "" : "s"));
    }

    if (isVisible()) {
        statusBar()->setVisible(!CheckBoxStatusBar->isChecked());
        m_mruList->setVisible(UpDownMRU->value() > 0);
    }
    DockPanelConnectionSettings->setFeatures(
        connected == 0 ? DockPanelConnectionSettings->features() | QDockWidget::DockWidgetMovable |
                             QDockWidget::DockWidgetFloatable
                       : DockPanelConnectionSettings->features() &
                             ~(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable));
}
