/*
 * Converts between a server's file and its summary, and writes and reads a summary on a
 * QDataStream. Of copies the shown fields from a TRDPFile and splits each time into seconds and
 * offset with split; ApplyTo copies them back, rebuilding the times with join. The stream
 * operators use one fixed field order, so a change to either operator needs the same change to the
 * other.
 */
#include "model/ServerSummary.h"

#include "core/ColourTag.h"
#include "model/TRDPFile.h"

#include <QDataStream>

namespace {

void split(const QDateTime& time, qint64& secs, int& offset)
{
    // An invalid time is kept as NoTime with offset 0, and join turns NoTime back into an invalid
    // QDateTime. A valid time at second 0 (1970) stays 0, which is distinct from NoTime, the
    // smallest qint64.
    secs = time.isValid() ? time.toSecsSinceEpoch() : ServerSummary::NoTime;
    offset = time.isValid() ? time.offsetFromUtc() : 0;
}

QDateTime join(qint64 secs, int offset)
{
    return secs == ServerSummary::NoTime ? QDateTime()
                                         : QDateTime::fromSecsSinceEpoch(secs, Qt::OffsetFromUTC, offset);
}

} // namespace

ServerSummary ServerSummary::Of(const TRDPFile& file)
{
    ServerSummary summary{file.FullAddress,      file.Alias,       file.UserName,
                          file.Domain,           file.Description, file.Port,
                          file.ConnectToConsole, file.SmartSizing, ColourTag::OfServer(file)};
    split(file.CreationTime, summary.CreationSecs, summary.CreationOffset);
    split(file.LastWriteTime, summary.LastWriteSecs, summary.LastWriteOffset);
    return summary;
}

void ServerSummary::ApplyTo(TRDPFile& file) const
{
    file.FullAddress = FullAddress;
    file.Alias = Alias;
    file.UserName = UserName;
    file.Domain = Domain;
    file.Description = Description;
    file.Port = Port;
    file.ConnectToConsole = ConnectToConsole;
    file.SmartSizing = SmartSizing;
    ColourTag::SetForServer(file, ColourTag);
    file.CreationTime = CreationTime();
    file.LastWriteTime = LastWriteTime();
}

QDateTime ServerSummary::CreationTime() const
{
    return join(CreationSecs, CreationOffset);
}

QDateTime ServerSummary::LastWriteTime() const
{
    return join(LastWriteSecs, LastWriteOffset);
}

QDataStream& operator<<(QDataStream& stream, const ServerSummary& s)
{
    // The int fields are written as qint32, so the stream layout does not depend on the size of
    // int; the order here must match operator>>.
    return stream << s.FullAddress << s.Alias << s.UserName << s.Domain << s.Description << qint32(s.Port)
                  << qint32(s.ConnectToConsole) << qint32(s.SmartSizing) << s.CreationSecs << s.LastWriteSecs
                  << qint32(s.CreationOffset) << qint32(s.LastWriteOffset) << s.ColourTag;
}

QDataStream& operator>>(QDataStream& stream, ServerSummary& s)
{
    // The int members are read through qint32 locals, so the bytes read match what operator<<
    // wrote.
    qint32 port = 0, console = 0, smart = 0, creationOffset = 0, lastWriteOffset = 0;
    stream >> s.FullAddress >> s.Alias >> s.UserName >> s.Domain >> s.Description >> port >> console >>
        smart >> s.CreationSecs >> s.LastWriteSecs >> creationOffset >> lastWriteOffset >> s.ColourTag;
    s.Port = port;
    s.ConnectToConsole = console;
    s.SmartSizing = smart;
    s.CreationOffset = creationOffset;
    s.LastWriteOffset = lastWriteOffset;
    return stream;
}
