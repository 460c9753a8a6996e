#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Which local folder a session shows the server as a drive. "Drives" shares exactly one folder,
// the one the user chose (the download folder by default), never the whole file system nor the
// home folder: a server that can write ~/.ssh or ~/.bashrc owns this computer.

// One drive the session offers: FreeRDP's device channel {"drive", name, path}.
struct DriveChannel
{
    QString name; // what the server shows as "<name> on <this computer>"
    QString path; // absolute, cleaned
    bool operator==(const DriveChannel&) const = default;
};

struct DriveRedirectionRequest
{
    bool redirectDrives = false; // the connection's "Drives"
    QString sharedFolder;        // the "Shared folder" option, resolved (links followed)
    QString homeFolder;          // the user's home; it and its parents are never shared
    // The connection file's "drivestoredirect" value, when it has one: it can only narrow what is
    // shared. "*", the drive's name or the folder's path keep the folder; an empty value, or one
    // naming only other drives, shares nothing.
    std::optional<QString> drivesToRedirect;
};

// The drive channels of a session: none or the one shared folder. No entry is ever "/", "*" or
// "%" (FreeRDP's root, all drives and home), nor a folder that holds the home folder.
QList<DriveChannel> DriveChannels(const DriveRedirectionRequest& request);

// The name a folder is shared under: its own name, as a drive letter's place holds it (printable
// ASCII, as the server takes it), "Shared" for a name with nothing left.
QString SharedDriveName(const QString& folder);

// The folder shared when the option is empty: the user's download folder.
QString DefaultSharedFolder();

// The "drivestoredirect" value of a connection file's lines; none when the file has no such line.
std::optional<QString> DrivesToRedirect(const QStringList& rdpLines);
