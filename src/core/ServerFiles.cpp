/*
 * Implements the naming rules and the non-replacing writes for server .rdp files. CreateNew leans
 * on an exclusive open, so it never overwrites anything. CopyWithoutReplacing reads the whole
 * source under the size cap and writes it to a temporary file in the target's folder. It syncs
 * that file, then hands it to FileOps::Move. Every refusal goes through fail(), which fills the
 * optional error text and returns false in a single statement.
 */
#include "core/ServerFiles.h"

#include "core/FileOps.h"
#include "model/TRDPFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <unistd.h>

namespace {

// error may be null; the false result lets a caller end with "return fail(...)".
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

namespace ServerFiles {

QString PathFor(const QString& folder, const QString& name)
{
    // A '/' is added only when missing, so "/a" and "/a/" with name "web" both give "/a/web.rdp";
    // the name itself is not checked here.
    return (folder.endsWith(u'/') ? folder : folder + u'/') + name + QStringLiteral(".rdp");
}

bool IsValidName(const QString& name)
{
    return FileOps::IsPlainName(name);
}

bool IsTaken(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows a link and reports false for one that leads nowhere, so such a
    // link is caught by isSymLink.
    return info.exists() || info.isSymLink();
}

bool CreateNew(const QString& path, QString* error)
{
    QFile file(path);
    // O_EXCL: also a file that appears between a look and this write is never replaced.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return true;
    // Only after the open has failed is the cause told apart: something at the path, or another
    // error such as a missing permission.
    if (IsTaken(path))
        return fail(error, QStringLiteral("\"%1\" is in the way.").arg(QDir::toNativeSeparators(path)));
    return fail(error, QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

QString FreeCopyPath(const QString& fileName, const std::function<bool(const QString&)>& taken)
{
    const QFileInfo info(fileName);
    const QString folder = info.path() + u'/';
    // completeBaseName keeps all but the last suffix: "web.prod.rdp" gives base "web.prod" and
    // suffix ".rdp".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    // The first candidate has no number ("a/web.rdp" gives "a/CopyOfweb.rdp"); later ones count
    // from 2, as in "a/CopyOfweb (2).rdp".
    QString candidate = folder + QStringLiteral("CopyOf") + info.fileName();
    for (int n = 2; taken(candidate); ++n)
        candidate = folder + QStringLiteral("CopyOf%1 (%2)%3").arg(base).arg(n).arg(suffix);
    return candidate;
}

bool CopyWithoutReplacing(const QString& source, const QString& target, QString* error)
{
    const QString shown = QDir::toNativeSeparators(source);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("\"%1\": %2").arg(shown, in.errorString()));
    // The size is checked before reading, and folders or devices that open are refused.
    if (!QFileInfo(source).isFile() || in.size() > TRDPFile::MaxFileSize)
        return fail(error, QStringLiteral("\"%1\" is not a connection file.").arg(shown));
    // One byte beyond the limit is read, so a file that grew after the size check still fails the
    // comparison below.
    const QByteArray bytes = in.read(TRDPFile::MaxFileSize + 1);
    if (in.error() != QFile::NoError || bytes.size() > TRDPFile::MaxFileSize)
        return fail(error, QStringLiteral("\"%1\": %2").arg(shown, in.errorString()));

    // Written whole beside the target, so the copy appears complete or not at all.
    QTemporaryFile temporary(QFileInfo(target).path() + QStringLiteral("/.copy-XXXXXX"));
    if (!temporary.open())
        return fail(
            error,
            QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(target), temporary.errorString()));
    // Synced before the move: a power cut right after must not leave an empty copy under the name.
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0)
        return fail(
            error,
            QStringLiteral("\"%1\": %2").arg(QDir::toNativeSeparators(target), temporary.errorString()));
    // The copy takes the source's permissions instead of the owner-only mode a QTemporaryFile is
    // made with.
    temporary.setPermissions(in.permissions());
    temporary.close();
    if (!FileOps::Move(temporary.fileName(), target, error))
        return false; // the temporary file goes with its object
    // Once moved, the temporary name is gone, so the object must not remove anything when it is
    // destroyed.
    temporary.setAutoRemove(false);
    return true;
}

} // namespace ServerFiles
