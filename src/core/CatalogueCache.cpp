/*
 * Keeps the per-root cache as one binary stream: a header of marker, version, root folder and
 * entry count, then each path with its size, times and summary, then the marker again. Read
 * returns nothing on any mismatch or stream error, so the scan reads every file; Write commits
 * only a complete stream.
 */
#include "core/CatalogueCache.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr quint32 Magic = 0x445A4343; // "DZCC"
// Raised whenever what a summary holds for the same file changes (2: "server port" gives the port).
constexpr quint32 Version = 3;

} // namespace

namespace CatalogueCache {

QString FileFor(const QString& cacheFolder, const QString& rootFolder)
{
    // The SHA-1 hex of the root's UTF-8 path gives each root its own fixed-length file name,
    // whatever characters the path holds.
    const QByteArray key = QCryptographicHash::hash(rootFolder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(cacheFolder).filePath(QStringLiteral("catalogue-%1.cache").arg(QString::fromLatin1(key)));
}

Entries Read(const QString& cacheFile, const QString& rootFolder)
{
    QFile file(cacheFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QDataStream in(&file);
    // Both sides pin the stream version so Read and Write encode alike.
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, version = 0;
    QString root;
    qint64 count = 0;
    in >> magic >> version >> root >> count;
    // Bounding count keeps a damaged header from driving reserve to a huge allocation.
    if (in.status() != QDataStream::Ok || magic != Magic || version != Version || root != rootFolder ||
        count < 0 || count > 10'000'000)
        return {};
    Entries entries;
    entries.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        QString path;
        Entry entry;
        in >> path >> entry.size >> entry.modified >> entry.changed >> entry.summary;
        if (in.status() != QDataStream::Ok)
            return {}; // cut short or damaged: nothing of it is trusted
        entries.insert(path, std::move(entry));
    }
    quint32 end = 0;
    in >> end;
    // The trailing marker catches a file that ends right after an entry.
    if (in.status() != QDataStream::Ok || end != Magic)
        return {};
    return entries;
}

bool Write(const QString& cacheFile, const QString& rootFolder, const Entries& entries)
{
    if (!QDir().mkpath(QFileInfo(cacheFile).path()))
        return false;
    QSaveFile file(cacheFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_4);
    out << Magic << Version << rootFolder << qint64(entries.size());
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        out << it.key() << it->size << it->modified << it->changed << it->summary;
    out << Magic;
    // Without commit, the earlier cache file stays in place.
    return out.status() == QDataStream::Ok && file.commit();
}

} // namespace CatalogueCache
