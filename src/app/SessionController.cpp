#include "app/SessionController.h"

#include "app/SessionTabs.h"
#include "app/TDockPanel.h"
#include "app/TFormMain.h"
#include "app/TreeNode.h"
#include "app/TrayController.h"
#include "core/CaptionTemplate.h"
#include "core/Catalogue.h"
#include "core/RdpFileKeys.h"
#include "core/ServerEndpoint.h"
#include "core/WakeOnLan.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "platform/Shell.h"
#include "session/SessionManager.h"
#include "session/TFrameRDP.h"
#include "views/OptionsPage.h"
#include "views/ServerSettingsPanel.h"
#include "views/ServerTreePanel.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidgetItem>

#include <utility>

namespace {
const QString EngineHelpLink = QStringLiteral("https://github.com/FreeRDP/FreeRDP/wiki/PreBuilds");

// A session's caption from the options' panel template.
QString sessionCaption(const TQVRDElement& element, const QString& rootFolder, const QString& panelTemplate)
{
    const QString folder = CaptionTemplate::FolderBelowRoot(element.FileName, rootFolder);
    const ServerSummary summary = element.Summary();
    return CaptionTemplate::Resolve(
        panelTemplate, {summary.Alias, QDir::toNativeSeparators(folder), element.Name, summary.FullAddress},
        CaptionTemplate::Kind::Panel);
}
} // namespace

SessionController::SessionController(TFormMain& window, Panels panels, Prompts& prompts, Shell& shell)
    : QObject(&window), m_window(window), m_panels(panels), m_prompts(prompts), m_shell(shell)
{}

void SessionController::connectSelected()
{
    TQVRDElement* element = m_window.GetSelectedElement();
    if (!element)
        return;
    // A file without a server would only fail later, and with a misleading "Host not found".
    if (!HasServerAddress(element->RDPFile->FullAddress)) {
        const QString reason = NoServerAddressText(element->Name);
        m_window.AddLogEntry(element->Name, reason, LogType::Error, QString());
        m_prompts.error(m_window.windowTitle(), QStringLiteral("Error connect!") + "\n\n" + reason);
        return;
    }
    SessionManager& sessions = m_window.sessions();
    SessionTabs& tabs = m_panels.tabs;
    // Every page of the tab container has the size of the current one; a new page is laid out later.
    const QSize pageSize = tabs.pageSize();
    TDockPanel* panel = tabs.sessionPage(element);
    if (panel) {
        tabs.showPage(panel);
    } else {
        panel = tabs.newSessionPage(element);
        if (!sessions.Open(element, panel)) {
            delete panel;
            m_prompts.error(m_window.windowTitle(),
                            "Remote Desktop Connection (Terminal Services Client 6.0) not found!"
                            "\n\nFor more informations see " +
                                EngineHelpLink);
            return;
        }
        tabs.addSession(element, panel);
    }
    m_panels.tray.addSession(element);

    QString caption = m_window.Initialized ? sessionCaption(*element, m_window.GetConnectionRootFolder(),
                                                            m_panels.options.panelTemplate())
                                           : QString();
    QTreeWidgetItem* node = m_panels.tree.currentNode();
    if (m_panels.options.folderInPanelCaption() && node && node->parent())
        caption = TreeNode::Path(node->parent()) + '/' + caption;
    if (element->RDPFile->ConnectToConsole != 0)
        caption += QStringLiteral(" (Console)");
    panel->setCaption(caption);

    // "Auto Expand": the remote desktop gets the space inside the tab (the frame keeps a border, and
    // a desktop larger than its view would scroll), and follows it when the tab changes size.
    const bool autoExpand = m_panels.settings.autoExpand();
    if (autoExpand) {
        const QSize view = TFrameRDP::ViewSizeFor(pageSize);
        element->RDPFile->DesktopHeight = view.height();
        element->RDPFile->DesktopWidth = view.width();
    }
    sessions.Frame(element)->MsRdpClient()->Settings().DynamicResolution = autoExpand;
    QString error;
    if (!sessions.Connect(element, &error)) {
        m_prompts.error(m_window.windowTitle(), error.isEmpty()
                                                    ? QStringLiteral("Error connect!")
                                                    : QStringLiteral("Error connect!") + "\n\n" + error);
        return;
    }
    // Nothing of the file is dropped without a word.
    if (const QStringList keys = RdpFileKeys::UnappliedKeys(element->RDPFile->Lines()); !keys.isEmpty())
        m_window.AddLogEntry(element->Name, QStringLiteral("Settings of the file not applied"),
                             LogType::Debug, keys.join(QStringLiteral(", ")));
}

void SessionController::connectSelectedInNewWindow()
{
    TQVRDElement* element = m_window.GetSelectedElement();
    if (!element)
        return;
    m_window.AddLogEntry(element->Name, "Connect in new window", LogType::Information, QString());
    // This program itself opens the file in a window of its own: no other RDP client is needed.
    m_shell.startProgram(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--"), QFileInfo(element->FileName).absoluteFilePath()});
}

void SessionController::connectOrShowSelected()
{
    TQVRDElement* element = m_window.GetSelectedElement();
    if (!element)
        return;
    // A session that is connecting is shown like a connected one; connecting it again would fail.
    if (m_window.sessions().Frame(element) && (element->Connected || element->Connecting)) {
        m_panels.tabs.showPage(m_panels.tabs.sessionPage(element));
        return;
    }
    connectSelected();
}

TQVRDElement* SessionController::disconnectTarget() const
{
    // A session whose file vanished has no node to select: its own tab is the way to it.
    if (TQVRDElement* shown = m_panels.tabs.elementInFront(); shown && !m_window.catalogue().IsInTree(shown))
        return shown;
    return m_window.GetSelectedElement();
}

void SessionController::disconnectSelected()
{
    TQVRDElement* element = disconnectTarget();
    if (!element || !m_window.sessions().Frame(element))
        return;
    if (m_panels.options.confirmDisconnect() &&
        m_prompts.message("Confirm Disconnect",
                          "Do you realy want to close the connection \"" + element->Name + "\"?",
                          Prompts::Icon::Error, Prompts::Yes | Prompts::No) != Prompts::Yes)
        return;
    m_window.sessions().Disconnect(element);
}

void SessionController::selectAndConnect(TQVRDElement* element)
{
    if (!element)
        return;
    if (!m_panels.tree.updateServer(element, true, nullptr, -1, -1)) {
        // A server whose file vanished while its session runs has no node to select: the row shows
        // its session, and never connects whatever the tree has selected.
        if (TDockPanel* page = m_panels.tabs.sessionPage(element))
            m_panels.tabs.showPage(page);
        return;
    }
    if (m_panels.serverDock.isVisible())
        m_panels.tree.setFocus();
    connectOrShowSelected();
}

void SessionController::connectLastUsed(const QString& fileName)
{
    TQVRDElement* element = m_window.catalogue().FindByFile(fileName);
    if (!element)
        return;
    m_panels.tree.updateServer(element, true, nullptr, -1, -1);
    QApplication::processEvents();
    if (m_panels.serverDock.isVisible())
        m_panels.tree.setFocus();
    connectOrShowSelected();
}

void SessionController::selectSessionServer(const QString& fileName)
{
    if (!m_panels.options.autoSelectServer() || m_window.Closing)
        return;
    TQVRDElement* element = m_window.catalogue().FindByFile(fileName);
    if (!element)
        return;
    m_panels.tree.updateServer(element, true, nullptr, -1, -1);
    if (m_panels.serverDock.isVisible())
        m_panels.tree.setFocus();
}

void SessionController::showSessionOf(const QString& fileName)
{
    // The entry names its server by file: two servers may carry one name.
    TQVRDElement* element = m_window.catalogue().FindByFile(fileName);
    TDockPanel* page = m_panels.tabs.sessionPage(element);
    if (!element || !page)
        return;
    m_panels.tray.showWindow();
    m_panels.tabs.showPage(page);
}

// ---- the window around a session ----------------------------------------------------------------

TQVRDElement* SessionController::shownSession() const
{
    TQVRDElement* element = m_panels.tabs.elementInFront();
    return element && element->Connected && m_window.sessions().Frame(element) ? element : nullptr;
}

void SessionController::toggleFullScreen()
{
    // The session in front, whatever the tree has selected.
    if (TFrameRDP* frame = m_window.sessions().Frame(shownSession()))
        frame->SetFullScreen(!frame->FullScreen());
}

void SessionController::fitWindowToSession()
{
    TQVRDElement* element = shownSession();
    TFrameRDP* frame = m_window.sessions().Frame(element);
    if (!element || !frame)
        return;
    const int dH = frame->height() - element->RDPFile->DesktopHeight;
    const int dW = frame->width() - element->RDPFile->DesktopWidth;
    m_window.resize(m_window.width() - dW + 10, m_window.height() - dH + 35);
}

void SessionController::setWorkSize(int width, int height)
{
    // Only the current page is laid out; every page has its size.
    const QSize page = m_panels.tabs.pageSize();
    m_window.resize(m_window.width() - (page.width() - width), m_window.height() - (page.height() - height));
}

void SessionController::startDesktopClient()
{
    // The desktop's own RDP client; nothing is tracked and a failed start is ignored.
    for (const char* client : {"remmina", "krdc"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(client)).isEmpty()) {
            m_shell.startProgram(QString::fromLatin1(client), {});
            return;
        }
}

// ---- Wake-on-LAN, all monitors, reopening sessions ------------------------------------------------

void SessionController::wakeServers(const QList<TQVRDElement*>& elements)
{
    QStringList failures;
    for (TQVRDElement* element : elements) {
        const WakeOnLan::Target target = WakeOnLan::TargetOf(*element->RDPFile);
        QString error, sentTo;
        if (WakeOnLan::Send(target, &error, &sentTo)) {
            // The keep-alive ping shows when it answers.
            m_window.AddLogEntry(element->Name, tr("Wake-on-LAN packet sent to %1").arg(sentTo),
                                 LogType::Information, tr("MAC address %1").arg(target.mac));
        } else {
            m_window.AddLogEntry(element->Name, tr("Wake-on-LAN packet not sent"), LogType::Error, error);
            failures.append(element->Name + QStringLiteral(": ") + error);
        }
    }
    if (!failures.isEmpty())
        m_prompts.error(m_window.windowTitle(), failures.join(u'\n'));
}

void SessionController::connectOnAllMonitors()
{
    TQVRDElement* element = m_window.GetSelectedElement();
    if (!element)
        return;
    SessionManager& sessions = m_window.sessions();
    sessions.SetAllMonitorsOnce(element);
    TFrameRDP* frame = sessions.Frame(element);
    if (!frame || !(element->Connected || element->Connecting)) {
        selectAndConnect(element);
        return;
    }
    // The monitors are announced when a session connects: it connects again, once it has ended.
    connect(
        frame->MsRdpClient(), &TRdpClientControl::OnDisconnected, this,
        [this, file = element->FileName] {
            QTimer::singleShot(0, this, [this, file] {
                if (m_window.Closing)
                    return;
                if (TQVRDElement* again = m_window.catalogue().FindByFile(file))
                    selectAndConnect(again);
            });
        },
        Qt::SingleShotConnection);
    sessions.Disconnect(element);
}

void SessionController::storeOpenSessions()
{
    AppSettings& settings = m_window.settings();
    settings.OpenSessions.clear();
    settings.DetachedSessions.clear();
    settings.DetachedPlaces.clear();
    if (!m_panels.options.reopenSessions())
        return;
    for (const TQVRDElement* element : m_panels.tabs.sessionsInTabOrder())
        if (element->Connected || element->Connecting) {
            settings.OpenSessions.append(element->FileName);
            if (const std::optional<QRect> place = m_panels.tabs.detachedPlace(element)) {
                settings.DetachedSessions.append(element->FileName);
                settings.DetachedPlaces.insert(element->FileName, *place);
            }
        }
}

void SessionController::reopenSessions()
{
    const QStringList files = std::exchange(m_window.settings().OpenSessions, {});
    const QStringList detached = std::exchange(m_window.settings().DetachedSessions, {});
    const QHash<QString, QRect> places = std::exchange(m_window.settings().DetachedPlaces, {});
    if (!m_panels.options.reopenSessions())
        return;
    for (const QString& file : files) {
        if (TQVRDElement* element = m_window.catalogue().FindByFile(file)) {
            selectAndConnect(element);
            if (const auto place = places.constFind(file); place != places.cend())
                m_panels.tabs.detachSessionTo(element, *place); // where it was, on a screen still there
            else if (detached.contains(file))
                m_panels.tabs.detachSession(element);
        } else {
            m_window.AddLogEntry(QString(), tr("Not reopened: \"%1\" is gone").arg(file), LogType::Warning,
                                 QString());
        }
    }
}
