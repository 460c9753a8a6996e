// Opening, showing and closing session tabs, and the operations on the window around a session.
#include "app/TFormMain.h"

#include "app/SessionTabs.h"
#include "app/TrayController.h"

#include "views/ServerTreePanel.h"

#include "views/OptionsPage.h"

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
    const QSize pageSize = m_tabs->pageSize();
    TDockPanel* panel = m_tabs->sessionPage(element);
    if (panel) {
        m_tabs->showPage(panel);
    } else {
        panel = m_tabs->newSessionPage(element);
        if (!m_sessions->Open(element, panel)) {
            delete panel;
            prompts().error(windowTitle(),
                            "Remote Desktop Connection (Terminal Services Client 6.0) not found!"
                            "\n\nFor more informations see " +
                                EngineHelpLink);
            return;
        }
        m_tabs->addSession(element, panel);
    }
    m_tray->addSession(element);

    QString caption = GetPanelCaption(element);
    QTreeWidgetItem* node = m_serverTree->currentNode();
    if (m_options->folderInPanelCaption() && node && node->parent())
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

void TFormMain::ElementRemoving(TQVRDElement* element)
{
    if (AnimatedElement == element)
        AnimatedElement = nullptr;
    m_sessions->Forget(element);
    m_tabs->removeSession(element); // and the session's frame with it
    m_tray->removeSession(element);
}

void TFormMain::connectSelectedInNewWindow()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    AddLogEntry(element->Name, "Connect in new window", LogType::Information, QString());
    // This program itself opens the file in a window of its own: no other RDP client is needed.
    shell().startProgram(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--"), QFileInfo(element->FileName).absoluteFilePath()});
}

void TFormMain::connectOrShowSelectedServer()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    // A session that is connecting is shown like a connected one; connecting it again would fail.
    if (m_sessions->Frame(element) && (element->Connected || element->Connecting)) {
        m_tabs->showPage(m_tabs->sessionPage(element));
        return;
    }
    acServerConnectExecute();
}

TQVRDElement* TFormMain::DisconnectTarget()
{
    // A session whose file vanished has no node to select: its own tab is the way to it.
    if (TQVRDElement* shown = m_tabs->elementInFront(); shown && !m_catalogue->IsInTree(shown))
        return shown;
    return GetSelectedElement();
}

void TFormMain::disconnectServer()
{
    TQVRDElement* element = DisconnectTarget();
    if (!element || !m_sessions->Frame(element))
        return;
    if (m_options->confirmDisconnect() &&
        prompts().message("Confirm Disconnect",
                          "Do you realy want to close the connection \"" + element->Name + "\"?",
                          Prompts::Icon::Error, Prompts::Yes | Prompts::No) != Prompts::Yes)
        return;
    m_sessions->Disconnect(element);
}

void TFormMain::LastUsedItemClick(const QString& fileName)
{
    TQVRDElement* element = m_catalogue->FindByFile(fileName);
    if (!element)
        return;
    UpdateServerNode(element, true, nullptr, -1, -1);
    QApplication::processEvents();
    if (DockPanelServer->isVisible())
        m_serverTree->setFocus();
    connectOrShowSelectedServer();
}

// ---- the window around a session ----------------------------------------------------------------

TQVRDElement* TFormMain::ShownSession() const
{
    TQVRDElement* element = m_tabs->elementInFront();
    return element && element->Connected && m_sessions->Frame(element) ? element : nullptr;
}

void TFormMain::toggleFullScreen()
{
    // The session in front, whatever the tree has selected.
    if (TFrameRDP* frame = m_sessions->Frame(ShownSession()))
        frame->SetFullScreen(!frame->FullScreen());
}

void TFormMain::fitWindowToSession()
{
    TQVRDElement* element = ShownSession();
    TFrameRDP* frame = m_sessions->Frame(element);
    if (!element || !frame)
        return;
    const int dH = frame->height() - element->RDPFile->DesktopHeight;
    const int dW = frame->width() - element->RDPFile->DesktopWidth;
    resize(width() - dW + 10, height() - dH + 35);
}

void TFormMain::setWorkSize(int width, int height)
{
    // Only the current page is laid out; every page has its size.
    const QSize page = m_tabs->pageSize();
    resize(this->width() - (page.width() - width), this->height() - (page.height() - height));
}

void TFormMain::selectSessionServer(const QString& fileName)
{
    if (!m_options->autoSelectServer())
        return;
    TQVRDElement* element = m_catalogue ? m_catalogue->FindByFile(fileName) : nullptr;
    if (!element)
        return;
    UpdateServerNode(element, true, nullptr, -1, -1);
    if (DockPanelServer->isVisible())
        m_serverTree->setFocus();
}

void TFormMain::startDesktopClient()
{
    // The desktop's own RDP client; nothing is tracked and a failed start is ignored.
    for (const char* client : {"remmina", "krdc"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(client)).isEmpty()) {
            shell().startProgram(QString::fromLatin1(client), {});
            return;
        }
}

void TFormMain::openSelectedFolder()
{
    QTreeWidgetItem* node = m_serverTree->currentNode();
    if (!node)
        return;
    shell().openFolder(GetNodeFolder(node));
}

void TFormMain::showSessionOf(const QString& fileName)
{
    // The entry names its server by file: two servers may carry one name.
    TQVRDElement* element = m_catalogue->FindByFile(fileName);
    TDockPanel* page = m_tabs->sessionPage(element);
    if (!element || !page)
        return;
    m_tray->showWindow();
    m_tabs->showPage(page);
}

TDockPanel* TFormMain::SessionPanel(const TQVRDElement* element) const
{
    return m_tabs->sessionPage(element);
}

QAction* TFormMain::TrayEntry(const TQVRDElement* element) const
{
    return m_tray->sessionEntry(element);
}

void TFormMain::AddMainTab(TDockPanel* panel)
{
    m_tabs->addPage(panel);
}

void TFormMain::SetMainTabVisible(TDockPanel* panel, bool visible)
{
    m_tabs->setPageVisible(panel, visible);
}
