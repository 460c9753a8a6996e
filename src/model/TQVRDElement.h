#pragma once

#include <QString>
#include <functional>
#include <memory>

class QAction;
class QStandardItem;
class TDockPanel;
class TFrameRDP;
class TRDPFile;
class TQVRDElement;

// Receives every session event of an element: the element, the event name, the server name and a
// value (-1 when the event carries none).
using TSessionEvent = std::function<void(TQVRDElement*, const QString&, const QString&, int)>;

// One configured server: its .rdp file and everything alive about it while the program runs.
// Lives on the GUI thread.
class TQVRDElement
{
public:
    // Reads the file when it exists; throws RDPFileError when it cannot be read.
    explicit TQVRDElement(const QString& fileName);
    ~TQVRDElement();
    TQVRDElement(const TQVRDElement&) = delete;
    TQVRDElement& operator=(const TQVRDElement&) = delete;

    QString Name;
    QString FileName;
    std::unique_ptr<TRDPFile> RDPFile;
    TDockPanel* DockPanel = nullptr; // owned, created at the first connect
    TFrameRDP* FrameRDP = nullptr;   // owned, lives inside DockPanel
    TSessionEvent OnSessionEvent;
    bool Connected = false;
    int StatusImageIndex = 0;
    bool Connecting = false;
    int OverviewItem = -1; // the element's row in the main window's overview, -1 for none
    QStandardItem* FavoriteItem = nullptr;
    QStandardItem* MRUItem = nullptr;
    QString ConnectTime;
    QAction* TrayMenuItem = nullptr; // owned by the main window's tray menu
    int ConnectCount = 0;

    void SetStatusImage(int index);

    // The session tab's frame and its connection (implemented with the session code).
    // CreateSessionFrame makes the frame inside panel and routes its events to OnSessionEvent;
    // false, leaving the element without a tab, when no client control can be made.
    bool CreateSessionFrame(TDockPanel* panel);
    // Configures the control from the file and connects; false with the reason when a setting is
    // refused or the connection cannot be started.
    bool ConnectSession(QString* error = nullptr);
};
