#pragma once

#include <QString>

#include <functional>

// Folder and move operations that report why they failed. Paths use '/'.
namespace FileOps {

// Creates one folder (the parent must exist); false with the system's reason.
bool CreateFolder(const QString& path, QString* error = nullptr);
// Removes an empty folder; false with the system's reason.
bool RemoveFolder(const QString& path, QString* error = nullptr);
// Moves or renames a file or folder to exactly the target path. Never replaces what is there:
// an existing target is refused with a text naming it, and so is moving a folder into itself or
// into one of its own sub-folders.
// Where the system cannot move without replacing (network shares: NFS, 9p, sshfs), a file is
// linked to its new name and then unlinked, and a folder is renamed after the target was found
// free.
bool Move(const QString& source, const QString& target, QString* error = nullptr);

// The system's move-without-replace (renameat2 with RENAME_NOREPLACE): 0, or -1 with errno set.
// Tests put in one that fails as a network share's does; an empty one brings the system's back.
using NoReplaceRename = std::function<int(const char* from, const char* to)>;
void SetNoReplaceRename(NoReplaceRename rename);

// True for a name that is one path element a user may give: no separator, not "." or "..", so it
// can never reach outside its folder, and no line break or other control character, which
// settings files and lists cannot show.
bool IsPlainName(const QString& name);

// True when the path surely names nothing: it or a folder on its way does not exist. A path that
// cannot be looked at (a folder without access, a link loop, an I/O error) is not gone.
bool IsGone(const QString& path);

// Flushes a folder's entries (a new, renamed or removed name in it) to the disk.
void SyncFolder(const QString& folder);

// Replaces the file's content atomically: written beside it with checked, unbuffered writes, then
// renamed over it, keeping its permission bits; the file and then its folder are synced to disk. On failure
// (a full disk, a size limit, a refused folder) returns false with a text naming the file and the reason; the
// old file stays whole.
bool WriteAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace FileOps
