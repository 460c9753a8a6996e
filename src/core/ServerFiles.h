#pragma once

#include <QString>

#include <functional>

// The rules for the .rdp files that the server commands make, copy and rename: which names are
// allowed, where a file goes, and writes that never replace a file that is already there.
namespace ServerFiles {

// The file of a server name in a folder: folder, '/', the name as typed and ".rdp".
QString PathFor(const QString& folder, const QString& name);

// True for a name a server may have: one plain path element (see FileOps::IsPlainName), so its
// file can never land outside its folder.
bool IsValidName(const QString& name);

// True when something (a file, a folder, even a link to nothing) already has this path.
bool IsTaken(const QString& path);

// Makes an empty file at path; refuses, with a text naming the path, when anything is there.
bool CreateNew(const QString& path, QString* error = nullptr);

// The path of a copy of fileName: "CopyOf" and the file name in the same folder, and when taken
// "CopyOf<name> (2).rdp", "(3)", ... The first path taken() refuses.
QString FreeCopyPath(const QString& fileName, const std::function<bool(const QString&)>& taken);

// Copies the file byte for byte to target: written beside it, then moved to target without
// replacing anything there. False with a text naming the file and the reason; nothing is left
// behind then. Files larger than the largest connection file read are refused.
bool CopyWithoutReplacing(const QString& source, const QString& target, QString* error = nullptr);

} // namespace ServerFiles
