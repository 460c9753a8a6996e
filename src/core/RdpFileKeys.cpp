#include "core/RdpFileKeys.h"

#include "model/TRDPFile.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

namespace {

// The keys FreeRDP 2.11 turns into settings, less those the program decides alone (see the header)
// and those it would always overrule (the server and its port, the session and desktop size). The
// program writes "negotiate security layer:i:0" into every file it makes and always negotiates.
constexpr std::string_view EngineKeys[] = {
    "allow desktop composition",
    "allow font smoothing",
    "alternate shell",
    "audiocapturemode",
    "audiomode",
    "autoreconnect max retries",
    "autoreconnection enabled",
    "bandwidthautodetect",
    "bitmapcachepersistenable",
    "compression",
    "connect to console",
    "connection type",
    "desktopheight",
    "desktopwidth",
    "disable full window drag",
    "disable menu anims",
    "disable themes",
    "disable wallpaper",
    "enablecredsspsupport",
    "gatewayaccesstoken",
    "gatewayhostname",
    "gatewayusagemethod",
    "keyboardhook",
    "loadbalanceinfo",
    "networkautodetect",
    "pcb",
    "prompt for credentials",
    "promptcredentialonce",
    "redirectclipboard",
    "redirectprinters",
    "redirectsmartcards",
    "screen mode id",
    "session bpp",
    "shell working directory",
    "smart sizing",
};

// As FreeRDP compares keys: ASCII letters in any case, nothing else folded.
bool sameKey(QStringView key, std::string_view known)
{
    if (size_t(key.size()) != known.size())
        return false;
    for (size_t i = 0; i < known.size(); ++i) {
        char16_t c = key[qsizetype(i)].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != char16_t(static_cast<unsigned char>(known[i])))
            return false;
    }
    return true;
}

bool isEngineKey(QStringView key)
{
    return std::any_of(std::begin(EngineKeys), std::end(EngineKeys),
                       [&](std::string_view known) { return sameKey(key, known); });
}

// The key of a settings line, and its type letter; nothing for other lines.
struct Setting
{
    QStringView key;
    QStringView type;
};
std::optional<Setting> settingOf(const QString& line)
{
    const qsizetype first = line.indexOf(u':');
    const qsizetype second = first > 0 ? line.indexOf(u':', first + 1) : -1;
    if (second < 0)
        return std::nullopt;
    return Setting{QStringView(line).left(first), QStringView(line).sliced(first + 1, second - first - 1)};
}

} // namespace

namespace RdpFileKeys {

Handler HandlerOf(QStringView key)
{
    if (TRDPFile::IsFieldKey(key) || TRDPFile::IsProgramKey(key) || sameKey(key, "drivestoredirect") ||
        sameKey(key, "use multimon") || sameKey(key, "selectedmonitors"))
        return Handler::Program;
    if (isEngineKey(key))
        return Handler::Engine;
    return Handler::None;
}

QStringList EngineLines(const QStringList& lines)
{
    QStringList result;
    for (const QString& line : lines) {
        const auto setting = settingOf(line);
        if (!setting || (setting->type != u"i" && setting->type != u"s"))
            continue;
        if (isEngineKey(setting->key))
            result.append(line);
    }
    return result;
}

QStringList UnappliedKeys(const QStringList& lines)
{
    QStringList keys;
    for (const QString& line : lines) {
        const auto setting = settingOf(line);
        if (!setting || HandlerOf(setting->key) != Handler::None)
            continue;
        const QString key = setting->key.toString();
        if (!keys.contains(key, Qt::CaseInsensitive))
            keys.append(key);
    }
    return keys;
}

} // namespace RdpFileKeys
