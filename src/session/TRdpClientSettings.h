#pragma once

#include "core/MonitorLayout.h"
#include "core/ServerEndpoint.h"

#include <QString>
#include <QStringList>

#include <optional>

class TRDPFile;

// Everything a client control is told before Connect. The names are the control's own property
// names; the comment says which settings object of the control they belong to. Truth values of the
// connection file arrive here as bool, the other numbers unchanged.
struct TRdpClientSettings
{
    // The control's own properties.
    QString Server;
    QString Domain;
    QString UserName;
    int DesktopWidth = 0; // 0 takes the size of the control (or of the screen in full screen)
    int DesktopHeight = 0;
    bool FullScreen = false;

    // AdvancedSettings
    int Compress = 1;
    // AdvancedSettings2
    bool ConnectToServerConsole = false;
    int RDPPort = 3389;
    bool RedirectDrives = false;
    bool RedirectPrinters = false;
    bool RedirectSmartCards = false;
    bool SmartSizing = false;
    // AdvancedSettings3
    bool EnableAutoReconnect = true;
    bool DisplayConnectionBar = true;
    // AdvancedSettings4; the timeouts in seconds, the keep-alive interval in milliseconds (0: off)
    int keepAliveInterval = 0;
    int singleConnectionTimeout = 15;
    int MinutesToIdleTimeout = 0; // 0: no idle notification
    int shutdownTimeout = 10;
    int overallConnectionTimeout = 120;
    // AdvancedSettings6
    int BitmapPersistence = 1;
    int MaximizeShell = 1;
    bool RedirectPorts = false;
    int AuthenticationLevel = 2; // 0 connect anyway, 1 refuse, 2 ask the user; we always ask on 0 and 2
    bool RedirectClipboard = true;
    bool RedirectPOSDevices = false;
    // SecuredSettings2
    QString StartProgram;
    QString WorkDir;
    int AudioRedirectionMode = 0; // 0 play here, 1 leave on the remote computer, 2 no sound

    // Not reached by the connection file.
    int ColorDepth = 32;
    int AutoReconnectMaxRetries = 20;
    // The remote desktop follows the size of its view where the server offers display control.
    bool DynamicResolution = false;
    QString ConfigPath; // folder of the certificate trust store; empty: the program's folder
    // The one folder "Drives" shares (the Options page's "Shared folder"); empty: the download folder.
    QString SharedFolder;
    // The connection file's "drivestoredirect" value, when it has one; it only narrows what is shared.
    std::optional<QString> DrivesToRedirect;
    // The connection file's lines: the engine's own parser reads them first, and the settings above
    // overrule what it made of them (RdpFileBaseLayer).
    QStringList FileLines;

    // Several monitors: the file's "use multimon" and "selectedmonitors" (screen numbers from 0),
    // and the program's "Full screen on all monitors", which also makes the session full screen.
    // Either one makes a full-screen session announce the local screens as its monitors.
    bool UseMultimon = false;
    QString SelectedMonitors;
    bool AllMonitors = false;

    // Worked out by the control when it connects, from the screens it is shown on: the monitors
    // announced (fewer than two: none, one desktop of the requested size) and the scale factors of
    // a high-resolution screen, which display-control resizes carry too.
    QList<MonitorLayout::Monitor> Monitors;
    quint32 DesktopScaleFactor = 100;
    quint32 DeviceScaleFactor = 100;
};

// Configures the settings from a connection file in the control's fixed order of 24 steps. Stops at
// the first value the control rejects, leaving the steps before it in effect, and returns that
// setting's name; returns an empty text when every step was applied.
QString ApplyRDPFile(const TRDPFile& file, TRdpClientSettings& settings);
