// Opening, showing and closing session tabs, and the operations on the window around a session.
#include "app/TFormMain.h"

#include "app/TDockPanel.h"
#include "app/TreeNode.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "core/Catalogue.h"
#include "core/Pictures.h"
#include "core/ServerEndpoint.h"
#include "model/TQVRDElementList.h"
#include "core/RdpFileKeys.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "session/SessionManager.h"
#include "session/TFrameRDP.h"
#include "views/ServerListPanel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace {
const QString EngineHelpLink = QStringLiteral("https://github.com/FreeRDP/FreeRDP/wiki/PreBuilds");
}

void TFormMain::acServerConnectExecute()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    // A file without a server would only fail later, and with a misleading "Host not found".
    if (!HasServerAddress(element->RDPFile->FullAddress)) {
        const QString reason = NoServerAddressText(element->Name);
        AddLogEntry(element->Name, reason, LogType::Error, QString());
        prompts().error(windowTitle(), QStringLiteral("Error connect!") + "\n\n" + reason);
        return;
    }
    // Every page of the tab container has the size of the current one; a new page is laid out later.
    const QSize pageSize = TabContainerDockSiteMain->currentWidget()->size();
    TDockPanel* panel = m_sessionPages.value(element);
    if (panel) {
        SetMainTabVisible(panel, true);
        TabContainerDockSiteMain->setCurrentWidget(panel);
    } else {
        panel = new TDockPanel(element->Name, Picture::Disconnected, this);
        panel->setObjectName("SessionPanel");
        if (!m_sessions->Open(element, panel)) {
            delete panel;
            prompts().error(windowTitle(),
                            "Remote Desktop Connection (Terminal Services Client 6.0) not found!"
                            "\n\nFor more informations see " +
                                EngineHelpLink);
            return;
        }
        m_sessionPages.insert(element, panel);
        AddMainTab(panel);
        TabContainerDockSiteMain->setCurrentWidget(panel);
    }

    auto* trayEntry = new QAction(ImageLists::icon16(Picture::Disconnected), element->Name, this);
    connect(trayEntry, &QAction::triggered, this, [this, file = element->FileName] { TrayEntryClick(file); });
    delete m_trayEntries.value(element);
    m_trayEntries.insert(element, trayEntry);
    PopupMenuTray->addAction(trayEntry);

    QString caption = GetPanelCaption(element);
    QTreeWidgetItem* node = TreeViewRDP->currentItem();
    if (CheckBoxFoldername->isChecked() && node && node->parent())
        caption = GetNodePath(node->parent()) + '/' + caption;
    if (element->RDPFile->ConnectToConsole != 0)
        caption += QStringLiteral(" (Console)");
    panel->setCaption(caption);

    // "Auto Expand": the remote desktop gets the space inside the tab (the frame keeps a border, and
    // a desktop larger than its view would scroll), and follows it when the tab changes size.
    const bool autoExpand = FrameServer->RadioButtonAutoExpand->isChecked();
    if (autoExpand) {
        const QSize view = TFrameRDP::ViewSizeFor(pageSize);
        element->RDPFile->DesktopHeight = view.height();
        element->RDPFile->DesktopWidth = view.width();
    }
    m_sessions->Frame(element)->MsRdpClient()->Settings().DynamicResolution = autoExpand;
    QString error;
    if (!m_sessions->Connect(element, &error)) {
        prompts().error(windowTitle(), error.isEmpty() ? QStringLiteral("Error connect!")
                                                       : QStringLiteral("Error connect!") + "\n\n" + error);
        return;
    }
    // Nothing of the file is dropped without a word.
    if (const QStringList keys = RdpFileKeys::UnappliedKeys(element->RDPFile->Lines()); !keys.isEmpty())
        AddLogEntry(element->Name, QStringLiteral("Settings of the file not applied"), LogType::Debug,
                    keys.join(QStringLiteral(", ")));
}

TQVRDElement* TFormMain::FindByDockPanel(const QWidget* page) const
{
    if (!page)
        return nullptr; // elements without a session tab must not match
    for (auto it = m_sessionPages.cbegin(); it != m_sessionPages.cend(); ++it)
        if (it.value() == page)
            return const_cast<TQVRDElement*>(it.key());
    return nullptr;
}

void TFormMain::ElementRemoving(TQVRDElement* element)
{
    if (AnimatedElement == element)
        AnimatedElement = nullptr;
    m_sessions->Forget(element);
    TDockPanel* page = m_sessionPages.take(element);
    // Its neighbour would come up in its place, perhaps the log: the overview does instead.
    if (page && TabContainerDockSiteMain->currentWidget() == page &&
        TabContainerDockSiteMain->indexOf(DockPanelOverview) >= 0)
        TabContainerDockSiteMain->setCurrentWidget(DockPanelOverview);
    delete page; // and the session's frame with it
    delete m_trayEntries.take(element);
}

void TFormMain::acServerConnectNewWindowExecute()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    AddLogEntry(element->Name, "Connect in new window", LogType::Information, QString());
    // This program itself opens the file in a window of its own: no other RDP client is needed.
    shell().startProgram(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--"), QFileInfo(element->FileName).absoluteFilePath()});
}

void TFormMain::acServerConnectToggleExecute()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    // A session that is connecting is shown like a connected one; connecting it again would fail.
    if (m_sessions->Frame(element) && (element->Connected || element->Connecting)) {
        SetMainTabVisible(m_sessionPages.value(element), true);
        TabContainerDockSiteMain->setCurrentWidget(m_sessionPages.value(element));
        return;
    }
    acServerConnectExecute();
}

TQVRDElement* TFormMain::DisconnectTarget()
{
    // A session whose file vanished has no node to select: its own tab is the way to it.
    if (TQVRDElement* shown = FindByDockPanel(TabContainerDockSiteMain->currentWidget());
        shown && !m_catalogue->IsInTree(shown))
        return shown;
    return GetSelectedElement();
}

void TFormMain::acServerDisconnectExecute()
{
    TQVRDElement* element = DisconnectTarget();
    if (!element || !m_sessions->Frame(element))
        return;
    if (CheckBoxConfirmDisconnect->isChecked() &&
        prompts().message("Confirm Disconnect",
                          "Do you realy want to close the connection \"" + element->Name + "\"?",
                          Prompts::Icon::Error, Prompts::Yes | Prompts::No) != Prompts::Yes)
        return;
    m_sessions->Disconnect(element);
}

void TFormMain::DockCloseClick()
{
    if (auto* panel = qobject_cast<TDockPanel*>(TabContainerDockSiteMain->currentWidget()))
        if (FindByDockPanel(panel))
            SetMainTabVisible(panel, false);
    TabContainerDockSiteMain->update();
}

void TFormMain::LastUsedItemClick(const QString& fileName)
{
    TQVRDElement* element = m_catalogue->FindByFile(fileName);
    if (!element)
        return;
    UpdateServerNode(element, true, nullptr, -1, -1);
    QApplication::processEvents();
    if (DockPanelServer->isVisible())
        TreeViewRDP->setFocus();
    acServerConnectToggleExecute();
}

// ---- the window around a session ----------------------------------------------------------------

TQVRDElement* TFormMain::ShownSession() const
{
    TQVRDElement* element = FindByDockPanel(TabContainerDockSiteMain->currentWidget());
    return element && element->Connected && m_sessions->Frame(element) ? element : nullptr;
}

void TFormMain::acFullscreenExecute()
{
    // The session in front, whatever the tree has selected.
    if (TFrameRDP* frame = m_sessions->Frame(ShownSession()))
        frame->SetFullScreen(!frame->FullScreen());
}

void TFormMain::acAjustClientAreaExecute()
{
    TQVRDElement* element = ShownSession();
    TFrameRDP* frame = m_sessions->Frame(element);
    if (!element || !frame)
        return;
    const int dH = frame->height() - element->RDPFile->DesktopHeight;
    const int dW = frame->width() - element->RDPFile->DesktopWidth;
    resize(width() - dW + 10, height() - dH + 35);
}

void TFormMain::SetWorkSize(int width, int height)
{
    // Only the current page is laid out; every page has its size.
    const QSize page = TabContainerDockSiteMain->currentWidget()->size();
    resize(this->width() - (page.width() - width), this->height() - (page.height() - height));
}

void TFormMain::SessionPanelActivate(TDockPanel* panel)
{
    if (!CheckBoxAutoSelectServer->isChecked())
        return;
    TQVRDElement* element = FindByDockPanel(panel);
    if (!element)
        return;
    UpdateServerNode(element, true, nullptr, -1, -1);
    if (DockPanelServer->isVisible())
        TreeViewRDP->setFocus();
}

void TFormMain::TabContainerDockSiteMainActiveChildChanged()
{
    auto* panel = qobject_cast<TDockPanel*>(TabContainerDockSiteMain->currentWidget());
    // The session tab that was left runs its activation handler too.
    if (auto* left = qobject_cast<TDockPanel*>(m_activeTab.data());
        left && left != panel && FindByDockPanel(left))
        SessionPanelActivate(left);
    m_activeTab = panel;
    const bool session = FindByDockPanel(panel);
    // The session menu opens from the tab bar only: a right-click in the session is the server's.
    TabContainerDockSiteMain->tabBar()->setContextMenuPolicy(session ? Qt::CustomContextMenu
                                                                     : Qt::NoContextMenu);
    if (session)
        SessionPanelActivate(panel);
    TabContainerDockSiteMain->update();
    UpdateStatus(); // the actions on the session in front follow the tab
}

void TFormMain::DockPanelServerVisibleChanged()
{
    if (!Initialized)
        return;
    m_favorites->fitFirstColumn();
    m_mruList->fitFirstColumn();
}

void TFormMain::acRDSExecute()
{
    // The desktop's own RDP client; nothing is tracked and a failed start is ignored.
    for (const char* client : {"remmina", "krdc"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(client)).isEmpty()) {
            shell().startProgram(QString::fromLatin1(client), {});
            return;
        }
}

void TFormMain::acExplorerExecute()
{
    QTreeWidgetItem* node = TreeViewRDP->currentItem();
    if (!node)
        return;
    shell().openFolder(GetNodeFolder(node));
}
