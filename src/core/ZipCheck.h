#pragma once

#include <QByteArray>
#include <QString>

// Whether a file ends as a whole zip archive does: with its end-of-central-directory record (and,
// for a zip64 archive, the locator and record before it) whose central directory ends right where
// the record begins. A transfer cut short, an error page or any other file fails. Reads only the
// file's last bytes, so a download can be checked from what it keeps of its end.
namespace ZipCheck {

// The end record is 22 bytes plus a comment of up to 65,535; a zip64 locator (20) and record
// (56) may come before it.
constexpr qint64 TailBytes = 22 + 65535 + 20 + 56;

// tail: the file's last min(size, TailBytes) bytes; size: the whole file's. Empty when whole,
// else why not.
QString WholeArchive(const QByteArray& tail, qint64 size);

} // namespace ZipCheck
