#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252, the 8-bit code page that stands for the "ANSI" text of Windows files (.rdp files,
// INI files). Our own table, so the result never depends on which codecs the Qt build carries.
namespace CodePage {

// Every byte has a character: the five bytes Windows leaves undefined (81, 8D, 8F, 90, 9D) map to
// the C1 control characters of the same number, as Windows itself does.
QString fromWindows1252(QByteArrayView bytes);
// Characters the code page cannot hold become one '?' each (a surrogate pair counts as one).
QByteArray toWindows1252(QStringView text);
// True when toWindows1252 would keep every character.
bool canEncodeWindows1252(QStringView text);

} // namespace CodePage
