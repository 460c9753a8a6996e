#include "core/TIniFile.h"

#include "core/CodePage.h"
#include "core/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Names compare the way profile files do: without regard to letter case, in any script.
QString folded(const QString& name)
{
    return name.toCaseFolded();
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Profile files trim the blanks around '=' and drop one pair of matching quotes around a value;
// quoting on write is what lets a value keep its own outer blanks or quotes.
QString unquoted(const QString& value)
{
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

QString quoted(const QString& value)
{
    if (value.isEmpty())
        return value;
    const bool outerBlank = value.front().isSpace() || value.back().isSpace();
    if (outerBlank || unquoted(value) != value)
        return u'"' + value + u'"';
    return value;
}

// Names and values that plain INI cannot hold: a line break or other control character would
// split the line, a key with '=' or a leading '[' would be cut or read as a section, a section
// name with ']' would be cut, blanks at either end would be trimmed and an empty key dropped.
// Such a text is written as "%%" followed by the text with each of '%', '=', ']', every control
// character, U+2028, U+2029 and the blanks at either end spelled as %XX per UTF-8 byte; every
// other text, and so every name of an existing file, is written as it is. A text that itself
// starts with "%%" is written the escaped way too, so it reads back unchanged.
const QString EscapeMarker = QStringLiteral("%%");

enum class Kind
{
    Section,
    Key,
    Value
};

bool isBreaking(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

bool needsEscape(const QString& text, Kind kind)
{
    if (text.startsWith(EscapeMarker) || std::ranges::any_of(text, isBreaking))
        return true;
    const bool outerBlank = !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
    switch (kind) {
    case Kind::Section:
        return outerBlank || text.contains(u']');
    case Kind::Key:
        return outerBlank || text.isEmpty() || text.contains(u'=') || text.startsWith(u'[');
    case Kind::Value:
        return false; // quoting keeps outer blanks, and '=' or brackets in a value are plain text
    }
    return false;
}

QString escaped(const QString& text)
{
    QString out = EscapeMarker;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool edge = i == 0 || i == text.size() - 1;
        if (c == u'%' || c == u'=' || c == u']' || isBreaking(c) || (edge && c.isSpace())) {
            for (const char byte : QString(c).toUtf8())
                out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

// A UTF-8 decoder that keeps a leading U+FEFF (QString::fromUtf8 drops it as a byte-order mark):
// a name may start with one.
QStringDecoder utf8Decoder()
{
    return QStringDecoder(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return (c | 0x20) - 'a' + 10;
    return -1;
}

// The text as written: escaped after the marker, otherwise as it stands. A '%' not followed by
// two hexadecimal digits stands for itself.
QString unescaped(const QString& text)
{
    if (!text.startsWith(EscapeMarker))
        return text;
    const QByteArray bytes = QStringView(text).mid(EscapeMarker.size()).toUtf8();
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = bytes[i] == '%' && i + 2 < bytes.size() ? hexDigit(bytes[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(bytes[i + 2]) : -1;
        if (low >= 0) {
            out += char(high * 16 + low);
            i += 2;
        } else {
            out += bytes[i];
        }
    }
    QStringDecoder utf8 = utf8Decoder();
    return utf8(out);
}

QString written(const QString& text, Kind kind)
{
    if (needsEscape(text, kind))
        return escaped(text);
    return kind == Kind::Value ? quoted(text) : text;
}

struct Entry
{
    QString key;
    QString value;
};

struct Section
{
    QString name;
    std::vector<Entry> entries;
    QHash<QString, qsizetype> index; // folded key -> position in entries

    const Entry* find(const QString& key) const
    {
        const auto it = index.constFind(folded(key));
        return it == index.cend() ? nullptr : &entries[size_t(*it)];
    }

    // The first of duplicate keys wins, as in profile files.
    void add(const QString& key, const QString& value)
    {
        const QString f = folded(key);
        if (index.contains(f))
            return;
        index.insert(f, qsizetype(entries.size()));
        entries.push_back({key, value});
    }

    void set(const QString& key, const QString& value)
    {
        const auto it = index.constFind(folded(key));
        if (it == index.cend())
            add(key, value);
        else
            entries[size_t(*it)].value = value;
    }

    void remove(const QString& key)
    {
        const auto it = index.constFind(folded(key));
        if (it == index.cend())
            return;
        entries.erase(entries.begin() + *it);
        index.clear();
        for (size_t i = 0; i < entries.size(); ++i)
            index.insert(folded(entries[i].key), qsizetype(i));
    }
};

// Decimal, or hexadecimal after "0x"; anything else is no number.
std::optional<int> parseInteger(QStringView s)
{
    const bool negative = s.startsWith(u'-');
    if (negative || s.startsWith(u'+'))
        s = s.mid(1);
    const bool hex = s.startsWith(u"0x", Qt::CaseInsensitive);
    if (hex)
        s = s.mid(2);
    if (s.isEmpty())
        return std::nullopt;
    // Hexadecimal spells the 32 bits of the value, so 0xFFFFFFFF is -1.
    const qint64 limit = hex ? qint64(std::numeric_limits<quint32>::max())
                             : qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    qint64 magnitude = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        const char16_t lower = u | 0x20;
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (hex && lower >= u'a' && lower <= u'f')
            digit = lower - u'a' + 10;
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    const quint32 bits = negative ? 0u - quint32(magnitude) : quint32(magnitude);
    return int(bits);
}

// UTF-8, as written here; a file from elsewhere may hold Windows-1252 bytes instead.
QString decoded(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // UTF-8, as written here; a file from elsewhere may hold Windows-1252 bytes instead.
    QStringDecoder utf8 = utf8Decoder();
    const QString text = utf8(bytes);
    return utf8.hasError() ? CodePage::fromWindows1252(bytes) : text;
}

} // namespace

struct TIniFile::Data
{
    QString fileName;
    QString readError; // set when the file is there but could not be read
    std::vector<Section> sections;
    QHash<QString, qsizetype> index; // folded section name -> position in sections

    const Section* find(const QString& name) const
    {
        const auto it = index.constFind(folded(name));
        return it == index.cend() ? nullptr : &sections[size_t(*it)];
    }
    Section* find(const QString& name) { return const_cast<Section*>(std::as_const(*this).find(name)); }

    Section& obtain(const QString& name)
    {
        if (Section* section = find(name))
            return *section;
        index.insert(folded(name), qsizetype(sections.size()));
        sections.push_back({name, {}, {}});
        return sections.back();
    }

    void erase(const QString& name)
    {
        const auto it = index.constFind(folded(name));
        if (it == index.cend())
            return;
        sections.erase(sections.begin() + *it);
        index.clear();
        for (size_t i = 0; i < sections.size(); ++i)
            index.insert(folded(sections[i].name), qsizetype(i));
    }

    void parse(const QString& text)
    {
        Section* current = nullptr;
        for (QStringView line : QStringView(text).split(u'\n')) {
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            if (line.front() == u'[') {
                const qsizetype close = line.indexOf(u']');
                current =
                    close < 0 ? nullptr : &obtain(unescaped(line.mid(1, close - 1).trimmed().toString()));
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            if (!current || equals < 0)
                continue; // lines outside a section and lines without '=' carry no value
            const QString key = line.left(equals).trimmed().toString();
            if (!key.isEmpty()) // an empty key is written escaped
                current->add(unescaped(key), unescaped(unquoted(line.mid(equals + 1).trimmed().toString())));
        }
    }

    QByteArray serialize() const
    {
        QString text;
        for (const Section& section : sections) {
            if (!text.isEmpty())
                text += u'\n';
            text += u'[' + written(section.name, Kind::Section) + QStringLiteral("]\n");
            for (const Entry& entry : section.entries)
                text += written(entry.key, Kind::Key) + u'=' + written(entry.value, Kind::Value) + u'\n';
        }
        return text.toUtf8();
    }
};

TIniFile::TIniFile(const QString& fileName) : d(std::make_unique<Data>())
{
    d->fileName = fileName;
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        d->readError = QStringLiteral("\"%1\" cannot be read: %2")
                           .arg(QDir::toNativeSeparators(fileName), file.errorString());
        return;
    }
    d->parse(decoded(bytes));
}

TIniFile TIniFile::FromBytes(const QByteArray& bytes)
{
    TIniFile ini{QString()};
    ini.d->parse(decoded(bytes));
    return ini;
}

TIniFile::TIniFile(TIniFile&&) noexcept = default;
TIniFile::~TIniFile() = default;

QString TIniFile::FileName() const
{
    return d->fileName;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* s = d->find(section);
    const Entry* e = s ? s->find(key) : nullptr;
    return e ? e->value : defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const Section* s = d->find(section);
    const Entry* e = s ? s->find(key) : nullptr;
    return e ? parseInteger(e->value).value_or(defaultValue) : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    d->obtain(section).set(key, value);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = d->find(section)) {
        keys.reserve(qsizetype(s->entries.size()));
        for (const Entry& e : s->entries)
            keys.append(e.key);
    }
    return keys;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const Section& s : d->sections)
        names.append(s.name);
    return names;
}

bool TIniFile::SectionExists(const QString& section) const
{
    return d->find(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const Section* s = d->find(section);
    return s && s->find(key);
}

void TIniFile::EraseSection(const QString& section)
{
    d->erase(section);
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
    if (Section* s = d->find(section))
        s->remove(key);
}

void TIniFile::Clear()
{
    d->sections.clear();
    d->index.clear();
}

QString TIniFile::ReadError() const
{
    return d->readError;
}

bool TIniFile::UpdateFile(QString* error)
{
    // What could not be read is not known, so writing would lose it.
    if (!d->readError.isEmpty()) {
        if (error)
            *error = d->readError + QStringLiteral("; it is left as it is.");
        return false;
    }
    return FileOps::WriteAtomically(d->fileName, d->serialize(), error);
}
