#include "model/TRDPFile.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>
#include <vector>

namespace {

// One key of the file: exactly one of the two member pointers is set.
struct Field
{
    std::u16string_view key;
    int TRDPFile::*number;
    QString TRDPFile::*text;
    int defaultValue;
};

constexpr Field num(std::u16string_view key, int TRDPFile::*member, int defaultValue)
{
    return {key, member, nullptr, defaultValue};
}
constexpr Field str(std::u16string_view key, QString TRDPFile::*member)
{
    return {key, nullptr, member, 0};
}

// The keys in the order the writer emits them, with the values of a new file.
const std::array fields = {
    str(u"alternate shell", &TRDPFile::AlternateShell),
    num(u"audiomode", &TRDPFile::AudioMode, 0),
    num(u"auto connect", &TRDPFile::AutoConnect, 0),
    num(u"autoreconnection enabled", &TRDPFile::AutoReconnectionEnabled, 1),
    num(u"bitmapcachepersistenable", &TRDPFile::BitmapCachePersistEnable, 1),
    num(u"compression", &TRDPFile::Compression, 1),
    num(u"connect to console", &TRDPFile::ConnectToConsole, 0),
    num(u"desktopheight", &TRDPFile::DesktopHeight, 0),
    num(u"desktopwidth", &TRDPFile::DesktopWidth, 0),
    num(u"disable cursor setting", &TRDPFile::DisableCursorSetting, 0),
    num(u"disable full window drag", &TRDPFile::DisableFullWindowDrag, 1),
    num(u"disable menu anims", &TRDPFile::DisableMenuAnims, 1),
    num(u"disable themes", &TRDPFile::DisableThemes, 0),
    num(u"disable wallpaper", &TRDPFile::DisableWallpaper, 1),
    num(u"displayconnectionbar", &TRDPFile::DisplayConnectionBar, 1),
    str(u"domain", &TRDPFile::Domain),
    str(u"full address", &TRDPFile::FullAddress),
    num(u"keyboardhook", &TRDPFile::KeyboardHook, 2),
    num(u"maximizeshell", &TRDPFile::MaximizeShell, 0),
    num(u"port", &TRDPFile::Port, 3389),
    num(u"redirectcomports", &TRDPFile::RedirectComPorts, 0),
    num(u"redirectdrives", &TRDPFile::RedirectDrives, 1),
    num(u"redirectprinters", &TRDPFile::RedirectPrinters, 0),
    num(u"redirectsmartcards", &TRDPFile::RedirectSmartCards, 0),
    num(u"screen mode id", &TRDPFile::ScreenModeId, 0),
    num(u"server port", &TRDPFile::ServerPort, 3389),
    num(u"session bpp", &TRDPFile::SessionBpp, 16),
    str(u"shell working directory", &TRDPFile::ShellWorkingDirectory),
    num(u"smart sizing", &TRDPFile::SmartSizing, 0),
    str(u"username", &TRDPFile::UserName),
    str(u"winposstr", &TRDPFile::WinPosStr),
    num(u"allow desktop composition", &TRDPFile::AllowDesktopComposition, 0),
    num(u"allow font smoothing", &TRDPFile::AllowFontSmoothing, 0),
    num(u"gatewaycredentialssource", &TRDPFile::GatewayCredentialsSource, 0),
    str(u"gatewayhostname", &TRDPFile::GatewayHostName),
    num(u"gatewayprofileusagemethod", &TRDPFile::GatewayProfileUsageMethod, 0),
    num(u"gatewayusagemethod", &TRDPFile::GatewayUsageMethod, 0),
    num(u"prompt for credentials", &TRDPFile::PromptForCredentials, 0),
    num(u"negotiate security layer", &TRDPFile::NegotiateSecurityLayer, 0),
    num(u"remoteapplicationmode", &TRDPFile::RemoteApplicationMode, 0),
    num(u"authentication level", &TRDPFile::AuthenticationLevel, 0),
    num(u"redirectclipboard", &TRDPFile::RedirectClipboard, 1),
    num(u"redirectposdevices", &TRDPFile::RedirectPosDevices, 0),
    str(u"description", &TRDPFile::Description),
    num(u"autoexpand", &TRDPFile::AutoExpand, 1),
    str(u"alias", &TRDPFile::Alias),
};
static_assert(fields.size() == 46);

constexpr size_t maxKeyLength = 25; // "gatewayprofileusagemethod"

// The field named by the key of a line (the text before its first colon), and where that colon
// stands. Keys match in any case of A to Z, nothing else, and are not trimmed. A start-up read of
// 10,000 files looks up half a million keys, so the key is lower-cased while looking for the colon
// and compared only with the keys of its length: cheaper than hashing it.
const Field* findField(QStringView line, qsizetype& colon)
{
    using Bucket = std::vector<const Field*>;
    static const std::array<Bucket, maxKeyLength + 1> byLength = [] {
        std::array<Bucket, maxKeyLength + 1> buckets;
        for (const Field& field : fields)
            buckets.at(field.key.size()).push_back(&field);
        return buckets;
    }();
    std::array<char16_t, maxKeyLength> buffer;
    size_t length = 0;
    for (const QChar c : line) {
        if (c == u':') {
            colon = qsizetype(length);
            const std::u16string_view key(buffer.data(), length);
            for (const Field* field : byLength[length]) {
                if (field->key == key)
                    return field;
            }
            return nullptr;
        }
        if (length == maxKeyLength)
            return nullptr; // longer than every key
        const char16_t u = c.unicode();
        buffer[length++] = (u >= u'A' && u <= u'Z') ? char16_t(u + (u'a' - u'A')) : u;
    }
    return nullptr;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A decimal signed 32-bit integer with optional sign and blanks around it.
bool parseInt(QStringView text, int& value)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    if (text.isEmpty())
        return false;
    qint64 magnitude = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        if (magnitude > qint64(INT_MAX) + 1)
            return false;
    }
    const qint64 result = negative ? -magnitude : magnitude;
    if (result > INT_MAX)
        return false;
    value = int(result);
    return true;
}

// CR, LF, VT, FF, U+2028, U+2029; written without branches so that loops over it vectorise.
bool isLineBreak(char16_t c)
{
    return (char16_t(c - u'\n') <= char16_t(u'\r' - u'\n')) | (char16_t(c & 0xFFFE) == char16_t(0x2028));
}

// The index of the break that ends the line starting at from, or the size of the text.
qsizetype lineEnd(QStringView text, qsizetype from)
{
    // The usual line is short and ends in LF or CR LF: Qt's vectorised search finds the LF, and a loop
    // without early exit (vectorised by the compiler) makes sure no other break comes first. Anything
    // else takes the plain loop. The window keeps files without LF linear.
    const QStringView window = text.sliced(from, std::min<qsizetype>(text.size() - from, 256));
    qsizetype end = window.indexOf(u'\n');
    if (end > 0 && window[end - 1] == u'\r')
        --end;
    if (end >= 0) {
        unsigned otherBreak = 0; // not bool: the compiler vectorises only integer reductions
        for (const QChar c : window.first(end))
            otherBreak |= unsigned(isLineBreak(c.unicode()));
        if (otherBreak == 0)
            return from + end;
    }
    const auto found =
        std::find_if(text.begin() + from, text.end(), [](QChar c) { return isLineBreak(c.unicode()); });
    return found - text.begin();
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

QString fileLine(QStringView key, QStringView type, QStringView value)
{
    QString line;
    line.reserve(key.size() + type.size() + value.size());
    line.append(key).append(type).append(value);
    return line;
}

QString displayPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// File times as DOS stores them: local time, whole seconds rounded down to an even number.
// The times are built in the system time zone rather than as Qt::LocalTime: the C library's local
// time conversion looks at /etc/localtime on every call, a large share of the cost of reading a
// catalogue of thousands of files.
QDateTime dosTime(const QDateTime& time)
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    qint64 seconds = time.toSecsSinceEpoch();
    seconds -= (seconds % 2 + 2) % 2;
    return zone.isValid() ? QDateTime::fromSecsSinceEpoch(seconds, zone)
                          : QDateTime::fromSecsSinceEpoch(seconds);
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

} // namespace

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
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (!file.exists())
            return; // a file yet to be written
        throw RDPFileError(
            QStringLiteral("Cannot read \"%1\": %2").arg(displayPath(FileName), file.errorString()));
    }
    dosTimes([&](QFileDevice::FileTime time) { return file.fileTime(time); }, CreationTime, LastWriteTime);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw RDPFileError(
            QStringLiteral("Cannot read \"%1\": %2").arg(displayPath(FileName), file.errorString()));
    file.close();

    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        UnicodeFile = true;
        text = fromUtf16(QByteArrayView(bytes).sliced(2), bytes.at(0) == '\xFE');
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
    } else {
        UnicodeFile = false;
        const qsizetype nul = bytes.indexOf('\0');
        text = CodePage::fromWindows1252(QByteArrayView(bytes).first(nul < 0 ? bytes.size() : nul));
    }

    SetDefaults();
    Lines.clear();
    const QStringView all(text);
    Lines.reserve(std::count(all.begin(), all.end(), u'\n') + 1);
    for (qsizetype start = 0; start < all.size();) {
        const qsizetype end = lineEnd(all, start);
        const QStringView line = all.sliced(start, end - start);
        Lines.append(line.toString());
        ReadLine(line, Lines.size());
        start = end + 1;
        if (end < all.size() && all[end] == u'\r' && start < all.size() && all[start] == u'\n')
            ++start; // CR LF is one break
    }
}

void TRDPFile::ReadLine(QStringView line, qsizetype lineNumber)
{
    qsizetype first = 0;
    const Field* field = findField(line, first);
    if (!field)
        return;
    const auto second = std::find(line.begin() + first + 1, line.end(), u':');
    if (second == line.end())
        return;
    const QStringView value(second + 1, line.end()); // the type letter between the colons is not looked at
    if (field->text) {
        this->*field->text = value.toString();
        return;
    }
    if (!parseInt(value, this->*field->number)) {
        throw RDPFileError(QStringLiteral("\"%1\", line %2: \"%3\" is not a valid integer")
                               .arg(displayPath(FileName), QString::number(lineNumber), line.toString()));
    }
}

bool TRDPFile::Save(QString* error)
{
    LastWriteTime = QDateTime::currentDateTime();
    return SaveAs(FileName, error);
}

bool TRDPFile::SaveAs(const QString& fileName, QString* error)
{
    FileName = fileName;
    Lines.clear();
    for (const Field& field : fields) {
        if (field.text && !(this->*field.text).isEmpty())
            Lines.append(fileLine(field.key, u":s:", this->*field.text));
        else if (field.number && (this->*field.number != -1 || field.number == &TRDPFile::AutoExpand))
            Lines.append(fileLine(field.key, u":i:", QString::number(this->*field.number)));
    }

    const QString text = RawText();
    // An ANSI file would turn characters outside the code page into '?', so such a file becomes
    // UTF-16 rather than lose them.
    const bool unicode = UnicodeFile || !CodePage::canEncodeWindows1252(text);
    QByteArray bytes;
    if (unicode) {
        bytes.resize(2 + 2 * text.size());
        bytes[0] = '\xFF';
        bytes[1] = '\xFE';
        qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data() + 2);
    } else {
        bytes = CodePage::toWindows1252(text);
    }

    // Written beside the old file and renamed over it, so a failed write leaves the old file whole.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": %2").arg(displayPath(FileName), file.errorString());
        return false;
    }
    UnicodeFile = unicode;
    return true;
}

QString TRDPFile::FolderPath() const
{
    return FileName.left(FileName.lastIndexOf(u'/') + 1);
}

QString TRDPFile::RawText() const
{
    QString text;
    qsizetype size = 0;
    for (const QString& line : Lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : Lines) {
        text += line;
        text += u"\r\n";
    }
    return text;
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
