#pragma once

#include <QString>

// Folder and move operations that report why they failed. Paths use '/'.
namespace FileOps {

// Creates one folder (the parent must exist); false with the system's reason.
bool CreateFolder(const QString& path, QString* error = nullptr);
// Removes an empty folder; false with the system's reason.
bool RemoveFolder(const QString& path, QString* error = nullptr);
// Moves or renames a file or folder to exactly the target path. Never replaces what is there:
// an existing target is refused with a text naming it, and so is moving a folder into itself or
// into one of its own sub-folders.
bool Move(const QString& source, const QString& target, QString* error = nullptr);

} // namespace FileOps
