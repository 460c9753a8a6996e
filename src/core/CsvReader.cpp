/*
 * Splits CSV text into records and reads the bytes of a CSV file. Parser walks the text once by
 * position, handing each line's list of values to a callback, and stops when the callback or a
 * ReadControl says so. ForEachRecord checks the separator first, Parse collects the records, and
 * ReadFile chains ReadBytes, Decode and Parse. Every value read has one formula-guard quote taken
 * off, the reverse of what CsvWriter adds.
 */
#include "core/CsvReader.h"

#include "core/CodePage.h"
#include "core/ReadControl.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringView>

namespace {

bool IsBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

bool IsFormulaStart(QChar c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

class Parser
{
public:
    Parser(QStringView text, QStringView separator) : m_text(text), m_separator(separator) {}

    // Each pass reads one record, hands it on, then consumes its line break. The line counter goes
    // up once per record here and once per break inside a quoted value, so errors name the line of
    // the text. A text ending in a break yields no extra empty record, because the loop stops at
    // the end.
    bool Run(const std::function<bool(QStringList&)>& onRecord, QString* error, ReadControl* control)
    {
        while (m_pos < m_text.size()) {
            if (control) {
                // Progress is reported in characters of the text, before each record.
                control->Report(m_pos, m_text.size());
                if (control->Cancelled())
                    return false;
            }
            QStringList record;
            if (!ReadRecord(record)) {
                if (error)
                    *error = m_error;
                return false;
            }
            // A refusal by the callback leaves error untouched, so any text the callback set
            // stays.
            if (!onRecord(record))
                return false;
            SkipBreak();
            ++m_line;
        }
        return true;
    }

private:
    bool AtLineEnd() const { return m_pos >= m_text.size() || IsBreak(m_text[m_pos]); }

    bool ReadRecord(QStringList& record)
    {
        // A separator at the line's end is consumed with the value before it, and the loop then
        // stops. So "a,b," gives two values, not three, while "a,,b" gives an empty middle value.
        while (!AtLineEnd()) {
            if (m_text[m_pos] == u'"') {
                // The line where the quote opened, taken now because ReadQuoted advances m_line
                // over breaks inside the value.
                const qsizetype start = m_line;
                QString value;
                if (!ReadQuoted(value))
                    return Fail(QStringLiteral("line %1: a quoted value is not closed").arg(start));
                record.append(CsvReader::WithoutFormulaGuard(value));
                // After the closing quote only the separator or the line's end may follow;
                // "\"a\"x" fails.
                if (m_text.mid(m_pos).startsWith(m_separator))
                    m_pos += m_separator.size();
                else if (!AtLineEnd())
                    return Fail(
                        QStringLiteral("line %1: a quoted value is followed by other text").arg(m_line));
            } else {
                const qsizetype end = LineEnd();
                // The search is bounded by the current line, so a separator on a later line is
                // never taken for this value's end.
                const qsizetype found = m_text.mid(m_pos, end - m_pos).indexOf(m_separator);
                const qsizetype length = found < 0 ? end - m_pos : found;
                record.append(CsvReader::WithoutFormulaGuard(m_text.mid(m_pos, length).toString()));
                // Steps over the separator too when one was found; otherwise stops on the break or
                // at the end, which ends the loop.
                m_pos += found < 0 ? length : length + m_separator.size();
            }
        }
        return true;
    }

    // From the opening quote to behind the closing one; doubled quotes stand for one.
    bool ReadQuoted(QString& value)
    {
        ++m_pos;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == u'"') {
                if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
                    value += u'"';
                    ++m_pos;
                    continue;
                }
                return true;
            }
            // CR LF counts once: the CR is counted only when no LF follows it, and the LF then
            // counts itself.
            if (c == u'\n' || (c == u'\r' && (m_pos >= m_text.size() || m_text[m_pos] != u'\n')))
                ++m_line;
            value += c;
        }
        return false;
    }

    // The next line break at or behind the position, found once per stretch of the line.
    qsizetype LineEnd()
    {
        // Re-scanned only once the position has passed the cached end, so a long line split into
        // many values is scanned to its break once, not once per value.
        if (m_lineEnd < m_pos) {
            m_lineEnd = m_pos;
            while (m_lineEnd < m_text.size() && !IsBreak(m_text[m_lineEnd]))
                ++m_lineEnd;
        }
        return m_lineEnd;
    }

    void SkipBreak()
    {
        // Takes one CR, one LF or one CR LF, so "a\r\rb" gives the record "a", then an empty
        // record, then "b".
        if (m_pos < m_text.size() && m_text[m_pos] == u'\r')
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == u'\n')
            ++m_pos;
    }

    bool Fail(const QString& text)
    {
        m_error = text;
        return false;
    }

    QStringView m_text;
    QStringView m_separator;
    qsizetype m_pos = 0;
    qsizetype m_lineEnd = -1;
    qsizetype m_line = 1;
    QString m_error;
};

} // namespace

namespace CsvReader {

bool IsUsableSeparator(const QString& separator)
{
    // The parser looks for quotes and breaks, so a separator holding one of them could not be told
    // apart from those.
    return !separator.isEmpty() && !separator.contains(u'"') && !separator.contains(u'\r') &&
           !separator.contains(u'\n');
}

bool StartsWithByteOrderMark(const QByteArray& bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

QString Decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // QString::fromUtf8 would drop a second mark, the start of the first value.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return utf8(QByteArrayView(bytes).sliced(3));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // FF FE marks little-endian and FE FF big-endian. Each pair of bytes after the mark is one
        // UTF-16 code unit, so FF FE 41 00 gives "A"; a last odd byte is left out.
        const bool little = bytes[0] == '\xFF';
        QString text;
        text.reserve((bytes.size() - 2) / 2);
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = uchar(bytes[i]), b = uchar(bytes[i + 1]);
            text += QChar(little ? char16_t(a | b << 8) : char16_t(b | a << 8));
        }
        return text;
    }
    return CodePage::fromWindows1252(bytes);
}

qsizetype FormulaGuardQuotes(QStringView value)
{
    qsizetype quotes = 0;
    while (quotes < value.size() && value[quotes] == u'\'')
        ++quotes;
    // For example, "''=x" gives 2, "=x" gives 0, and both "'x" and "" give -1.
    return quotes < value.size() && IsFormulaStart(value[quotes]) ? quotes : -1;
}

QString WithoutFormulaGuard(const QString& value)
{
    // Only one quote goes, so "''=x" reads back as "'=x". A result of 0 is a formula start with no
    // guard, and that value is left as it is.
    return FormulaGuardQuotes(value) > 0 ? value.mid(1) : value;
}

bool ForEachRecord(const QString& text, const QString& separator,
                   const std::function<bool(QStringList&)>& onRecord, QString* error, ReadControl* control)
{
    // Checked here so Parser only ever gets a separator of at least one character.
    if (!IsUsableSeparator(separator)) {
        if (error)
            *error =
                QStringLiteral("The separator must not be empty and must not hold a quote or a line break.");
        return false;
    }
    return Parser(text, separator).Run(onRecord, error, control);
}

bool Parse(const QString& text, const QString& separator, QList<QStringList>& records, QString* error)
{
    return ForEachRecord(
        text, separator,
        [&records](QStringList& record) {
            // Moved, since the record is not used again after the callback.
            records.append(std::move(record));
            return true;
        },
        error);
}

bool ReadBytes(const QString& path, QByteArray& bytes, QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    const QString tooLarge = QStringLiteral("the file is larger than 64 MiB");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Refused by its size before a byte is read; a device without a size (a pipe) is cut off.
    if (file.size() > MaxFileSize)
        return fail(tooLarge);
    // Reading one byte over the bound tells an over-large stream apart from one of exactly
    // MaxFileSize bytes.
    bytes = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxFileSize) {
        const QString reason = bytes.size() > MaxFileSize ? tooLarge : file.errorString();
        // On failure bytes is left empty rather than holding a partial read.
        bytes.clear();
        return fail(reason);
    }
    return true;
}

bool ReadFile(const QString& path, const QString& separator, QList<QStringList>& records, QString* error)
{
    QByteArray bytes;
    if (!ReadBytes(path, bytes, error))
        return false;
    QString reason;
    // Parser errors get the path put in front here; errors from ReadBytes already carry it.
    if (Parse(Decode(bytes), separator, records, &reason))
        return true;
    if (error)
        *error = QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

} // namespace CsvReader
