/*
 * Answers where the program keeps its files and which version it is. StartDir tries three places
 * in order: an override set through SetStartDirOverride, then the program's own folder when it is
 * writable and not a system install folder, then the per-user data folder, which it creates. The
 * version comes from build constants, and SetVersion can replace it. VersionAsString prints the
 * parts chosen by the VersionInfo mask, while ProductVersion always prints all four.
 */
#include "core/TQVAppInfo.h"

#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <array>

namespace {

QString& startDirOverride()
{
    // Shared by every StartDir call in the process; an empty text means no override.
    static QString folder;
    return folder;
}

QString withSlash(QString folder)
{
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

bool isWritableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

TQVAppInfo::TQVAppInfo()
    : ExePath(QCoreApplication::applicationFilePath()), m_main(DIZO_VERSION_MAIN), m_sub(DIZO_VERSION_SUB),
      m_release(DIZO_VERSION_RELEASE), m_build(DIZO_VERSION_BUILD)
{}

QString TQVAppInfo::StartDir()
{
    if (!startDirOverride().isEmpty())
        return withSlash(startDirOverride());
    const QString own = QCoreApplication::applicationDirPath();
    if (!IsInstalledProgramFolder(own) && isWritableFolder(own))
        return withSlash(own);
    // A system-wide install: keep the files in the user's data folder.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return withSlash(data);
}

bool TQVAppInfo::IsInstalledProgramFolder(const QString& programFolder)
{
    // Compared as the system resolves them: on a merged /usr, /bin is /usr/bin.
    const auto resolved = [](const QString& folder) {
        // canonicalFilePath is empty for a folder that does not exist, so such a folder is
        // compared in its cleaned form instead.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
    };
    const QString folder = resolved(programFolder);
    for (const QString& installed :
         {QStringLiteral(DIZO_INSTALL_BINDIR), QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")})
        if (folder == resolved(installed))
            return true;
    return false;
}

void TQVAppInfo::SetStartDirOverride(const QString& folder)
{
    startDirOverride() = folder;
}

QString TQVAppInfo::VersionAsString() const
{
    const std::array<std::pair<VersionPart, int>, 4> parts = {
        {{viMain, m_main}, {viSub, m_sub}, {viRelease, m_release}, {viBuild, m_build}}};
    QStringList text;
    for (const auto& [part, value] : parts)
        if (VersionInfo & part)
            text << QString::number(value);
    return text.join('.');
}

QString TQVAppInfo::ProductName() const
{
    return QStringLiteral("DIZovudiDaraved");
}

QString TQVAppInfo::ProductVersion() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(m_main).arg(m_sub).arg(m_release).arg(m_build);
}

bool TQVAppInfo::IsNewerVersion(int main, int sub, int release, int build) const
{
    const std::array<std::pair<int, int>, 4> pairs = {
        {{m_main, main}, {m_sub, sub}, {m_release, release}, {m_build, build}}};
    for (const auto& [own, given] : pairs) {
        if (own < given)
            return true;
        if (own > given)
            return false;
    }
    return false;
}

void TQVAppInfo::SetVersion(int main, int sub, int release, int build)
{
    m_main = main;
    m_sub = sub;
    m_release = release;
    m_build = build;
}
