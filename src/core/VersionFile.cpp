#include "core/VersionFile.h"

#include "core/TIniFile.h"

PublishedVersion PublishedVersion::Read(const QByteArray& content, const QString& product)
{
    const TIniFile ini = TIniFile::FromBytes(content);
    PublishedVersion version;
    version.Main = ini.ReadInteger(product, "major", -1);
    version.Sub = ini.ReadInteger(product, "minor", -1);
    version.Release = ini.ReadInteger(product, "release", -1);
    version.Build = ini.ReadInteger(product, "build", -1);
    version.DownloadURL = ini.ReadString(product, "downloadURL", QString());
    return version;
}

QString PublishedVersion::Text() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(Main).arg(Sub).arg(Release).arg(Build);
}
