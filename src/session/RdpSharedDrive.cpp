/*
 * Works out which folders a session shares with the server and writes them into FreeRDP's
 * settings. SharedDrives fills a DriveRedirectionRequest from the client settings and asks
 * DriveChannels which drives to offer. It then creates the first drive's folder and asks
 * DriveChannels again with that folder's canonical path, so both the chosen path and the real path
 * behind any link are checked. ApplySharedDrives takes that list, turns FreeRDP's own drive flags
 * off and adds one "drive" channel per entry.
 */
#include "session/RdpSharedDrive.h"

#include "session/TRdpClientSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <freerdp/client/cmdline.h>
#include <freerdp/settings.h>

QList<DriveChannel> SharedDrives(const TRdpClientSettings& settings)
{
    // canonicalFilePath() is empty when the home path cannot be resolved, so the request falls
    // back to the plain home path.
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    DriveRedirectionRequest request{settings.RedirectDrives,
                                    settings.SharedFolder.trimmed().isEmpty() ? DefaultSharedFolder()
                                                                              : settings.SharedFolder,
                                    home.isEmpty() ? QDir::homePath() : home, settings.DrivesToRedirect};
    // Checked before anything is created, then again on the real path behind any link.
    const QList<DriveChannel> wanted = DriveChannels(request);
    if (wanted.isEmpty() || !QDir().mkpath(wanted.first().path))
        return {};
    request.sharedFolder = QFileInfo(wanted.first().path).canonicalFilePath();
    QList<DriveChannel> drives = DriveChannels(request);
    // The server sees the name the user chose, not the name of a link's target.
    for (DriveChannel& drive : drives)
        drive.name = wanted.first().name;
    return drives;
}

bool ApplySharedDrives(rdpSettings* settings, const QList<DriveChannel>& drives)
{
    freerdp_settings_set_bool(settings, FreeRDP_RedirectDrives, FALSE);
    freerdp_settings_set_bool(settings, FreeRDP_RedirectHomeDrive, FALSE);
    for (const DriveChannel& drive : drives) {
        QByteArray name = drive.name.toUtf8();
        QByteArray path = QFile::encodeName(drive.path);
        // Laid out as a "drive" argument list of name and path; name and path must stay alive
        // until the call returns.
        char* params[] = {const_cast<char*>("drive"), name.data(), path.data()};
        // Stops at the first channel FreeRDP refuses; channels added before it stay in the
        // settings.
        if (!freerdp_client_add_device_channel(settings, 3, params))
            return false;
    }
    return true;
}
