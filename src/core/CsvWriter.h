#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Separated text lines as the export writes them: every value followed by the separator, the
// last one included, every line ended by CR LF. A value that holds the separator, a quote, CR or
// LF is put in quotes with its quotes doubled, so it never shifts the columns of its line. A value
// a spreadsheet would take for a formula (starting with '=', '+', '-', '@', tab or CR) gets a
// leading quote ('), as does one starting with quotes and then such a character, which CsvReader
// takes off again (CsvReader::FormulaGuardQuotes). Every other value is written exactly as it is.
namespace CsvWriter {

// One line's values, each followed by the separator, without the line break.
QString Line(const QStringList& values, const QString& separator);

// The whole text: with captions, first a line of the captions (written even when empty), then a
// line per row; a row whose line comes out empty is left out.
QString Text(const QStringList& captions, const QList<QStringList>& rows, const QString& separator,
             bool withCaptions);

// The bytes of a file: Windows-1252 when it holds every character, else UTF-8 with a byte-order
// mark, so no character ever turns into '?'.
QByteArray Encode(const QString& text);

// Writes the encoded text through a save file: a failure leaves the old file whole and gives a
// text naming the file and the reason.
bool WriteFile(const QString& path, const QString& text, QString* error = nullptr);

} // namespace CsvWriter
