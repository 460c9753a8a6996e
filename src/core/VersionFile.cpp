/*
 * Turns the version file's INI text into a PublishedVersion for one product. Each version part is
 * read as strict decimal digits, so a malformed part yields -1.
 */
#include "core/VersionFile.h"

#include "core/TIniFile.h"

#include <limits>

namespace {

// The INI reader's own integers take signs and "0x"; a version part is digits and nothing else.
int versionPart(const TIniFile& ini, const QString& section, const QString& key)
{
    const QString text = ini.ReadString(section, key, QString());
    if (text.isEmpty())
        return -1;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so value never exceeds the int maximum before the next
        // multiply and stays well inside qint64; "2147483648" fails on its last digit.
        if (value > std::numeric_limits<int>::max())
            return -1;
    }
    return int(value);
}

} // namespace

PublishedVersion PublishedVersion::Read(const QByteArray& content, const QString& product)
{
    const TIniFile ini = TIniFile::FromBytes(content);
    PublishedVersion version;
    // A product with no section yields -1 for every part.
    version.Main = versionPart(ini, product, "major");
    version.Sub = versionPart(ini, product, "minor");
    version.Release = versionPart(ini, product, "release");
    version.Build = versionPart(ini, product, "build");
    version.DownloadURL = ini.ReadString(product, "downloadURL", QString());
    return version;
}

bool PublishedVersion::IsValid() const
{
    return Main >= 0 && Sub >= 0 && Release >= 0 && Build >= 0;
}

QString PublishedVersion::Text() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(Main).arg(Sub).arg(Release).arg(Build);
}
