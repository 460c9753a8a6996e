/*
 * Copies a connection file's values into the client settings, one setting after another, and
 * checks the desktop height, desktop width, port and authentication level just before it writes
 * each of them. On the first value that fails its check it returns that setting's name, and
 * everything written before it stays in the settings. It returns an empty text when every value
 * was copied.
 */
#include "session/TRdpClientSettings.h"

#include "core/DriveRedirection.h"
#include "model/TRDPFile.h"

namespace {

// The upper bound for the desktop width and height. 0 passes, and in the settings it means the
// size of the control. For example, 8192 passes and 8193 is rejected.
constexpr int MaxDesktopSize = 8192;

bool validDesktopSize(int size)
{
    return size >= 0 && size <= MaxDesktopSize;
}

bool validPort(int port)
{
    return port >= 1 && port <= 65535;
}

} // namespace

QString ApplyRDPFile(const TRDPFile& file, TRdpClientSettings& s)
{
    s.StartProgram = file.AlternateShell;
    s.AudioRedirectionMode = file.AudioMode;
    s.EnableAutoReconnect = IntToBool(file.AutoReconnectionEnabled);
    s.BitmapPersistence = file.BitmapCachePersistEnable;
    s.Compress = file.Compression;
    s.ConnectToServerConsole = IntToBool(file.ConnectToConsole);
    // The height is checked before the width, so a file with both out of range is reported as
    // "DesktopHeight". The values copied above it are already in s.
    if (!validDesktopSize(file.DesktopHeight))
        return QStringLiteral("DesktopHeight");
    s.DesktopHeight = file.DesktopHeight;
    if (!validDesktopSize(file.DesktopWidth))
        return QStringLiteral("DesktopWidth");
    s.DesktopWidth = file.DesktopWidth;
    s.DisplayConnectionBar = IntToBool(file.DisplayConnectionBar);
    s.Domain = file.Domain;
    s.Server = file.FullAddress;
    s.MaximizeShell = file.MaximizeShell;
    // The name returned is the settings' own, "RDPPort", not the file's field. A port of 0 is
    // rejected.
    if (!validPort(file.Port))
        return QStringLiteral("RDPPort");
    s.RDPPort = file.Port;
    s.RedirectPorts = IntToBool(file.RedirectComPorts);
    s.RedirectDrives = IntToBool(file.RedirectDrives);
    // FileLines has to be set first, because DrivesToRedirect is worked out from these lines.
    s.FileLines = file.Lines();
    s.DrivesToRedirect = DrivesToRedirect(s.FileLines);
    s.RedirectPrinters = IntToBool(file.RedirectPrinters);
    s.RedirectSmartCards = IntToBool(file.RedirectSmartCards);
    // Only screen mode 2 means full screen; any other value gives a windowed session.
    s.FullScreen = file.ScreenModeId == 2;
    s.WorkDir = file.ShellWorkingDirectory;
    s.SmartSizing = IntToBool(file.SmartSizing);
    s.UserName = file.UserName;
    if (file.AuthenticationLevel < 0)
        return QStringLiteral("AuthenticationLevel");
    s.AuthenticationLevel = file.AuthenticationLevel;
    s.RedirectClipboard = IntToBool(file.RedirectClipboard);
    s.RedirectPOSDevices = IntToBool(file.RedirectPosDevices);
    // The value counts only when it is exactly "1" after trimming. For example, " 1 " turns it on
    // and "2" leaves it off.
    s.UseMultimon = file.OtherValue(u"use multimon").trimmed() == u"1";
    s.SelectedMonitors = file.OtherValue(u"selectedmonitors");
    return {};
}
