#include "core/CsvWriter.h"

#include "core/CodePage.h"
#include "core/CsvReader.h"
#include "core/FileOps.h"

namespace {

// Whether a value must be quoted to read back as itself. With a separator of several characters a
// value can also run into it (value "xa" before separator "aa" looks like "x" then "aa"), so the
// test is where the separator first appears behind the value's start.
bool NeedsQuotes(const QString& value, const QString& separator)
{
    if (value.contains(u'"') || value.contains(u'\r') || value.contains(u'\n'))
        return true;
    if (separator.isEmpty())
        return false;
    return (value + separator).indexOf(separator) < value.size();
}

} // namespace

namespace CsvWriter {

QString Line(const QStringList& values, const QString& separator)
{
    QString line;
    for (const QString& text : values) {
        // Guarded first: the quote it adds may be (part of) the separator.
        const QString value = CsvReader::FormulaGuardQuotes(text) >= 0 ? u'\'' + text : text;
        if (NeedsQuotes(value, separator))
            line += u'"' + QString(value).replace(u'"', QStringLiteral("\"\"")) + u'"';
        else
            line += value;
        line += separator;
    }
    return line;
}

QString Text(const QStringList& captions, const QList<QStringList>& rows, const QString& separator,
             bool withCaptions)
{
    QString text;
    if (withCaptions)
        text += Line(captions, separator) + QStringLiteral("\r\n");
    for (const QStringList& row : rows) {
        const QString line = Line(row, separator);
        if (!line.isEmpty())
            text += line + QStringLiteral("\r\n");
    }
    return text;
}

QByteArray Encode(const QString& text)
{
    // Windows-1252 text that starts like a byte-order mark ("ÿþ", "ï»¿") would be read back as
    // another encoding: such a text is written as UTF-8 too.
    if (CodePage::canEncodeWindows1252(text)) {
        QByteArray bytes = CodePage::toWindows1252(text);
        if (!CsvReader::StartsWithByteOrderMark(bytes))
            return bytes;
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool WriteFile(const QString& path, const QString& text, QString* error)
{
    return FileOps::WriteAtomically(path, Encode(text), error);
}

} // namespace CsvWriter
