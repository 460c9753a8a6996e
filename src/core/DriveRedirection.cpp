/*
 * Turns a connection's drive options into at most one drive channel. DriveChannels checks its
 * conditions in order: drives are on, the folder is absolute, the folder does not hold home, and,
 * when the connection file has a drivestoredirect list, that list keeps the folder. Any failed
 * check yields an empty list. The folder is cleaned once, so the home check, the list match and
 * the channel's path all use the same form, and its shown name comes from SharedDriveName.
 */
#include "core/DriveRedirection.h"

#include <QDir>
#include <QStandardPaths>

namespace {

const QString FallbackName = QStringLiteral("Shared");

// True when sharing folder would also share home (home itself or one of its parents, "/" too).
bool holdsHome(const QString& folder, const QString& home)
{
    // "/" holds every path, so it is refused even when the home folder is unknown.
    if (folder == QLatin1String("/"))
        return true;
    if (home.isEmpty())
        return false;
    const QString cleanHome = QDir::cleanPath(home);
    // The appended '/' keeps a sibling from matching: folder /home/a with home /home/ab gives
    // "/home/ab".startsWith("/home/a/") false, so the folder is allowed.
    return cleanHome == folder || cleanHome.startsWith(folder + QLatin1Char('/'));
}

// A drive list entry as mstsc writes it ("C:\", "D:", "*"), reduced to its name.
QString entryName(QString entry)
{
    // For example, "C:\" loses its backslash to become "C:", then its colon to become "C".
    while (entry.endsWith(QLatin1Char('\\')) || entry.endsWith(QLatin1Char('/')))
        entry.chop(1);
    if (entry.endsWith(QLatin1Char(':')))
        entry.chop(1);
    return entry;
}

// True when one ';'-separated, trimmed entry keeps the folder: "*", the drive's name compared
// without case, or the folder's own absolute path once cleaned; empty entries are skipped.
bool listNames(const QString& list, const QString& folder, const QString& name)
{
    const QStringList entries = list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& raw : entries) {
        const QString entry = raw.trimmed();
        if (entry == QLatin1String("*") || entryName(entry).compare(name, Qt::CaseInsensitive) == 0)
            return true;
        if (QDir::isAbsolutePath(entry) && QDir::cleanPath(entry) == folder)
            return true;
    }
    return false;
}

} // namespace

QList<DriveChannel> DriveChannels(const DriveRedirectionRequest& request)
{
    if (!request.redirectDrives || request.sharedFolder.trimmed().isEmpty() ||
        !QDir::isAbsolutePath(request.sharedFolder))
        return {};
    const QString folder = QDir::cleanPath(request.sharedFolder);
    if (holdsHome(folder, request.homeFolder))
        return {};
    const QString name = SharedDriveName(folder);
    // With no list the folder is shared; a list that is present must name it.
    if (request.drivesToRedirect && !listNames(*request.drivesToRedirect, folder, name))
        return {};
    return {{name, folder}};
}

QString SharedDriveName(const QString& folder)
{
    QString name;
    // Each character outside ASCII letters, digits, '-', '_', '.' and space becomes '_': for
    // example "Mes Données" becomes "Mes Donn_es".
    for (const QChar c : QDir(QDir::cleanPath(folder)).dirName()) {
        const bool plain = c.isLetterOrNumber() && c.unicode() < 0x80;
        name += plain || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.') ||
                        c == QLatin1Char(' ')
                    ? c
                    : QLatin1Char('_');
    }
    name = name.trimmed();
    // Dots alone would read as the folder's parent or itself.
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size() ||
        name.count(QLatin1Char('_')) == name.size())
        return FallbackName;
    return name;
}

QString DefaultSharedFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty())
        return downloads;
    // Used when Qt reports no download location.
    return QDir::home().filePath(QStringLiteral("Downloads"));
}

std::optional<QString> DrivesToRedirect(const QStringList& rdpLines)
{
    // The key is matched case-insensitively and the first matching line wins; the rest of the line
    // is trimmed and may be empty, which then shares nothing.
    static const QString Key = QStringLiteral("drivestoredirect:s:");
    for (const QString& line : rdpLines)
        if (line.startsWith(Key, Qt::CaseInsensitive))
            return line.mid(Key.size()).trimmed();
    return std::nullopt;
}
