#pragma once

// Zip archives made in memory for the tests: stored (uncompressed) entries, as any unzip reads
// them, with an optional archive comment, and optionally in zip64 form.

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <utility>

namespace TestZip {

inline quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

template <typename T> void put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// files: name and content. zip64: the end record points to a zip64 end record through its locator.
inline QByteArray Make(const QList<std::pair<QByteArray, QByteArray>>& files, const QByteArray& comment = {},
                       bool zip64 = false)
{
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, content] : files) {
        const auto offset = quint32(out.size());
        const quint32 crc = crc32(content);
        put<quint32>(out, 0x04034b50);
        put<quint16>(out, 10); // version needed
        put<quint16>(out, 0);  // flags
        put<quint16>(out, 0);  // stored
        put<quint32>(out, 0);  // time and date
        put<quint32>(out, crc);
        put<quint32>(out, quint32(content.size()));
        put<quint32>(out, quint32(content.size()));
        put<quint16>(out, quint16(name.size()));
        put<quint16>(out, 0);
        out += name + content;

        put<quint32>(directory, 0x02014b50);
        put<quint16>(directory, 20); // made by
        put<quint16>(directory, 10);
        put<quint16>(directory, 0);
        put<quint16>(directory, 0);
        put<quint32>(directory, 0);
        put<quint32>(directory, crc);
        put<quint32>(directory, quint32(content.size()));
        put<quint32>(directory, quint32(content.size()));
        put<quint16>(directory, quint16(name.size()));
        put<quint16>(directory, 0); // extra
        put<quint16>(directory, 0); // comment
        put<quint16>(directory, 0); // disk
        put<quint16>(directory, 0); // internal attributes
        put<quint32>(directory, 0); // external attributes
        put<quint32>(directory, offset);
        directory += name;
    }
    const auto directoryOffset = quint64(out.size());
    out += directory;
    const auto entries = quint64(files.size());
    if (zip64) {
        const auto record = quint64(out.size());
        put<quint32>(out, 0x06064b50);
        put<quint64>(out, 44); // the record's size after this field
        put<quint16>(out, 45);
        put<quint16>(out, 45);
        put<quint32>(out, 0);
        put<quint32>(out, 0);
        put<quint64>(out, entries);
        put<quint64>(out, entries);
        put<quint64>(out, quint64(directory.size()));
        put<quint64>(out, directoryOffset);
        put<quint32>(out, 0x07064b50);
        put<quint32>(out, 0);
        put<quint64>(out, record);
        put<quint32>(out, 1);
    }
    put<quint32>(out, 0x06054b50);
    put<quint16>(out, 0);
    put<quint16>(out, 0);
    put<quint16>(out, zip64 ? 0xFFFF : quint16(entries));
    put<quint16>(out, zip64 ? 0xFFFF : quint16(entries));
    put<quint32>(out, zip64 ? 0xFFFFFFFF : quint32(directory.size()));
    put<quint32>(out, zip64 ? 0xFFFFFFFF : quint32(directoryOffset));
    put<quint16>(out, quint16(comment.size()));
    out += comment;
    return out;
}

} // namespace TestZip
