#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

class ReadControl;

// Reads back what CsvWriter writes, and the usual hand-made forms besides: values separated by a
// separator of one or more characters, a separator at the end of a line or not, quoted values with
// doubled quotes that may hold the separator and line breaks, lines ended by CR LF, LF or CR.
namespace CsvReader {

// Files beyond this size are refused; an export of ten thousand servers is a few MB.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// Whether lines can be split at the separator: not empty, and no quote, CR or LF in it.
bool IsUsableSeparator(const QString& separator);

// A file's text: UTF-8 after a UTF-8 byte-order mark, UTF-16 after a UTF-16 one, else
// Windows-1252, as CsvWriter::Encode writes it. A U+FEFF after the mark is text.
QString Decode(const QByteArray& bytes);
// Whether the bytes start with one of the byte-order marks Decode looks for.
bool StartsWithByteOrderMark(const QByteArray& bytes);

// A spreadsheet takes a value that starts with '=', '+', '-', '@', tab or CR for a formula, so
// CsvWriter puts a quote (') before such a value, and before one that starts with quotes and then
// one of those characters, so that it reads back exactly. The number of quotes before that
// character, or -1 when the value does not start like that.
qsizetype FormulaGuardQuotes(QStringView value);
// The value as it was before CsvWriter guarded it: one leading quote less where there is a guard.
QString WithoutFormulaGuard(const QString& value);

// Calls onRecord with the records of the text in order, one list of values per line (an empty
// line is an empty record), each value without its formula guard. False with a text naming the
// line when a quoted value is not closed or runs on into other text; false without a text when
// onRecord returned false or control was cancelled. control is told the progress.
bool ForEachRecord(const QString& text, const QString& separator,
                   const std::function<bool(QStringList&)>& onRecord, QString* error = nullptr,
                   ReadControl* control = nullptr);
// All records of the text at once.
bool Parse(const QString& text, const QString& separator, QList<QStringList>& records,
           QString* error = nullptr);

// The whole file; a file larger than MaxFileSize is refused by its size before it is read.
bool ReadBytes(const QString& path, QByteArray& bytes, QString* error = nullptr);
bool ReadFile(const QString& path, const QString& separator, QList<QStringList>& records,
              QString* error = nullptr);

} // namespace CsvReader
