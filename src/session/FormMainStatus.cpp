// The road of session events into pictures, counts, the log and the status of every action.
#include "app/TFormMain.h"

#include "app/TDockPanel.h"
#include "app/TQVAppInfo.h"
#include "app/TreeNode.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"
#include "session/DisconnectReason.h"
#include "views/TFrameOverview.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <limits>

// Turns one session event of a server into tree pictures, tray and menu changes and a log entry,
// then refreshes every action through UpdateStatus; "Connecting", "Disconnected" and "Connected"
// get their own handling, and any other event only decides whether it is logged.
void TFormMain::HandleSessionEvent(TQVRDElement* element, const QString& event, const QString& server,
                                   int value)
{
    // Log type of the entry: 0 unless the event sets it, 3 for "Connected" and a reason-based type
    // for "Disconnected".
    int type = 0;
    bool log = true;
    QString message = event;
    const QString serverText = element->Name;

    if (event == QLatin1String("Connecting")) {
        AnimatedElement = element;
        TimerAnimation->start();
    } else if (event == QLatin1String("Disconnected")) {
        // Picture 0 and selected picture 4 mark the node as disconnected; the tray item is
        // detached from the menu before it is deleted and cleared, so no dangling pointer stays on
        // the element.
        UpdateServerNode(element, false, nullptr, 0, 4);
        if (element->TrayMenuItem) {
            PopupMenuTray->removeAction(element->TrayMenuItem);
            delete element->TrayMenuItem;
            element->TrayMenuItem = nullptr;
        }
        if (element->DockPanel)
            SetMainTabVisible(element->DockPanel, false);
        // The value carries the disconnect reason here, so the logged text becomes, for example,
        // "Disconnected (" + reason text + ")".
        const QString reasonText = DisconnectReasonText(value);
        message = event + " (" + reasonText + ")";
        type = DisconnectReasonLogType(value);
        log = IsLogEventTicked(event);
        if (TabContainerDockSiteMain->currentWidget() == DockPanelLog)
            TabContainerDockSiteMain->setCurrentWidget(DockPanelOverview);
    } else if (event == QLatin1String("Connected")) {
        type = 3;
        // The count saturates at the int maximum instead of wrapping to a negative number.
        if (element->ConnectCount < std::numeric_limits<int>::max())
            ++element->ConnectCount;
        UpdateServerNode(element, false, nullptr, 12, 12);
        ElementList->FillMRUList(MRUModel, UpDownMRU->value());
        SetMRUCaptions();
        // The file goes to the front of LastUsed only when it is not already there, compared
        // case-insensitively, so repeated connects add no duplicates.
        if (!ElementList->LastUsed.contains(element->FileName, Qt::CaseInsensitive)) {
            ElementList->LastUsed.prepend(element->FileName);
            FillLastUsedMenu();
        }
        log = IsLogEventTicked(event);
    } else {
        log = IsLogEventTicked(event);
    }

    // Every event other than "Connecting" ends the blinking started above, whichever element it
    // belongs to.
    if (event != QLatin1String("Connecting")) {
        AnimatedElement = nullptr;
        TimerAnimation->stop();
    } else {
        log = IsLogEventTicked(event);
    }
    if (log)
        AddLogEntry(serverText, message, type, value == -1 ? QString() : QString::number(value));
    UpdateStatus();
}

void TFormMain::TimerAnimationTimer()
{
    TimerAnimation->stop();
    if (!AnimatedElement)
        return;
    // Alternates between pictures 1 and 2: an element showing 2 gets 1, and one showing anything
    // else, 1 included, gets 2.
    const int picture = AnimatedElement->StatusImageIndex == 2 ? 1 : 2;
    AnimatedElement->SetStatusImage(picture);
    UpdateServerNode(AnimatedElement, false, nullptr, picture, picture);
    TimerAnimation->start();
}

QTreeWidgetItem* TFormMain::UpdateServerNode(TQVRDElement* element, bool select, const QString* caption,
                                             int image, int selectedImage)
{
    // Walks the whole tree in order and updates only the first node bound to the element; nullptr
    // comes back when none is.
    for (QTreeWidgetItemIterator it(TreeViewRDP); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (TreeNode::Element(node) != element)
            continue;
        if (select)
            TreeViewRDP->setCurrentItem(node);
        if (caption)
            node->setText(0, *caption);
        // With both images negative the node's pictures are not touched.
        if (image >= 0 || selectedImage >= 0)
            TreeNode::SetImages(node, image, selectedImage);
        return node;
    }
    return nullptr;
}

void TFormMain::UpdateStatus()
{
    // Does nothing while the form closes or before an element list exists.
    if (Closing || !ElementList)
        return;
    TQVRDElement* selected = GetSelectedElement();
    QTreeWidgetItem* node = TreeViewRDP->currentItem();
    const int connected = ElementList->ConnectedCount();

    acServerConnect->setEnabled(selected && !selected->Connected && !selected->Connecting);
    acServerDisconnect->setEnabled(selected && selected->Connected && !selected->Connecting);
    acServerDel->setEnabled(selected);
    acServerEdit->setEnabled(selected);
    acServerDuplicate->setEnabled(selected);
    // Deleting a group needs a selected node that is not a server and has no children, so a
    // non-empty group cannot be deleted.
    acGroupDel->setEnabled(node && !selected && node->childCount() == 0);
    acGroupRen->setEnabled(!selected);
    acFavRemove->setEnabled(selected && selected->FavoriteItem);
    acFavAdd->setEnabled(selected && !selected->FavoriteItem);

    SetTrayCycling(connected > 0);

    StatusBarPanel0->setVisible(selected);
    if (selected) {
        SetOverviewConnectTime(selected);
        StatusBarPanel0->setText(selected->ConnectTime.isEmpty() ? QStringLiteral("Not connected")
                                                                 : "Connect time: " + selected->ConnectTime);
    }

    const QString product = QVAppInfo->ProductName();
    // The tray icon is reset only when nothing is connected; the tooltip reads, for 2 connections,
    // "product (2 active connections)", and for 1 drops the "s".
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
        // A ticked checkbox hides the status bar.
        statusBar()->setVisible(!CheckBoxStatusBar->isChecked());
        PanelMRU->setVisible(UpDownMRU->value() > 0);
    }
    // The connection settings dock can be moved or floated only while no session is connected.
    DockPanelConnectionSettings->setFeatures(
        connected == 0 ? DockPanelConnectionSettings->features() | QDockWidget::DockWidgetMovable |
                             QDockWidget::DockWidgetFloatable
                       : DockPanelConnectionSettings->features() &
                             ~(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable));
}
