/*
 * Fills in a server's caption template and derives the "/A/B" folder text for its "%FOLDER%"
 * token, by plain string work on paths with forward slashes.
 */
#include "core/CaptionTemplate.h"

namespace CaptionTemplate {

QString Resolve(const QString& text, const Values& values, Kind kind)
{
    // Most templates are plain text or one token; a text without '%' needs no pass at all.
    if (!text.contains(u'%'))
        return text;
    QString result = text;
    result.replace(QLatin1String("%ALIAS%"), values.alias);
    if (kind == Kind::Panel)
        result.replace(QLatin1String("%FOLDER%"), values.folder);
    result.replace(QLatin1String("%HOSTNAME%"), values.hostName);
    result.replace(QLatin1String("%IP%"), values.address);
    return result;
}

QString FolderBelowRoot(const QString& fileName, const QString& rootFolder)
{
    const int slash = fileName.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    const QString folder = fileName.left(slash);
    // With or without a trailing slash on the root the prefix is the same: root "/srv/rdp", file
    // "/srv/rdp/Customers/web.rdp" gives "/Customers", while "/srv/rdp/web.rdp" has folder
    // "/srv/rdp", which lacks the prefix, so it gives empty.
    const QString prefix = rootFolder.endsWith(u'/') ? rootFolder : rootFolder + u'/';
    if (!folder.startsWith(prefix))
        return QString();
    return u'/' + folder.mid(prefix.size());
}

} // namespace CaptionTemplate
