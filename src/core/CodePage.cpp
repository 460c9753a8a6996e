#include "core/CodePage.h"

#include <array>

namespace {

// The bytes 0x80..0x9F; every other byte is the Unicode code point of the same number.
constexpr std::array<char16_t, 32> high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

// The byte for a UTF-16 code unit, or -1 when the code page has none.
int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < int(high.size()); ++i) {
        if (high[i] == c)
            return 0x80 + i;
    }
    return -1;
}

} // namespace

namespace CodePage {

QString fromWindows1252(QByteArrayView bytes)
{
    // Latin-1 agrees with the code page everywhere but 0x80..0x9F, and Qt's Latin-1 decoder is
    // vectorised; most files hold none of those bytes, so look for them before patching.
    QString text = QString::fromLatin1(bytes);
    unsigned patch = 0; // not bool: the compiler vectorises only integer reductions
    for (const char byte : bytes)
        patch |= (static_cast<unsigned char>(byte) & 0xE0) == 0x80;
    if (patch != 0) {
        for (QChar& c : text) {
            if ((c.unicode() & 0xFFE0) == 0x80)
                c = QChar(high[c.unicode() - 0x80]);
        }
    }
    return text;
}

QByteArray toWindows1252(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int b = byteFor(c);
        if (b >= 0) {
            bytes.append(char(b));
            continue;
        }
        bytes.append('?');
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return bytes;
}

bool canEncodeWindows1252(QStringView text)
{
    for (const QChar c : text) {
        if (byteFor(c.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace CodePage
