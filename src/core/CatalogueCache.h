#pragma once

#include "model/ServerSummary.h"

#include <QHash>
#include <QString>

// The catalogue's cache of one root folder: per .rdp file its size, modification and change time
// (ns since 1970) and the summary the tree, captions and overview show, so that a start over an
// unchanged catalogue looks at each file instead of reading it. An entry counts only when all
// three times and the size still match; a cache file that is missing, damaged, of another version
// or of another root reads as empty, and is written again whole (atomically) after a scan that
// read files.
namespace CatalogueCache {

struct Entry
{
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;
    ServerSummary summary;
};
using Entries = QHash<QString, Entry>; // by path below the root folder

// The cache file of a root folder inside the cache folder.
QString FileFor(const QString& cacheFolder, const QString& rootFolder);
Entries Read(const QString& cacheFile, const QString& rootFolder);
bool Write(const QString& cacheFile, const QString& rootFolder, const Entries& entries);

} // namespace CatalogueCache
