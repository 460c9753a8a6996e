#include "model/TRDPFile.h"

#include "core/CodePage.h"
#include "core/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimeZone>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// One key of the file: exactly one of the two member pointers is set.
struct Field
{
    std::string_view key;
    int TRDPFile::*number;
    QString TRDPFile::*text;
    int defaultValue;
};

constexpr Field num(std::string_view key, int TRDPFile::*member, int defaultValue)
{
    return {key, member, nullptr, defaultValue};
}
constexpr Field str(std::string_view key, QString TRDPFile::*member)
{
    return {key, nullptr, member, 0};
}

// The keys in the order the writer emits them, with the values of a new file.
constexpr std::array fields = {
    str("alternate shell", &TRDPFile::AlternateShell),
    num("audiomode", &TRDPFile::AudioMode, 0),
    num("auto connect", &TRDPFile::AutoConnect, 0),
    num("autoreconnection enabled", &TRDPFile::AutoReconnectionEnabled, 1),
    num("bitmapcachepersistenable", &TRDPFile::BitmapCachePersistEnable, 1),
    num("compression", &TRDPFile::Compression, 1),
    num("connect to console", &TRDPFile::ConnectToConsole, 0),
    num("desktopheight", &TRDPFile::DesktopHeight, 0),
    num("desktopwidth", &TRDPFile::DesktopWidth, 0),
    num("disable cursor setting", &TRDPFile::DisableCursorSetting, 0),
    num("disable full window drag", &TRDPFile::DisableFullWindowDrag, 1),
    num("disable menu anims", &TRDPFile::DisableMenuAnims, 1),
    num("disable themes", &TRDPFile::DisableThemes, 0),
    num("disable wallpaper", &TRDPFile::DisableWallpaper, 1),
    num("displayconnectionbar", &TRDPFile::DisplayConnectionBar, 1),
    str("domain", &TRDPFile::Domain),
    str("full address", &TRDPFile::FullAddress),
    num("keyboardhook", &TRDPFile::KeyboardHook, 2),
    num("maximizeshell", &TRDPFile::MaximizeShell, 0),
    num("port", &TRDPFile::Port, 3389),
    num("redirectcomports", &TRDPFile::RedirectComPorts, 0),
    num("redirectdrives", &TRDPFile::RedirectDrives, 1),
    num("redirectprinters", &TRDPFile::RedirectPrinters, 0),
    num("redirectsmartcards", &TRDPFile::RedirectSmartCards, 0),
    num("screen mode id", &TRDPFile::ScreenModeId, 0),
    num("server port", &TRDPFile::ServerPort, 3389),
    num("session bpp", &TRDPFile::SessionBpp, 16),
    str("shell working directory", &TRDPFile::ShellWorkingDirectory),
    num("smart sizing", &TRDPFile::SmartSizing, 0),
    str("username", &TRDPFile::UserName),
    str("winposstr", &TRDPFile::WinPosStr),
    num("allow desktop composition", &TRDPFile::AllowDesktopComposition, 0),
    num("allow font smoothing", &TRDPFile::AllowFontSmoothing, 0),
    num("gatewaycredentialssource", &TRDPFile::GatewayCredentialsSource, 0),
    str("gatewayhostname", &TRDPFile::GatewayHostName),
    num("gatewayprofileusagemethod", &TRDPFile::GatewayProfileUsageMethod, 0),
    num("gatewayusagemethod", &TRDPFile::GatewayUsageMethod, 0),
    num("prompt for credentials", &TRDPFile::PromptForCredentials, 0),
    num("negotiate security layer", &TRDPFile::NegotiateSecurityLayer, 0),
    num("remoteapplicationmode", &TRDPFile::RemoteApplicationMode, 0),
    num("authentication level", &TRDPFile::AuthenticationLevel, 0),
    num("redirectclipboard", &TRDPFile::RedirectClipboard, 1),
    num("redirectposdevices", &TRDPFile::RedirectPosDevices, 0),
    str("description", &TRDPFile::Description),
    num("autoexpand", &TRDPFile::AutoExpand, 1),
    str("alias", &TRDPFile::Alias),
};
static_assert(fields.size() == 46);

constexpr QLatin1StringView ProgramKeys[] = {TRDPFile::WakeMacKey, TRDPFile::WakeAddressKey,
                                             TRDPFile::WakePortKey, TRDPFile::ColourTagKey};

constexpr size_t maxKeyLength = 25; // "gatewayprofileusagemethod"
// The key lookup below relies on keys of lower-case letters and blanks, none longer than that.
static_assert(std::all_of(fields.begin(), fields.end(), [](const Field& field) {
    return field.key.size() <= maxKeyLength && std::all_of(field.key.begin(), field.key.end(), [](char c) {
               return c == ' ' || (c >= 'a' && c <= 'z');
           });
}));

// The text of a file is read in the form it has on disk: Windows-1252 bytes (char) or UTF-16 units
// (char16_t). Keys, numbers and line breaks are all ASCII, so a byte stands for its own character
// wherever the reader compares; only the values of text fields and lines handed out are decoded.
char16_t unit(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}
char16_t unit(char16_t c)
{
    return c;
}

QString toQString(std::string_view bytes)
{
    return CodePage::fromWindows1252(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}
QString toQString(std::u16string_view text)
{
    return QStringView(text.data(), qsizetype(text.size())).toString();
}

// True when the text is the key, letters A to Z in the text taken as their lower case. Keys hold
// only a to z and blanks, and the text no NUL, so setting bit 5 of each character (A becomes a, a
// blank stays a blank) matches exactly; comparing without early exit saves a mispredicted branch
// per line.
template <typename Char> bool isKey(std::basic_string_view<Char> text, std::string_view key)
{
    if (text.size() != key.size())
        return false;
    unsigned difference = 0;
    for (size_t i = 0; i < key.size(); ++i)
        difference |= unsigned(unit(text[i]) | 0x20) ^ unsigned(static_cast<unsigned char>(key[i]));
    return difference == 0;
}

// The field named by the key of a line (the text before its first colon), and where that colon
// stands. Keys match in any case of A to Z, nothing else, and are not trimmed. A start-up read of
// 10,000 files looks up half a million keys, so a key is compared only with the keys of its length
// and first letter, never more than two: cheaper than hashing it.
template <typename Char> const Field* findField(std::basic_string_view<Char> line, size_t& colon)
{
    colon = line.substr(0, maxKeyLength + 1).find(Char(':'));
    if (colon == line.npos || colon == 0)
        return nullptr; // no colon, no key, or a key longer than every key
    const auto bucketOf = [](size_t length, char16_t first) { return length * 32 + (first & 31); };
    using Bucket = std::vector<const Field*>;
    static const std::vector<Bucket> buckets = [&] {
        std::vector<Bucket> result(bucketOf(maxKeyLength, 31) + 1);
        for (const Field& field : fields)
            result[bucketOf(field.key.size(), field.key.front())].push_back(&field);
        return result;
    }();
    const auto key = line.substr(0, colon);
    for (const Field* field : buckets[bucketOf(colon, unit(key.front()))]) {
        if (isKey(key, field->key))
            return field;
    }
    return nullptr;
}

template <typename Char> bool isBlank(Char c)
{
    return c == Char(' ') || c == Char('\t');
}

// A decimal signed 32-bit integer with optional sign and blanks around it.
template <typename Char> bool parseInt(std::basic_string_view<Char> text, int& value)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    const bool negative = !text.empty() && text.front() == Char('-');
    if (negative || (!text.empty() && text.front() == Char('+')))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    qint64 magnitude = 0;
    for (const Char c : text) {
        if (c < Char('0') || c > Char('9'))
            return false;
        magnitude = magnitude * 10 + (c - Char('0'));
        if (magnitude > qint64(INT_MAX) + 1)
            return false;
    }
    const qint64 result = negative ? -magnitude : magnitude;
    if (result > INT_MAX)
        return false;
    value = int(result);
    return true;
}

// CR, LF, VT, FF, U+2028, U+2029; written without branches.
bool isLineBreak(char16_t c)
{
    return (char16_t(c - u'\n') <= char16_t(u'\r' - u'\n')) | (char16_t(c & 0xFFFE) == char16_t(0x2028));
}

// The index of the break that ends the line starting at from, or the size of the text. Lines are
// short: a plain loop beats a vectorised search for the line feed followed by a check for the rest.
template <typename Char> size_t lineEnd(std::basic_string_view<Char> text, size_t from)
{
    const auto found =
        std::find_if(text.begin() + from, text.end(), [](Char c) { return isLineBreak(unit(c)); });
    return size_t(found - text.begin());
}

// Hands each line of the text to lineFound, first to last, with the number an editor shows for
// it (an editor breaks at CR LF, LF and CR only). CR LF is one break; empty lines count, and so
// does a last line without a break.
template <typename Char, typename LineFound>
void forEachLine(std::basic_string_view<Char> text, LineFound lineFound)
{
    qsizetype editorLine = 1;
    for (size_t start = 0; start < text.size();) {
        const size_t end = lineEnd(text, start);
        lineFound(text.substr(start, end - start), editorLine);
        start = end + 1;
        if (end < text.size() && (text[end] == Char('\r') || text[end] == Char('\n')))
            ++editorLine;
        if (end < text.size() && text[end] == Char('\r') && start < text.size() && text[start] == Char('\n'))
            ++start;
    }
}

bool isUtf16(QByteArrayView bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// UTF-16 text after a byte-order mark; an odd trailing byte is dropped.
QString fromUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype count = bytes.size() / 2;
    QString text(count, Qt::Uninitialized);
    if (bigEndian)
        qFromBigEndian<quint16>(bytes.data(), count, text.data());
    else
        qFromLittleEndian<quint16>(bytes.data(), count, text.data());
    return text;
}

// Hands the text that the bytes of a file hold, up to its first NUL, to use: UTF-16 after either
// byte-order mark, otherwise Windows-1252 bytes, left as they are so that the reader decodes only
// the values it keeps.
template <typename Use> void withText(QByteArrayView bytes, Use use)
{
    if (isUtf16(bytes)) {
        const QString text = fromUtf16(bytes.sliced(2), bytes.at(0) == '\xFE');
        const qsizetype nul = text.indexOf(QChar(0));
        use(std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()),
                                size_t(nul < 0 ? text.size() : nul)));
    } else {
        const qsizetype nul = bytes.indexOf('\0');
        use(std::string_view(bytes.data(), size_t(nul < 0 ? bytes.size() : nul)));
    }
}

QString displayPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Up to limit bytes of the file, in steps fitted to the size it reports: a device or a /proc
// file reports none, and a buffer of the limit for every small file costs a start-up dearly in
// page faults.
QByteArray readAtMost(QFile& file, qint64 limit)
{
    const qint64 step = std::clamp<qint64>(file.size() + 1, 4096, limit);
    QByteArray bytes;
    while (bytes.size() < limit) {
        const QByteArray more = file.read(std::min(step, limit - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}

// The start of a line for a message: a line may be megabytes long.
template <typename Char> QString shortQuote(std::basic_string_view<Char> line)
{
    constexpr size_t Shown = 80;
    return line.size() <= Shown ? toQString(line) : toQString(line.substr(0, Shown)) + QStringLiteral("...");
}

// Sets the field that the line names, if any; that field's place in the table, or nothing.
template <typename Char>
const Field* readLine(TRDPFile& file, std::basic_string_view<Char> line, qsizetype lineNumber)
{
    size_t first = 0;
    const Field* field = findField(line, first);
    if (!field)
        return nullptr;
    const size_t second = line.find(Char(':'), first + 1);
    if (second == line.npos)
        return nullptr;
    const auto value = line.substr(second + 1); // the type letter between the colons is not looked at
    if (field->text) {
        file.*field->text = toQString(value);
        return field;
    }
    if (!parseInt(value, file.*field->number)) {
        throw RDPFileError(
            QStringLiteral("\"%1\", line %2: \"%3\" is not a valid integer")
                .arg(displayPath(file.FileName), QString::number(lineNumber), shortQuote(line)));
    }
    return field;
}

// Where the key of a line that is no field ends: at its first colon, when a second one follows.
// Other lines (a blank line, a comment, a broken line) are not settings and are not kept.
template <typename Char> std::optional<size_t> otherKeyEnd(std::basic_string_view<Char> line)
{
    size_t colon = 0;
    if (findField(line, colon))
        return std::nullopt;
    colon = line.find(Char(':'));
    if (colon == line.npos || colon == 0 || line.find(Char(':'), colon + 1) == line.npos)
        return std::nullopt;
    return colon;
}

// Keeps one line per key, in the place its key first had, with the text it last had.
class OtherLineList
{
public:
    explicit OtherLineList(QStringList lines = {}) : m_lines(std::move(lines))
    {
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            m_index.insert(foldedKey(m_lines.at(i)), i);
    }
    void put(const QString& line)
    {
        const QString key = foldedKey(line);
        if (const auto found = m_index.constFind(key); found != m_index.cend()) {
            m_lines[*found] = line;
        } else {
            m_index.insert(key, m_lines.size());
            m_lines.append(line);
        }
    }
    const QStringList& lines() const { return m_lines; }

private:
    static QString foldedKey(const QString& line) { return line.left(line.indexOf(u':')).toCaseFolded(); }

    QStringList m_lines;
    QHash<QString, qsizetype> m_index;
};

QStringList otherLinesOf(const QByteArray& bytes)
{
    OtherLineList kept;
    withText(bytes, [&](auto text) {
        forEachLine(text, [&](auto line, qsizetype) {
            if (otherKeyEnd(line))
                kept.put(toQString(line));
        });
    });
    return kept.lines();
}

bool isLineBreakOrNul(QChar c)
{
    return isLineBreak(c.unicode()) || c.isNull();
}

// One line as the writer emits it. A line break or NUL inside a value would split the line, or end
// the text, when the file is read again and so change what it holds; they are written as blanks.
void appendLine(QString& text, std::string_view key, QLatin1StringView type, QStringView value)
{
    text.append(QLatin1StringView(key.data(), qsizetype(key.size()))).append(type);
    const qsizetype start = text.size();
    text.append(value);
    for (qsizetype i = start; i < text.size(); ++i) {
        if (isLineBreakOrNul(text.at(i)))
            text[i] = u' ';
    }
    text.append(u"\r\n");
}

// The system time zone's offset from UTC at a moment. Asking the zone costs more than parsing a
// whole file, so the offsets it lists from 1970 to 2037 are taken once and looked up.
int localOffset(qint64 seconds)
{
    struct Change
    {
        qint64 at;
        int offset;
    };
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    constexpr qint64 first = 0, end = 2145916800; // 1970-01-01 and 2038-01-01 UTC
    static const std::vector<Change> changes = [] {
        const QDateTime from = QDateTime::fromSecsSinceEpoch(first, Qt::UTC);
        std::vector<Change> result = {{first, zone.offsetFromUtc(from)}};
        for (const QTimeZone::OffsetData& change :
             zone.transitions(from, QDateTime::fromSecsSinceEpoch(end, Qt::UTC)))
            result.push_back({change.atUtc.toSecsSinceEpoch(), change.offsetFromUtc});
        return result;
    }();
    if (seconds < first || seconds >= end)
        return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC));
    // The last change at or before the moment; the first entry is at or before every moment here.
    const auto after =
        std::upper_bound(changes.begin(), changes.end(), seconds,
                         [](qint64 moment, const Change& change) { return moment < change.at; });
    return std::prev(after)->offset;
}

// File times as DOS stores them: local time, whole seconds rounded down to an even number.
// A local time is held as its offset from UTC: a QDateTime of Qt::LocalTime asks the C library,
// which looks at /etc/localtime on every call, and one that holds a QTimeZone takes 224 bytes of
// heap where one with an offset takes 48 (none at offset 0). A catalogue keeps two per server.
QDateTime dosTime(const QDateTime& time)
{
    qint64 seconds = time.toSecsSinceEpoch();
    seconds -= (seconds % 2 + 2) % 2;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, localOffset(seconds));
}

// Creation and last-write time from a file or file information object.
template <typename TimeOf> bool dosTimes(TimeOf timeOf, QDateTime& creationTime, QDateTime& lastWriteTime)
{
    const QDateTime modified = timeOf(QFileDevice::FileModificationTime);
    QDateTime birth = timeOf(QFileDevice::FileBirthTime);
    // Many Linux file systems (and older kernels) keep no birth time.
    if (!birth.isValid())
        birth = timeOf(QFileDevice::FileMetadataChangeTime);
    if (!birth.isValid())
        birth = modified;
    if (!birth.isValid() || !modified.isValid()) {
        creationTime = lastWriteTime = QDateTime();
        return false;
    }
    creationTime = dosTime(birth);
    lastWriteTime = dosTime(modified);
    return true;
}

// The scopes alive, oldest first.
std::vector<const ConcurrentEditScope*>& concurrentEditScopes()
{
    static std::vector<const ConcurrentEditScope*> scopes;
    return scopes;
}

const ConcurrentEditHandler& concurrentEditHandler()
{
    return ConcurrentEditScope::Current();
}

} // namespace

ConcurrentEditScope::ConcurrentEditScope(ConcurrentEditHandler handler) : m_handler(std::move(handler))
{
    concurrentEditScopes().push_back(this);
}

ConcurrentEditScope::~ConcurrentEditScope()
{
    std::erase(concurrentEditScopes(), this);
}

const ConcurrentEditHandler& ConcurrentEditScope::Current()
{
    static const ConcurrentEditHandler none;
    return concurrentEditScopes().empty() ? none : concurrentEditScopes().back()->m_handler;
}

TRDPFile::TRDPFile(const QString& fileName) : FileName(fileName)
{
    SetDefaults();
    Load();
}

void TRDPFile::SetDefaults()
{
    for (const Field& field : fields) {
        if (field.number)
            this->*field.number = field.defaultValue;
        else
            (this->*field.text).clear();
    }
}

void TRDPFile::Load()
{
    if (FileName.isEmpty())
        return; // text to be parsed, no file
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (!file.exists())
            return; // a file yet to be written
        throw RDPFileError(
            QStringLiteral("Cannot read \"%1\": %2").arg(displayPath(FileName), file.errorString()));
    }
    dosTimes([&](QFileDevice::FileTime time) { return file.fileTime(time); }, CreationTime, LastWriteTime);
    m_text = readAtMost(file, MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw RDPFileError(
            QStringLiteral("Cannot read \"%1\": %2").arg(displayPath(FileName), file.errorString()));
    if (m_text.size() > MaxFileSize) {
        m_text = QByteArray();
        throw RDPFileError(QStringLiteral("Cannot read \"%1\": the file is too large for a connection file "
                                          "(more than %2 KiB)")
                               .arg(displayPath(FileName))
                               .arg(MaxFileSize / 1024));
    }
    file.close();
    m_text.squeeze();
    m_onDisk = true;
    Parse(m_text);
}

void TRDPFile::Parse(const QByteArray& bytes)
{
    m_text = bytes;
    m_readText.reset();
    m_otherLines.reset();
    UnicodeFile = isUtf16(m_text);
    // Other clients' files may give the port only as "server port" (the Windows client's key, with
    // none in the full address); the session connects on "port", so a file without a "port" line
    // takes that one rather than 3389.
    bool hasPort = false, hasServerPort = false;
    withText(m_text, [&](auto text) {
        forEachLine(text, [&](auto line, qsizetype lineNumber) {
            if (const Field* field = readLine(*this, line, lineNumber); field && field->number) {
                hasPort |= field->number == &TRDPFile::Port;
                hasServerPort |= field->number == &TRDPFile::ServerPort;
            }
        });
    });
    if (hasServerPort && !hasPort)
        Port = ServerPort;
}

void TRDPFile::RebaseOn(const QByteArray& bytes)
{
    SetDefaults();
    Parse(bytes);
    m_onDisk = true;
}

bool TRDPFile::Save(QString* error)
{
    LastWriteTime = QDateTime::currentDateTime();
    return SaveAs(FileName, error);
}

QString TRDPFile::Serialize() const
{
    QString text;
    text.reserve(1024);
    for (const Field& field : fields) {
        if (field.text && !(this->*field.text).isEmpty())
            appendLine(text, field.key, QLatin1StringView(":s:"), this->*field.text);
        else if (field.number && (this->*field.number != -1 || field.number == &TRDPFile::AutoExpand))
            appendLine(text, field.key, QLatin1StringView(":i:"), QString::number(this->*field.number));
    }
    for (const QString& line : OtherLines())
        text.append(line).append(u"\r\n");
    return text;
}

bool TRDPFile::SaveAs(const QString& fileName, QString* error)
{
    const bool sameFile = fileName == FileName;
    FileName = fileName;
    bool merged = false;
    if (sameFile && !MergeWithDisk(merged, error))
        return false;
    const QString text = Serialize();

    // An ANSI file would turn characters outside the code page into '?', so such a file becomes
    // UTF-16 rather than lose them.
    const bool unicode = UnicodeFile || !CodePage::canEncodeWindows1252(text);
    QByteArray bytes;
    if (unicode) {
        bytes = QByteArray(2 + 2 * text.size(), Qt::Uninitialized);
        bytes[0] = '\xFF';
        bytes[1] = '\xFE';
        qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data() + 2);
    } else {
        bytes = CodePage::toWindows1252(text);
    }
    const bool written = FileOps::WriteAtomically(FileName, bytes, error);
    // A failed write leaves the old file: the next save compares with what was read from it.
    if (written)
        m_readText.reset();
    else if (!sameFile)
        m_onDisk = false;
    else if (!m_readText)
        m_readText = m_text;
    m_text = bytes;
    m_otherLines.reset(); // the text holds them now
    if (!written)
        return false;
    m_onDisk = true;
    UnicodeFile = unicode;
    if (merged && concurrentEditHandler().merged)
        concurrentEditHandler().merged(FileName);
    return true;
}

KeyedValues TRDPFile::Keyed() const
{
    KeyedValues values;
    for (const QString& line : Serialize().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(u':');
        values.append({line.left(colon), line.mid(colon + 1)});
    }
    return values;
}

KeyedValues TRDPFile::KeyedOf(const QByteArray& bytes)
{
    TRDPFile file{QString()};
    file.Parse(bytes);
    return file.Keyed();
}

bool TRDPFile::MergeWithDisk(bool& merged, QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const QString shown = displayPath(FileName);
    QFile file(FileName);
    std::optional<QByteArray> disk;
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        disk = readAtMost(file, MaxFileSize + 1);
        if (file.error() != QFileDevice::NoError)
            return fail(QStringLiteral("Cannot read \"%1\": %2").arg(shown, file.errorString()));
        if (disk->size() > MaxFileSize)
            return fail(
                QStringLiteral("\"%1\" is no longer a connection file; it was not written.").arg(shown));
    } else if (file.exists()) {
        return fail(QStringLiteral("Cannot read \"%1\": %2").arg(shown, file.errorString()));
    }
    const std::optional<QByteArray> read =
        m_onDisk ? std::optional(m_readText ? *m_readText : m_text) : std::nullopt;
    if (disk == read)
        return true; // nobody else wrote it

    const ConcurrentEditHandler& handler = concurrentEditHandler();
    if (!disk) {
        if (handler.recreate && handler.recreate(FileName))
            return true;
        return fail(
            QStringLiteral("\"%1\" was deleted elsewhere since it was read; it was not written again.")
                .arg(shown));
    }
    KeyedMergeResult result;
    bool unicodeThere = false;
    try {
        result = MergeKeyed(read ? KeyedOf(*read) : KeyedValues(), Keyed(), KeyedOf(*disk));
        unicodeThere = isUtf16(*disk);
    } catch (const RDPFileError& e) {
        return fail(
            QStringLiteral("\"%1\" was changed elsewhere and cannot be merged: %2").arg(shown, e.message()));
    }
    QList<bool> keepMine;
    if (!result.conflicts.isEmpty()) {
        const std::optional<QList<bool>> answer =
            handler.resolve ? handler.resolve(FileName, result.conflicts) : std::nullopt;
        if (!answer) {
            QStringList keys;
            for (const KeyConflict& conflict : std::as_const(result.conflicts))
                keys.append(conflict.key);
            return fail(
                QStringLiteral("\"%1\" was changed elsewhere since it was read (%2); it was not written.")
                    .arg(shown, keys.join(QStringLiteral(", "))));
        }
        keepMine = *answer;
    }

    // The merge becomes the fields: a number key it lacks was -1, which the writer leaves out.
    QString text;
    for (const KeyedValue& entry : Resolve(result, keepMine))
        text.append(entry.key).append(u':').append(entry.value).append(u"\r\n");
    QByteArray bytes(2 + 2 * text.size(), Qt::Uninitialized);
    bytes[0] = '\xFF';
    bytes[1] = '\xFE';
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data() + 2);
    const bool unicode = UnicodeFile || unicodeThere;
    SetDefaults();
    for (const Field& field : fields)
        if (field.number && field.number != &TRDPFile::AutoExpand)
            this->*field.number = -1;
    Parse(bytes);
    m_readText = *disk; // what the file holds until this merge is written
    m_onDisk = true;
    UnicodeFile = unicode;
    merged = true;
    return true;
}

QString TRDPFile::FolderPath() const
{
    return FileName.left(FileName.lastIndexOf(u'/') + 1);
}

QStringList TRDPFile::Lines() const
{
    QStringList lines;
    withText(m_text, [&](auto text) {
        forEachLine(text, [&](auto line, qsizetype) { lines.append(toQString(line)); });
    });
    return lines;
}

QString TRDPFile::RawText() const
{
    QString text;
    for (const QString& line : Lines())
        text.append(line).append(u"\r\n");
    return text;
}

QVariantList TRDPFile::FieldValues() const
{
    QVariantList values;
    values.reserve(qsizetype(fields.size()));
    for (const Field& field : fields)
        values.append(field.number ? QVariant(this->*field.number) : QVariant(this->*field.text));
    return values;
}

QStringList TRDPFile::OtherLines() const
{
    return m_otherLines ? *m_otherLines : otherLinesOf(m_text);
}

QString TRDPFile::OtherValue(QStringView key) const
{
    for (const QString& line : OtherLines()) {
        const qsizetype colon = line.indexOf(u':');
        if (QStringView(line).left(colon).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(line.indexOf(u':', colon + 1) + 1);
    }
    return {};
}

bool TRDPFile::SetOtherLine(const QString& key, QChar type, const QString& value)
{
    const auto unfit = [](QChar c) { return c == u':' || isLineBreakOrNul(c); };
    if (key.isEmpty() || IsFieldKey(key) || std::any_of(key.begin(), key.end(), unfit) || unfit(type))
        return false;
    QString line = key + u':' + type + u':' + value;
    std::replace_if(line.begin(), line.end(), isLineBreakOrNul, QChar(u' '));
    OtherLineList lines(OtherLines());
    lines.put(line);
    m_otherLines = lines.lines();
    return true;
}

bool TRDPFile::IsFieldKey(QStringView key)
{
    const std::u16string_view text(reinterpret_cast<const char16_t*>(key.utf16()), size_t(key.size()));
    return std::any_of(fields.begin(), fields.end(),
                       [&](const Field& field) { return isKey(text, field.key); });
}

bool TRDPFile::IsProgramKey(QStringView key)
{
    return std::any_of(std::begin(ProgramKeys), std::end(ProgramKeys),
                       [&](QLatin1StringView known) { return key.compare(known, Qt::CaseInsensitive) == 0; });
}

bool IntToBool(int value)
{
    return value != 0;
}

int BoolToInt(bool value)
{
    return value ? 1 : 0;
}

bool TextToBool(const QString& text)
{
    return text.compare(u"TRUE", Qt::CaseInsensitive) == 0;
}

QString BoolToText(int value)
{
    return value != 0 ? QStringLiteral("true") : QStringLiteral("false");
}

QString FileNameWithoutExt(const QString& path)
{
    // Backslashes count too, so names in Windows-form paths (imports, settings) come out right.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

bool GetFileTimes(const QString& path, QDateTime& creationTime, QDateTime& lastWriteTime)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        creationTime = lastWriteTime = QDateTime();
        return false;
    }
    return dosTimes([&](QFileDevice::FileTime time) { return info.fileTime(time); }, creationTime,
                    lastWriteTime);
}
