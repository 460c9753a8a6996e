/*
 * Path helpers for the root folder option and server-tree captions. Resolve treats a path as
 * absolute or relative by its text alone and always ends with WithoutTrailingSeparator.
 */
#include "core/RootFolder.h"

namespace RootFolder {

QString WithoutTrailingSeparator(const QString& option)
{
    if (option.size() > 1 && (option.endsWith('\\') || option.endsWith('/')))
        return option.left(option.size() - 1);
    return option;
}

QString Resolve(const QString& option, const QString& startDir)
{
    // Windows forms keep their backslashes: "D:\RDP\" gives "D:\RDP".
    if (option.contains(':') || option.contains("\\\\"))
        return WithoutTrailingSeparator(option);
    if (option.startsWith('/'))
        return WithoutTrailingSeparator(option);
    QString relative = option;
    relative.replace('\\', '/');
    // Option "\sub" with startDir "/home/u" gives "/home/u/sub".
    while (relative.startsWith('/'))
        relative.remove(0, 1);
    QString base = startDir;
    if (!base.endsWith('/'))
        base += '/';
    return WithoutTrailingSeparator(base + relative);
}

bool IsWindowsForm(const QString& option)
{
    return !option.startsWith('/') && (option.contains(':') || option.contains("\\\\"));
}

QString StripFolderCount(const QString& caption)
{
    // A " (" inside the name itself also cuts the caption there.
    const int at = caption.indexOf(" (");
    return at < 0 ? caption : caption.left(at);
}

} // namespace RootFolder
