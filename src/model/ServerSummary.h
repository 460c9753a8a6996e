#pragma once

#include <QDateTime>
#include <QString>

#include <limits>

class QDataStream;
class TRDPFile;

// What the server tree, the captions, the overview and its filter show of a server's file: kept
// per server in place of the whole file, which is read when a session, the settings panel or an
// export needs it. Times are kept as seconds and offset (a QDateTime with an offset holds heap).
struct ServerSummary
{
    static constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

    QString FullAddress;
    QString Alias;
    QString UserName;
    QString Domain;
    QString Description;
    int Port = 3389;
    int ConnectToConsole = 0;
    int SmartSizing = 0;
    QString ColourTag; // the server's own tag (ColourTag::OfServer); its folder's is not kept here
    qint64 CreationSecs = NoTime;
    qint64 LastWriteSecs = NoTime;
    int CreationOffset = 0;
    int LastWriteOffset = 0;

    static ServerSummary Of(const TRDPFile& file);
    // Sets these fields of a file (the rest keeps its defaults), for a file that could not be read
    // again when it was needed.
    void ApplyTo(TRDPFile& file) const;
    QDateTime CreationTime() const;
    QDateTime LastWriteTime() const;

    bool operator==(const ServerSummary&) const = default;
};

QDataStream& operator<<(QDataStream& stream, const ServerSummary& summary);
QDataStream& operator>>(QDataStream& stream, ServerSummary& summary);
