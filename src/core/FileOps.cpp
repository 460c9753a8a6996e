#include "core/FileOps.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString stripTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

FileOps::NoReplaceRename& noReplaceRename()
{
    static FileOps::NoReplaceRename rename;
    return rename;
}

int renameNoReplace(const char* from, const char* to)
{
    if (const FileOps::NoReplaceRename& seam = noReplaceRename())
        return seam(from, to);
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// For file systems without RENAME_NOREPLACE: still never replaces what is there.
int moveWithoutReplacing(const char* from, const char* to, bool folder)
{
    if (!folder) {
        if (::link(from, to) == 0)
            return ::unlink(from) == 0 || errno == ENOENT ? 0 : -1;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
            return -1; // EEXIST among them
    }
    struct stat info;
    if (::lstat(to, &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from, to);
}

} // namespace

namespace FileOps {

void SetNoReplaceRename(NoReplaceRename rename)
{
    noReplaceRename() = std::move(rename);
}

bool CreateFolder(const QString& path, QString* error)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return true;
    return fail(error, reason(errno));
}

bool RemoveFolder(const QString& path, QString* error)
{
    if (::rmdir(QFile::encodeName(stripTrailingSlash(path)).constData()) == 0)
        return true;
    return fail(error, reason(errno));
}

bool Move(const QString& sourcePath, const QString& targetPath, QString* error)
{
    const QString source = stripTrailingSlash(sourcePath);
    const QString target = stripTrailingSlash(targetPath);
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists() && !sourceInfo.isSymLink())
        return fail(error, QObject::tr("\"%1\" does not exist.").arg(QDir::toNativeSeparators(source)));
    if (sourceInfo.isDir()) {
        const QString canonicalSource = sourceInfo.canonicalFilePath();
        const QString canonicalTargetParent = QFileInfo(QFileInfo(target).path()).canonicalFilePath();
        if (canonicalTargetParent == canonicalSource ||
            canonicalTargetParent.startsWith(canonicalSource + '/'))
            return fail(
                error,
                QObject::tr("\"%1\" cannot be moved into itself.").arg(QDir::toNativeSeparators(source)));
    }
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    // RENAME_NOREPLACE makes the check and the move one step: nothing is ever overwritten.
    int result = renameNoReplace(from.constData(), to.constData());
    if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
        result = moveWithoutReplacing(from.constData(), to.constData(), sourceInfo.isDir());
    if (result == 0) {
        // The new name is on disk only once its folder is: a power cut must not undo the move.
        SyncFolder(QFileInfo(target).path());
        if (QFileInfo(source).path() != QFileInfo(target).path())
            SyncFolder(QFileInfo(source).path());
        return true;
    }
    const int code = errno;
    if (code == EEXIST || code == ENOTEMPTY)
        return fail(error, QObject::tr("\"%1\" is in the way.").arg(QDir::toNativeSeparators(target)));
    if (code == EXDEV)
        return fail(error,
                    QObject::tr("\"%1\" cannot be moved to \"%2\": they are on different file systems.")
                        .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target)));
    return fail(error,
                QObject::tr("\"%1\" cannot be moved to \"%2\": %3")
                    .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target), reason(code)));
}

bool IsPlainName(const QString& name)
{
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    return std::ranges::none_of(name, [](QChar c) {
        return c == u'/' || c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

bool IsGone(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd); // some file systems cannot sync a folder; the data is as safe as they make it
    ::close(fd);
}

bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // Write on after a short write, so that the failing call reports its reason (a full disk, a size
    // limit). An uncommitted QSaveFile discards its temporary file and the old file stays whole.
    for (qint64 done = 0; written && done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        written = n > 0;
        done += n;
    }
    if (written && permissions)
        file.setPermissions(permissions);
    // commit() syncs the new file before it renames it over the old one; the folder is synced
    // after, so a power cut right after the write finds the new file under the name.
    written = written && file.commit();
    if (written)
        SyncFolder(QFileInfo(path).path());
    if (!written && error)
        *error =
            QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return written;
}

} // namespace FileOps
