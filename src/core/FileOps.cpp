#include "core/FileOps.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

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

} // namespace

namespace FileOps {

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
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    const int code = errno;
    if (code == EEXIST || code == ENOTEMPTY)
        return fail(error, QObject::tr("\"%1\" is in the way.").arg(QDir::toNativeSeparators(target)));
    return fail(error,
                QObject::tr("\"%1\" cannot be moved to \"%2\": %3")
                    .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target), reason(code)));
}

} // namespace FileOps
