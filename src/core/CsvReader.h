#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Reads back what CsvWriter writes, and the usual hand-made forms besides: values separated by a
// separator of one or more characters, a separator at the end of a line or not, quoted values with
// doubled quotes that may hold the separator and line breaks, lines ended by CR LF, LF or CR.
namespace CsvReader {

// Files beyond this size are refused; an export of ten thousand servers is a few MB.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// Whether lines can be split at the separator: not empty, and no quote, CR or LF in it.
bool IsUsableSeparator(const QString& separator);

// A file's text: UTF-8 after a UTF-8 byte-order mark, UTF-16 after a UTF-16 one, else
// Windows-1252, as CsvWriter::Encode writes it.
QString Decode(const QByteArray& bytes);

// The records of the text, one list of values per line; an empty line is an empty record. False
// with a text naming the line when a quoted value is not closed or runs on into other text.
bool Parse(const QString& text, const QString& separator, QList<QStringList>& records,
           QString* error = nullptr);

bool ReadFile(const QString& path, const QString& separator, QList<QStringList>& records,
              QString* error = nullptr);

} // namespace CsvReader
