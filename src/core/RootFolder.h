#pragma once

#include <QString>

// Path rules of the connection root folder option and of server-tree captions.
namespace RootFolder {

// The absolute root folder for the option text. Absolute when the text starts with '/', or holds
// ':' or "\\" (Windows drive and network forms, kept as they are); otherwise relative to startDir,
// with an optional leading backslash or slash and backslashes read as '/'.
QString Resolve(const QString& option, const QString& startDir);
// True for an option in a Windows form (a drive "D:\RDP" or a share "\\srv\share"): it names no
// folder of this computer.
bool IsWindowsForm(const QString& option);
// The caption up to the first " (", the folder count suffix.
QString StripFolderCount(const QString& caption);
// The option text without one trailing separator (kept for a bare root such as "/").
QString WithoutTrailingSeparator(const QString& option);

} // namespace RootFolder
