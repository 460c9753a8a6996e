/*
 * Decides from the last bytes of a download whether the file ends as a whole zip archive.
 * WholeArchive searches the tail backwards for an end record whose comment reaches exactly to the
 * end of the file. It then checks that the archive spans one disk and that its central directory
 * ends where the end record begins. When the end record marks its values as moved to zip64,
 * checkZip64 follows the locator to the zip64 end record and makes the same directory check there.
 * An empty result means the archive passed.
 */
#include "core/ZipCheck.h"

#include <QCoreApplication>
#include <QtEndian>

namespace {

constexpr qint64 EndSize = 22;
constexpr qint64 LocatorSize = 20;
constexpr qint64 Zip64EndSize = 56;

QString tr(const char* text)
{
    return QCoreApplication::translate("ZipCheck", text);
}

// A little-endian number of N bytes at position in bytes; the caller has checked the bounds.
template <typename T> T at(const QByteArray& bytes, qint64 position)
{
    return qFromLittleEndian<T>(bytes.constData() + position);
}

// The zip64 end record that the locator before a zip64 end record names; its central directory
// must end where that record begins.
QString checkZip64(const QByteArray& tail, qint64 tailStart, qint64 end)
{
    // The locator sits immediately before the end record; file positions map into tail by
    // subtracting tailStart.
    const qint64 locator = end - LocatorSize;
    if (locator < tailStart || tail.mid(locator - tailStart, 4) != QByteArrayLiteral("PK\x06\x07"))
        return tr("the zip64 end locator is missing");
    const auto record = qint64(at<quint64>(tail, locator - tailStart + 8));
    // A stored offset above the qint64 range turns negative here. The 56-byte record must end at
    // or before the locator.
    if (record < 0 || record > locator - Zip64EndSize)
        return tr("the zip64 end record lies outside the file");
    // A record that starts before the tail cannot be read, so it fails as well.
    if (record < tailStart)
        return tr("the zip64 end record is not where the locator says");
    const qint64 r = record - tailStart;
    if (tail.mid(r, 4) != QByteArrayLiteral("PK\x06\x06"))
        return tr("the zip64 end record is not where the locator says");
    const quint64 directorySize = at<quint64>(tail, r + 40);
    const quint64 directoryOffset = at<quint64>(tail, r + 48);
    if (directoryOffset > quint64(record) || directorySize != quint64(record) - directoryOffset)
        return tr("its central directory does not end where the zip64 end record begins");
    return {};
}

} // namespace

namespace ZipCheck {

QString WholeArchive(const QByteArray& tail, qint64 size)
{
    if (size < EndSize || tail.size() > size)
        return tr("not a zip archive: too short");
    const qint64 tailStart = size - tail.size();
    // The last record whose comment reaches exactly to the end of the file is the end record.
    for (qint64 p = tail.size() - EndSize; p >= 0 && tail.size() - p <= EndSize + 0xFFFF; --p) {
        if (tail.at(p) != 'P' || tail.mid(p, 4) != QByteArrayLiteral("PK\x05\x06"))
            continue;
        if (p + EndSize + at<quint16>(tail, p + 20) != tail.size())
            continue;
        const qint64 end = tailStart + p;
        const quint16 disk = at<quint16>(tail, p + 4);
        const quint16 directoryDisk = at<quint16>(tail, p + 6);
        const quint16 entriesHere = at<quint16>(tail, p + 8);
        const quint16 entries = at<quint16>(tail, p + 10);
        const quint32 directorySize = at<quint32>(tail, p + 12);
        const quint32 directoryOffset = at<quint32>(tail, p + 16);
        if (disk == 0xFFFF || directoryDisk == 0xFFFF || entries == 0xFFFF || entriesHere == 0xFFFF ||
            directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
            const QString zip64 = checkZip64(tail, tailStart, end);
            return zip64.isEmpty() ? QString() : tr("not a whole zip archive: %1").arg(zip64);
        }
        if (disk != 0 || directoryDisk != 0 || entriesHere != entries)
            return tr("not a whole zip archive: it spans several disks");
        // A directory at offset 1000 with 200 bytes needs the end record to start at 1200.
        if (qint64(directoryOffset) + qint64(directorySize) != end)
            return tr("not a whole zip archive: its central directory does not end where its end "
                      "record begins");
        return {};
    }
    return tr("not a whole zip archive: its end record is missing");
}

} // namespace ZipCheck
