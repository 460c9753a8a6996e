// Wiring of the main window's controls to their handlers, and the debug-mode switch.
#include "app/TFormMain.h"

#include "app/TDockPanel.h"
#include "app/TreeNode.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "core/Catalogue.h"
#include "platform/ImageLists.h"
#include "views/LogEventList.h"
#include "views/ServerListPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QDockWidget>
#include <QLabel>
#include <QTabBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

void TFormMain::WireUi()
{
    TimerAnimation = new QTimer(this);
    TimerAnimation->setObjectName("TimerAnimation");
    TimerAnimation->setInterval(500);
    connect(TimerAnimation, &QTimer::timeout, this, &TFormMain::TimerAnimationTimer);
    m_trayTimer = new QTimer(this);
    m_trayTimer->setInterval(500);
    connect(m_trayTimer, &QTimer::timeout, this, [this] {
        m_trayFrame = (m_trayFrame + 1) % ImageLists::trayIconCount();
        CoolTrayIcon->setIcon(ImageLists::trayIcon(m_trayFrame));
    });

    // Server tree.
    connect(TreeViewRDP, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { TreeViewRDPChange(current); });
    connect(TreeViewRDP, &QTreeWidget::itemCollapsed, this, &TFormMain::TreeViewRDPCollapsed);
    connect(TreeViewRDP, &QTreeWidget::itemExpanded, this, &TFormMain::TreeViewRDPExpanded);
    connect(TreeViewRDP, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (TreeNode::Element(node))
            acServerConnectToggle->trigger();
    });
    connect(TreeViewRDP, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        TreeViewRDPMouseDown(position);
        PopupMenuServer->popup(TreeViewRDP->viewport()->mapToGlobal(position));
    });
    TreeViewRDP->setAcceptDrops(true);
    TreeViewRDP->setDropIndicatorShown(true);
    TreeViewRDP->installEventFilter(this);
    TreeViewRDP->viewport()->installEventFilter(this);
    connect(Expandall1, &QAction::triggered, this, &TFormMain::Expandall1Click);
    connect(Collapseall1, &QAction::triggered, this, &TFormMain::Collapseall1Click);
    connect(acReadConnections, &QAction::triggered, this, &TFormMain::acReadConnectionsExecute);

    connect(EditFilter, &QLineEdit::textChanged, this, &TFormMain::RebuildOverview);

    // Folders.
    connect(acGroupAdd, &QAction::triggered, this, &TFormMain::acGroupAddExecute);
    connect(acGroupRen, &QAction::triggered, this, &TFormMain::acGroupRenExecute);
    connect(acGroupDel, &QAction::triggered, this, &TFormMain::acGroupDelExecute);

    // Options that the store and the selection own.
    connect(CheckBoxFolderCount, &QCheckBox::toggled, this, &TFormMain::CheckBoxFolderCountClick);
    connect(EditConnectionRootFolder, &QLineEdit::textChanged, this,
            &TFormMain::EditConnectionRootFolderChange);
    connect(SpeedButtonMenuFolder, &QToolButton::clicked, this, &TFormMain::SpeedButtonMenuFolderClick);
    connect(SpeedButtonRestoreToDefault, &QToolButton::clicked, this,
            &TFormMain::SpeedButtonRestoreToDefaultClick);
    connect(SpeedButtonSRF, &QToolButton::clicked, this, &TFormMain::SpeedButtonSRFClick);

    // Log.
    connect(acLogEvent, &QAction::triggered, this, &TFormMain::acLogEventExecute);
    connect(Selectall1, &QAction::triggered, this, [this] { SetLogEventTicks(LogTickMode::All); });
    connect(Selectnone1, &QAction::triggered, this, [this] { SetLogEventTicks(LogTickMode::None); });
    connect(Selectreverse1, &QAction::triggered, this, [this] { SetLogEventTicks(LogTickMode::Invert); });
    connect(CheckListBoxLogEvents, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) {
                pomLogEvents->popup(CheckListBoxLogEvents->viewport()->mapToGlobal(position));
            });
    CheckListBoxLogEvents->installEventFilter(this);
    LabelLogEvents->installEventFilter(this); // a click folds the filter like its button

    // Favourites and most recently used: rows found by their server's file.
    for (ServerListPanel* list : {m_favorites, m_mruList}) {
        // Queued: choosing a row may select a tree node, whose auto filter rebuilds other views; the
        // list's own selection signal has ended by then.
        connect(list, &ServerListPanel::serverSelected, this, &TFormMain::showListedServer,
                Qt::QueuedConnection);
        connect(list, &ServerListPanel::serverActivated, this, &TFormMain::connectListedServer);
        connect(this, &TFormMain::elementPictureChanged, list, &ServerListPanel::setPicture);
    }
    connect(acFavAdd, &QAction::triggered, this, &TFormMain::addSelectedServerToFavorites);
    connect(acFavPanel, &QAction::triggered, m_favorites, &ServerListPanel::toggleFolded);
    // Servers dragged from the tree become favourites.
    m_favorites->acceptDropsFrom(TreeViewRDP,
                                 [this] { return TreeNode::Element(TreeViewRDP->currentItem()) != nullptr; });
    connect(m_favorites, &ServerListPanel::serverDropped, this, &TFormMain::addSelectedServerToFavorites);
    connect(m_favorites, &ServerListPanel::rowsReordered, this, &TFormMain::storeFavoriteOrder);
    connect(m_favorites, &ServerListPanel::rowRemoved, this, [this] {
        storeFavoriteOrder();
        UpdateStatus();
    });
    connect(m_mruList, &ServerListPanel::rowRemoved, this, [this](const QString& fileName) {
        // Back to 0, so the server stays off the list until it is connected again.
        if (TQVRDElement* element = m_catalogue->FindByFile(fileName))
            element->ConnectCount = 0;
    });
    connect(UpDownMRU, &QSpinBox::valueChanged, this, &TFormMain::UpdateStatus);
    connect(DockPanelServer, &QDockWidget::visibilityChanged, this,
            &TFormMain::DockPanelServerVisibleChanged);

    // Sessions.
    connect(acServerConnect, &QAction::triggered, this, &TFormMain::acServerConnectExecute);
    connect(acServerConnectNewWindow, &QAction::triggered, this, &TFormMain::acServerConnectNewWindowExecute);
    connect(acServerConnectToggle, &QAction::triggered, this, &TFormMain::acServerConnectToggleExecute);
    connect(acServerDisconnect, &QAction::triggered, this, &TFormMain::acServerDisconnectExecute);
    connect(DockClose, &QAction::triggered, this, &TFormMain::DockCloseClick);
    connect(acFullscreen, &QAction::triggered, this, &TFormMain::acFullscreenExecute);
    connect(acAjustClientArea, &QAction::triggered, this, &TFormMain::acAjustClientAreaExecute);
    connect(ac640_480, &QAction::triggered, this, [this] { SetWorkSize(640, 480); });
    connect(ac600_800, &QAction::triggered, this, [this] { SetWorkSize(800, 600); });
    connect(ac768_1024, &QAction::triggered, this, [this] { SetWorkSize(1024, 768); });
    connect(ac1024_1280, &QAction::triggered, this, [this] { SetWorkSize(1280, 1024); });
    connect(acRDS, &QAction::triggered, this, &TFormMain::acRDSExecute);
    connect(acExplorer, &QAction::triggered, this, &TFormMain::acExplorerExecute);
    connect(TabContainerDockSiteMain, &QTabWidget::currentChanged, this,
            &TFormMain::TabContainerDockSiteMainActiveChildChanged);
    connect(TabContainerDockSiteMain->tabBar(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) {
                PopupMenuDock->popup(TabContainerDockSiteMain->tabBar()->mapToGlobal(position));
            });

    // Tray.
    connect(Show1, &QAction::triggered, this, &TFormMain::ShowMainWindow);
    connect(CoolTrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    ShowMainWindow();
            });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        CoolTrayIcon->show();

    // Debug page: diagnostics only.
    connect(Button1, &QPushButton::clicked, this,
            [this] { MemoDebug->setPlainText(QStringLiteral("Top:%1\nLeft:%2").arg(y()).arg(x())); });
    connect(Button2, &QPushButton::clicked, this, &TFormMain::LoadSettings);
    connect(Button5, &QPushButton::clicked, this, [this] {
        if (PageControlDebug->count() >= 5)
            PageControlDebug->tabBar()->moveTab(4, 3);
    });

    WireTools();
    WireServers();
    WireCaptions();
    WireOverview();
    WireTransfer();

    // Start and stop.
    connect(acClose, &QAction::triggered, this, &TFormMain::acCloseExecute);
    connect(acDebugToggle, &QAction::triggered, this, &TFormMain::acDebugToggleExecute);

    WireUpdateCheck();
    WireDesktop();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeViewRDP && event->type() == QEvent::KeyPress)
        return TreeViewRDPKeyDown(static_cast<QKeyEvent*>(event));
    if (watched == TreeViewRDP->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            TreeViewRDPMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::ToolTip: {
            // The hint of a server is its address, looked up when the mouse rests on it.
            auto* help = static_cast<QHelpEvent*>(event);
            const TQVRDElement* element = TreeNode::Element(TreeViewRDP->itemAt(help->pos()));
            if (element && !element->RDPFile->FullAddress.isEmpty())
                QToolTip::showText(help->globalPos(), element->RDPFile->FullAddress, TreeViewRDP);
            else
                QToolTip::hideText();
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (TreeViewRDPDragOver(drag))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            QTreeWidgetItem* target = TreeViewRDP->itemAt(drop->position().toPoint());
            // The tree never moves its own items: the move happens on disk and a refresh follows.
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            if (drop->source() == TreeViewRDP && TreeNode::IsFolder(target))
                QTimer::singleShot(0, this, [this, index = TreeNode::AbsoluteIndex(target)] {
                    int i = 0;
                    for (QTreeWidgetItemIterator it(TreeViewRDP); *it; ++it, ++i)
                        if (i == index) {
                            TreeViewRDPDragDrop(*it);
                            break;
                        }
                });
            return true;
        }
        default:
            break;
        }
    }
    if (watched == LabelLogEvents && event->type() == QEvent::MouseButtonRelease) {
        acLogEvent->trigger();
        return true;
    }
    if (watched == CheckListBoxLogEvents &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        PanelLogResize();
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::ApplyDebugMode(bool on)
{
    FrameServer->SetRDPFileTabVisible(on);
    Panel4->setVisible(on);
    SetMainTabVisible(dxDockPanelDebug, on);
    CheckBoxAutoSelectServer->setVisible(on);
    m_favorites->setDetailsShown(on);
    m_mruList->setDetailsShown(on);
    TabContainerDockSiteMain->update();
}

void TFormMain::SetTrayCycling(bool on)
{
    if (on && !m_trayTimer->isActive())
        m_trayTimer->start();
    else if (!on)
        m_trayTimer->stop();
}
