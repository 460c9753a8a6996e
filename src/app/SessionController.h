#pragma once

// The session commands of the window: connect, connect in a new window, disconnect, full screen,
// fitting the window to a session, the work sizes, the last-used servers, Wake-on-LAN, "Full
// screen on all monitors", and reopening the sessions that were open at close.
//
//   design name                                  member
//   acServerConnect, acServerConnectNewWindow    connectSelected(), connectSelectedInNewWindow()
//   acServerConnectToggle                        connectOrShowSelected()
//   acServerDisconnect                           disconnectSelected()
//   acFullscreen, acAjustClientArea              toggleFullScreen(), fitWindowToSession()
//   ac640_480, ac600_800, ...                    setWorkSize()
//   acRDS                                        startDesktopClient()
//   the "Last Used" entries                      connectLastUsed()
//   acServerWake, acFullscreenAllMonitors        wakeServers(), connectOnAllMonitors()
//
// The window owns it and wires the actions and panels to it; it finds servers by their files and
// asks through the window's prompts.

#include <QList>
#include <QObject>
#include <QString>

class OptionsPage;
class Prompts;
class QDockWidget;
class ServerSettingsPanel;
class ServerTreePanel;
class SessionTabs;
class Shell;
class TFormMain;
class TQVRDElement;
class TrayController;

class SessionController : public QObject
{
    Q_OBJECT

public:
    // The panels the commands read and show sessions in; all belong to window.
    struct Panels
    {
        SessionTabs& tabs;
        TrayController& tray;
        ServerTreePanel& tree;
        OptionsPage& options;
        ServerSettingsPanel& settings;
        QDockWidget& serverDock;
    };
    SessionController(TFormMain& window, Panels panels, Prompts& prompts, Shell& shell);

    void connectSelected();
    void connectSelectedInNewWindow();
    // A session that runs or is connecting is shown, any other server connected.
    void connectOrShowSelected();
    void disconnectSelected();
    // Selects element in the tree and connects it, or shows its session when it has no node.
    void selectAndConnect(TQVRDElement* element);
    void connectLastUsed(const QString& fileName);
    // A session's tab came to front: its server is selected, when the options say so.
    void selectSessionServer(const QString& fileName);
    // The tray's entry of a session: the window and its tab come to front.
    void showSessionOf(const QString& fileName);

    // The session Disconnect ends: the selected server's, or the shown one whose file vanished.
    TQVRDElement* disconnectTarget() const;
    // The connected session whose tab is in front; nullptr when the tab is another page.
    TQVRDElement* shownSession() const;
    void toggleFullScreen();
    void fitWindowToSession();
    void setWorkSize(int width, int height);
    void startDesktopClient();

    // Sends each server's Wake-on-LAN packet and logs it; says which could not be sent.
    void wakeServers(const QList<TQVRDElement*>& elements);
    // Connects the selected server full screen on every screen, again if it is connected.
    void connectOnAllMonitors();
    // With "Reopen the sessions that were open at close" on: the open sessions' files, in tab
    // order, for qvrd.ini (at close), and connecting them again (at start).
    void storeOpenSessions();
    void reopenSessions();

private:
    TFormMain& m_window;
    Panels m_panels;
    Prompts& m_prompts;
    Shell& m_shell;
};
