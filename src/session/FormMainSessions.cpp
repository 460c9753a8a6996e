// Opening, showing and closing session tabs, and the operations on the window around a session.
#include "app/TFormMain.h"

#include "app/TDockPanel.h"
#include "app/TreeNode.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "session/TFrameRDP.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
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

QString TFormMain::GetPanelCaption(TQVRDElement* element) const
{
    if (!Initialized || !element)
        return QString();
    QString caption = EditPanelCaption->text();
    caption.replace(QLatin1String("%ALIAS%"), element->RDPFile->Alias);
    caption.replace(QLatin1String("%HOSTNAME%"), element->Name);
    caption.replace(QLatin1String("%IP%"), element->RDPFile->FullAddress);
    return caption;
}

void TFormMain::acServerConnectExecute()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    // Every page of the tab container has the size of the current one; a new page is laid out later.
    const QSize pageSize = TabContainerDockSiteMain->currentWidget()->size();
    // An element that already has a panel only gets its tab shown again and made current; a new
    // panel is made otherwise.
    if (element->DockPanel) {
        SetMainTabVisible(element->DockPanel, true);
        TabContainerDockSiteMain->setCurrentWidget(element->DockPanel);
    } else {
        auto* panel = new TDockPanel(element->Name, 0, this);
        panel->setObjectName("SessionPanel");
        if (!element->CreateSessionFrame(panel)) {
            // Deleted here because it was never added as a tab.
            delete panel;
            prompts().error(windowTitle(),
                            "Remote Desktop Connection (Terminal Services Client 6.0) not found!"
                            "\r\rFor more informations see " +
                                EngineHelpLink);
            return;
        }
        AddMainTab(panel);
        TabContainerDockSiteMain->setCurrentWidget(panel);
    }

    element->TrayMenuItem = new QAction(ImageLists::icon16(0), element->Name, this);
    // The tray entry looks the element up by name at click time, so a click does nothing once no
    // element with that name has a panel.
    connect(element->TrayMenuItem, &QAction::triggered, this,
            [this, name = element->Name] { TrayEntryClick(name); });
    PopupMenuTray->addAction(element->TrayMenuItem);

    QString caption = GetPanelCaption(element);
    QTreeWidgetItem* node = TreeViewRDP->currentItem();
    // With the folder-name option, the caption gets GetNodePath of the selected node's parent and
    // a slash in front; a top-level node gets no prefix.
    if (CheckBoxFoldername->isChecked() && node && node->parent())
        caption = GetNodePath(node->parent()) + '/' + caption;
    // Any nonzero ConnectToConsole appends " (Console)".
    if (element->RDPFile->ConnectToConsole != 0)
        caption += QStringLiteral(" (Console)");
    element->DockPanel->setCaption(caption);

    // Auto-expand sizes the remote desktop to the page size read before a new tab was added, so
    // the session fills its page.
    if (FrameServer->RadioButtonAutoExpand->isChecked()) {
        element->RDPFile->DesktopHeight = pageSize.height();
        element->RDPFile->DesktopWidth = pageSize.width();
    }
    QString error;
    // The message always starts with "Error connect!"; the reason, when there is one, follows
    // after a blank line.
    if (!element->ConnectSession(&error))
        prompts().error(windowTitle(), error.isEmpty() ? QStringLiteral("Error connect!")
                                                       : QStringLiteral("Error connect!") + "\n\n" + error);
}

void TFormMain::acServerConnectNewWindowExecute()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    // Logged first, then the element's file goes to the handler the desktop registered for it;
    // whether it opened is not checked.
    AddLogEntry(element->Name, "Connect in new window", 0, QString());
    shell().openDocument(element->FileName);
}

void TFormMain::acServerConnectToggleExecute()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    // Only a session that has a frame and is connected is just brought to the front; anything else
    // goes through the full connect, which reuses an existing panel.
    if (element->FrameRDP && element->Connected) {
        SetMainTabVisible(element->DockPanel, true);
        TabContainerDockSiteMain->setCurrentWidget(element->DockPanel);
        return;
    }
    acServerConnectExecute();
}

void TFormMain::acServerDisconnectExecute()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element || !element->DockPanel || !element->FrameRDP)
        return;
    // Asked only when confirmation is enabled; any answer but Yes leaves the session connected.
    if (CheckBoxConfirmDisconnect->isChecked() &&
        prompts().message("Confirm Disconnect",
                          "Do you realy want to close the connection \"" + element->Name + "\"?",
                          Prompts::Icon::Error, Prompts::Yes | Prompts::No) != Prompts::Yes)
        return;
    element->FrameRDP->Disconnect();
}

void TFormMain::DockCloseClick()
{
    // Only hides the tab of a session panel, without disconnecting the session; other pages stay
    // as they are.
    if (auto* panel = qobject_cast<TDockPanel*>(TabContainerDockSiteMain->currentWidget()))
        if (ElementList->FindByDockPanel(panel))
            SetMainTabVisible(panel, false);
    TabContainerDockSiteMain->update();
}

void TFormMain::LastUsedItemClick(const QString& fileName)
{
    TQVRDElement* element = ElementList->FindByFileName(fileName);
    if (!element)
        return;
    UpdateServerNode(element, true, nullptr, -1, -1);
    // Pending events are processed before the toggle, which acts on whatever GetSelectedElement
    // returns at that point.
    QApplication::processEvents();
    if (DockPanelServer->isVisible())
        TreeViewRDP->setFocus();
    acServerConnectToggleExecute();
}

void TFormMain::ShowMainWindow()
{
    // showNormal restores a minimised window first; raise and activateWindow then bring it to the
    // front.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TFormMain::TrayEntryClick(const QString& name)
{
    TQVRDElement* element = ElementList->FindByName(name);
    if (!element || !element->DockPanel)
        return;
    ShowMainWindow();
    SetMainTabVisible(element->DockPanel, true);
    TabContainerDockSiteMain->setCurrentWidget(element->DockPanel);
}

// ---- the window around a session ----------------------------------------------------------------

void TFormMain::acFullscreenExecute()
{
    TQVRDElement* element = GetSelectedElement();
    if (element && element->FrameRDP)
        element->FrameRDP->SetFullScreen(!element->FrameRDP->FullScreen());
}

void TFormMain::acAjustClientAreaExecute()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element || !element->FrameRDP)
        return;
    // Example: a frame of 1000x700 with a desktop of 1024x768 gives dW = -24 and dH = -68, so the
    // window grows by 34 in width and 103 in height, the fixed extras included.
    const int dH = element->FrameRDP->height() - element->RDPFile->DesktopHeight;
    const int dW = element->FrameRDP->width() - element->RDPFile->DesktopWidth;
    resize(width() - dW + 10, height() - dH + 35);
}

void TFormMain::SetWorkSize(int width, int height)
{
    // Only the current page is laid out; every page has its size.
    const QSize page = TabContainerDockSiteMain->currentWidget()->size();
    // Example: a page of 800x600 and a wanted 1024x768 grow the window by 224 and 168.
    resize(this->width() - (page.width() - width), this->height() - (page.height() - height));
}

void TFormMain::SessionPanelActivate(TDockPanel* panel)
{
    // Does nothing unless auto-select is on. Then the session's server node is selected in the
    // tree, and the tree takes the focus when its panel is visible.
    if (!CheckBoxAutoSelectServer->isChecked())
        return;
    TQVRDElement* element = ElementList ? ElementList->FindByDockPanel(panel) : nullptr;
    if (!element)
        return;
    UpdateServerNode(element, true, nullptr, -1, -1);
    if (DockPanelServer->isVisible())
        TreeViewRDP->setFocus();
}

void TFormMain::TabContainerDockSiteMainActiveChildChanged()
{
    auto* panel = qobject_cast<TDockPanel*>(TabContainerDockSiteMain->currentWidget());
    const bool session = panel && ElementList && ElementList->FindByDockPanel(panel);
    // The tab container offers its context menu only while a session page is current.
    TabContainerDockSiteMain->setContextMenuPolicy(session ? Qt::CustomContextMenu : Qt::NoContextMenu);
    if (session)
        SessionPanelActivate(panel);
    TabContainerDockSiteMain->update();
}

void TFormMain::acRDSExecute()
{
    // The desktop's own RDP client; nothing is tracked and a failed start is ignored.
    for (const char* client : {"remmina", "krdc"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(client)).isEmpty()) {
            // remmina is tried before krdc; when neither is found on the path, nothing happens.
            shell().startProgram(QString::fromLatin1(client), {});
            return;
        }
}

void TFormMain::acExplorerExecute()
{
    QTreeWidgetItem* node = TreeViewRDP->currentItem();
    if (!node)
        return;
    // Opens the folder that GetNodeFolder gives for the selected node; the result of openFolder is
    // ignored.
    shell().openFolder(GetNodeFolder(node));
}
