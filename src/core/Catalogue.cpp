#include "core/Catalogue.h"

#include "core/CatalogueCache.h"
#include "core/FileOps.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <dirent.h>
#include <unistd.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cerrno>
#include <cstring>

namespace {

// The catalogue's files: *.rdp without regard to case.
bool IsServerFile(const QString& name)
{
    return name.endsWith(QLatin1StringView(".rdp"), Qt::CaseInsensitive);
}

// A folder's entries in the order its listing gives them, read at once so that the folder is
// closed before the scan goes deeper. The fingerprint covers the folder's own times and every
// entry's name and type: an equal one is the same listing. It is 0 when the listing cannot be
// trusted that far, because an entry is a link (whose target may change) or of unknown type.
struct FolderListing
{
    struct Entry
    {
        qsizetype offset; // of the entry's name, ending in a zero, in names
        unsigned char type;
    };
    QByteArray names;
    std::vector<Entry> entries;
    quint64 fingerprint = 0;

    // 0, or the error number when the folder cannot be listed.
    int Read(const QByteArray& path)
    {
        DIR* listing = ::opendir(path.constData());
        if (!listing)
            return errno;
        quint64 hash = 14695981039346656037ull; // FNV-1a
        const auto mix = [&hash](const void* data, size_t size) {
            for (const auto* byte = static_cast<const unsigned char*>(data); size-- > 0; ++byte)
                hash = (hash ^ *byte) * 1099511628211ull;
        };
        struct stat folder = {};
        bool trusted = ::fstat(::dirfd(listing), &folder) == 0;
        mix(&folder.st_ino, sizeof folder.st_ino);
        mix(&folder.st_mtim, sizeof folder.st_mtim);
        mix(&folder.st_ctim, sizeof folder.st_ctim);
        while (const dirent* entry = ::readdir(listing)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            const size_t size = std::strlen(name) + 1; // with its zero: names do not run together
            entries.push_back({names.size(), entry->d_type});
            names.append(name, qsizetype(size));
            mix(name, size);
            mix(&entry->d_type, 1);
            trusted = trusted && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN;
        }
        ::closedir(listing);
        fingerprint = trusted ? std::max<quint64>(hash, 1) : 0;
        return 0;
    }
};

bool SameTree(const CatalogueNode& a, const CatalogueNode& b)
{
    return a.name == b.name && a.element == b.element && a.children.size() == b.children.size() &&
           std::equal(a.children.begin(), a.children.end(), b.children.begin(), SameTree);
}

bool ByName(const QString& a, const QString& b)
{
    const int order = a.compare(b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

} // namespace

Catalogue::Catalogue(QObject* parent) : QObject(parent) {}

Catalogue::~Catalogue() = default;

TQVRDElement* Catalogue::FindByFile(const QString& fileName) const
{
    return m_elements.FindByFileName(fileName);
}

TQVRDElement* Catalogue::Add(const QString& fileName, QString* error)
{
    TQVRDElement* element = m_elements.Add(fileName, error);
    m_treeCurrent = false;
    if (element)
        element->OnSessionEvent = [this](TQVRDElement* e, SessionEvent event, int value) {
            emit sessionEvent(e, event, value);
        };
    return element;
}

bool Catalogue::Rename(TQVRDElement* element, const QString& newFileName, QString* error)
{
    if (!element)
        return false;
    const QString oldFileName = element->FileName;
    if (newFileName == oldFileName)
        return true;
    if (!FileOps::Move(oldFileName, newFileName, error))
        return false;
    Repath(element, newFileName);
    return true;
}

void Catalogue::Repath(TQVRDElement* element, const QString& newFileName)
{
    const QString oldFileName = std::exchange(element->FileName, newFileName);
    element->Name = FileNameWithoutExt(newFileName);
    if (element->RDPFile.IsLoaded())
        element->RDPFile->FileName = newFileName;
    m_treeCurrent = false;
    for (FavoriteEntry& favorite : m_favorites)
        if (favorite.path == oldFileName)
            favorite = {element->Name, newFileName};
}

QList<std::pair<QString, const TQVRDElement*>> Catalogue::FollowMove(const QString& source,
                                                                     const QString& target)
{
    QList<std::pair<QString, const TQVRDElement*>> moved;
    const QString below = source.endsWith(u'/') ? source : source + u'/';
    for (int i = 0; i < m_elements.Count(); ++i) {
        TQVRDElement* element = m_elements.Items(i);
        if (element->FileName != source && !element->FileName.startsWith(below))
            continue;
        const QString newFileName = target + element->FileName.mid(source.size());
        moved.append({element->FileName, element});
        Repath(element, newFileName);
    }
    return moved;
}

void Catalogue::Remove(TQVRDElement* element)
{
    for (int i = 0; i < m_elements.Count(); ++i)
        if (m_elements.Items(i) == element) {
            emit elementRemoving(element);
            m_elements.Delete(i);
            m_treeCurrent = false;
            return;
        }
}

// One .rdp file met by a scan: where its node goes, and what looking at and reading it found.
// Filled on the GUI thread, looked at and read by the workers, used on the GUI thread again.
struct Catalogue::FileJob
{
    CatalogueNode* parent = nullptr; // the file's node is parent->children[index]
    size_t index = 0;
    QString fileName;
    TQVRDElement* element = nullptr; // the element of the last scan, if any
    bool busy = false;               // its session is open or opening: its file is not read again
    // Found by the workers.
    bool statted = false;
    qint64 size = 0, modified = 0, changed = 0;
    bool read = false; // the file was read
    bool fromCache = false;
    std::unique_ptr<TRDPFile> file; // read again for an element whose file is in use
    ServerSummary summary;
    QString error;
};

namespace {

qint64 Nanoseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The folder of the files being looked at, kept open while a worker goes through its files: a
// file is looked at by its name in it, where a look by the whole path walks every folder above.
class OpenFolder
{
public:
    OpenFolder() = default;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() { Close(); }

    // The folder's handle, -1 when it cannot be opened.
    int HandleOf(QStringView folder)
    {
        if (m_handle >= 0 && folder == m_path)
            return m_handle;
        Close();
        m_path = folder.toString();
        m_handle = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return m_handle;
    }

private:
    void Close()
    {
        if (m_handle >= 0)
            ::close(m_handle);
        m_handle = -1;
    }

    QString m_path;
    int m_handle = -1;
};

void Look(Catalogue::FileJob& job, OpenFolder& folder)
{
    const qsizetype slash = job.fileName.lastIndexOf(u'/');
    const int handle = folder.HandleOf(QStringView(job.fileName).left(slash));
    struct stat info;
    job.statted = handle >= 0 && ::fstatat(handle, QFile::encodeName(job.fileName.mid(slash + 1)).constData(),
                                           &info, 0) == 0;
    if (!job.statted)
        return;
    job.size = qint64(info.st_size);
    job.modified = Nanoseconds(info.st_mtim);
    job.changed = Nanoseconds(info.st_ctim);
}

// Looks at one file and reads what needs reading; any thread. A file the cache knows with the
// same size and times is not read.
void LookAndRead(Catalogue::FileJob& job, const CatalogueCache::Entries& cache, const QString& root)
{
    if (job.element) {
        // Changed outside the program: read again. An open session keeps what it was started
        // with; the file is read at the first refresh after it ends.
        if ((job.size == job.element->FileSize && job.modified == job.element->FileModified) || job.busy)
            return;
        job.read = true;
    } else if (!cache.isEmpty() && job.statted) {
        const auto known = cache.constFind(job.fileName.mid(root.size() + 1));
        if (known != cache.cend() && known->size == job.size && known->modified == job.modified &&
            known->changed == job.changed) {
            job.summary = known->summary;
            job.fromCache = true;
            return;
        }
    }
    job.read = true;
    try {
        auto file = std::make_unique<TRDPFile>(job.fileName);
        job.summary = ServerSummary::Of(*file);
        if (job.element && job.element->RDPFile.IsLoaded())
            job.file = std::move(file);
    } catch (const RDPFileError& e) {
        job.error = e.message();
    }
}

// Looks at every job not looked at yet and runs LookAndRead over it, on two threads (or as many as there are
// cores) when there are enough of them to pay for the threads. Files are taken in blocks, in order.
void LookAndReadAll(std::vector<Catalogue::FileJob>& jobs, const CatalogueCache::Entries& cache,
                    const QString& root)
{
    constexpr size_t Block = 64;
    const size_t threads =
        jobs.size() < 4 * Block ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::atomic<size_t> next = 0;
    const auto work = [&] {
        OpenFolder folder;
        for (size_t from = next.fetch_add(Block); from < jobs.size(); from = next.fetch_add(Block))
            for (size_t i = from; i < std::min(jobs.size(), from + Block); ++i) {
                if (!jobs[i].statted)
                    Look(jobs[i], folder);
                LookAndRead(jobs[i], cache, root);
            }
    };
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

void Catalogue::SetCacheFolder(const QString& folder, int minimumServers)
{
    m_cacheFolder = folder;
    m_minimumCachedServers = minimumServers;
}

bool Catalogue::IsInTree(const TQVRDElement* element) const
{
    return element && element->ScanMark == m_scanMark;
}

bool Catalogue::Scan(const QString& rootFolder)
{
    CatalogueNode previous = std::exchange(m_tree, CatalogueNode());
    m_treeCurrent = m_treeCurrent && rootFolder == m_scannedRoot;
    m_scannedRoot = rootFolder;
    m_listedAfresh = false;
    m_linkedFolders.clear();
    m_skippedFiles.clear();
    if (++m_scanMark == 0) // an element's mark of 2^32 scans ago could otherwise count as current
        ++m_scanMark;
    std::vector<FileJob> jobs;
    jobs.reserve(size_t(m_elements.Count()));
    if (!rootFolder.isEmpty())
        ScanFolder(rootFolder, m_tree, &previous, jobs);

    // The cache is read once per root and run: later scans have the elements.
    const QString cacheFile = m_cacheFolder.isEmpty() || rootFolder.isEmpty()
                                  ? QString()
                                  : CatalogueCache::FileFor(m_cacheFolder, rootFolder);
    const bool useCache = !cacheFile.isEmpty() && qsizetype(jobs.size()) >= m_minimumCachedServers;
    CatalogueCache::Entries cache;
    if (useCache && m_cachedRoot != rootFolder)
        cache = CatalogueCache::Read(cacheFile, rootFolder);
    LookAndReadAll(jobs, cache, rootFolder);

    bool changed = false;
    bool cacheStale = useCache && m_cachedRoot != rootFolder && cache.size() != qsizetype(jobs.size());
    std::vector<FileJob*> unreadable;
    for (FileJob& job : jobs) {
        TQVRDElement* element = job.element;
        if (element && job.read) {
            changed = cacheStale = true;
            if (!job.error.isEmpty())
                emit fileSkipped(job.fileName, job.error); // shown with what was read before
            else if (job.file)
                element->RDPFile = std::move(job.file);
            else
                element->SetSummary(std::move(job.summary));
        }
        if (!element) {
            cacheStale = cacheStale || !job.fromCache;
            if (!job.error.isEmpty()) {
                // One broken file never stops the scan: it is left out and reported.
                m_skippedFiles.insert(job.fileName);
                emit fileSkipped(job.fileName, job.error);
                unreadable.push_back(&job);
                continue;
            }
            element = m_elements.Add(job.fileName, std::move(job.summary));
            element->OnSessionEvent = [this](TQVRDElement* e, SessionEvent event, int value) {
                emit sessionEvent(e, event, value);
            };
        }
        if (job.read || job.fromCache) {
            element->FileSize = job.size;
            element->FileModified = job.modified;
        }
        job.parent->children[job.index].element = element;
        job.element = element;
        element->ScanMark = m_scanMark;
    }
    // Last first: a file's node is erased before those of its folder's earlier files. Its folder
    // is listed in full again, so that the file is tried again.
    for (auto it = unreadable.rbegin(); it != unreadable.rend(); ++it) {
        CatalogueNode& parent = *(*it)->parent;
        parent.children.erase(parent.children.begin() + qsizetype((*it)->index));
        parent.listing = 0;
    }
    m_elementsByFile.clear();
    if (DropVanishedElements())
        changed = cacheStale = true;
    // A tree whose every folder kept its nodes is the last one.
    changed = changed || (m_listedAfresh && !SameTree(previous, m_tree));
    m_treeCurrent = true;

    if (useCache) {
        if (cacheStale || m_cachedRoot != rootFolder) {
            // Only files unchanged for a while: one written again within the time stamps'
            // resolution after it was looked at would otherwise keep a summary it no longer has.
            const qint64 settled = (QDateTime::currentSecsSinceEpoch() - 2) * qint64(1000000000);
            CatalogueCache::Entries entries;
            entries.reserve(qsizetype(jobs.size()));
            for (const FileJob& job : jobs) {
                const TQVRDElement* element = job.error.isEmpty() ? job.element : nullptr;
                if (!element || !job.statted || element->RDPFile.IsLoaded() || job.modified >= settled)
                    continue;
                entries.insert(job.fileName.mid(rootFolder.size() + 1),
                               {job.size, job.modified, job.changed, element->Summary()});
            }
            if (cacheStale || entries.size() != cache.size())
                CatalogueCache::Write(cacheFile, rootFolder, entries);
        }
        m_cachedRoot = rootFolder;
    }
    return changed;
}

std::optional<QList<TQVRDElement*>> Catalogue::RereadChanged(const QStringList& paths)
{
    // Beyond a few files a scan is as quick, and a lookup by path here is a walk of the list.
    constexpr qsizetype Most = 64;
    if (paths.size() > Most || m_scannedRoot.isEmpty())
        return std::nullopt;
    // A folder the last scan's tree has: its own times change with every file written into it.
    const auto inTree = [this](const QString& path) {
        if (path == m_scannedRoot)
            return true;
        if (!path.startsWith(m_scannedRoot + u'/'))
            return false;
        const CatalogueNode* node = &m_tree;
        for (const QString& name : path.mid(m_scannedRoot.size() + 1).split(u'/')) {
            const auto child = std::ranges::find_if(
                node->children, [&](const CatalogueNode& c) { return c.isFolder() && c.name == name; });
            if (child == node->children.end())
                return false;
            node = &*child;
        }
        return QFileInfo(path).isDir();
    };
    std::vector<FileJob> jobs;
    for (const QString& path : paths) {
        TQVRDElement* element = FindByFile(path);
        struct stat info;
        if (element && IsInTree(element) && ::stat(QFile::encodeName(path).constData(), &info) == 0 &&
            S_ISREG(info.st_mode)) {
            FileJob& job = jobs.emplace_back();
            job.fileName = path;
            job.element = element;
            job.busy = element->Connected || element->Connecting;
            job.statted = true;
            job.size = qint64(info.st_size);
            job.modified = Nanoseconds(info.st_mtim);
            job.changed = Nanoseconds(info.st_ctim);
        } else if (!inTree(path)) {
            return std::nullopt;
        }
    }
    QList<TQVRDElement*> reread;
    for (FileJob& job : jobs) {
        LookAndRead(job, {}, m_scannedRoot);
        if (!job.read)
            continue;
        if (!job.error.isEmpty()) {
            emit fileSkipped(job.fileName, job.error); // shown with what was read before
            continue;
        }
        if (job.file)
            job.element->RDPFile = std::move(job.file);
        else
            job.element->SetSummary(std::move(job.summary));
        job.element->FileSize = job.size;
        job.element->FileModified = job.modified;
        reread.append(job.element);
    }
    return reread;
}

TQVRDElement* Catalogue::ElementOfFile(const QString& fileName)
{
    // Looking each file up by a linear search made a refresh quadratic in the number of servers.
    if (m_elementsByFile.isEmpty() && m_elements.Count() > 0) {
        m_elementsByFile.reserve(m_elements.Count());
        for (int i = m_elements.Count() - 1; i >= 0; --i) // the first of a path wins, as in the list
            m_elementsByFile.insert(m_elements.Items(i)->FileName, m_elements.Items(i));
    }
    return m_elementsByFile.value(fileName);
}

void Catalogue::ScanFolder(const QString& path, CatalogueNode& parent, const CatalogueNode* previous,
                           std::vector<FileJob>& jobs)
{
    const QString prefix = path.endsWith(u'/') ? path : path + u'/';
    FolderListing listing;
    if (const int error = listing.Read(QFile::encodeName(path)); error != 0) {
        // A folder that cannot be listed shows empty; say why, as for a file that cannot be read.
        emit fileSkipped(
            path, QStringLiteral("Cannot read the folder \"%1\": %2")
                      .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))));
        return;
    }
    parent.listing = listing.fingerprint;
    if (m_treeCurrent && previous && listing.fingerprint != 0 && listing.fingerprint == previous->listing) {
        KeepFolder(prefix, parent, *previous, jobs);
        return;
    }
    m_listedAfresh = true;

    // Hidden entries count; of the rest only folders and regular files (a pipe or device named
    // *.rdp would block or fail the reading). The listing's entry types spare a look at each
    // entry; a link, or a file system that gives no type, is looked at.
    QStringList folders;
    QStringList files;
    QHash<QString, QString> links; // linked folders and their real paths
    for (const FolderListing::Entry& entry : listing.entries) {
        const QString name = QFile::decodeName(listing.names.constData() + entry.offset);
        if (entry.type == DT_DIR) {
            folders.append(name);
        } else if (entry.type == DT_REG) {
            if (IsServerFile(name))
                files.append(name);
        } else if (entry.type == DT_LNK || entry.type == DT_UNKNOWN) {
            const QFileInfo info(prefix + name);
            if (info.isDir()) {
                folders.append(name);
                if (info.isSymLink())
                    links.insert(name, info.canonicalFilePath());
            } else if (info.isFile() && IsServerFile(name)) {
                files.append(name);
            }
        }
    }
    // A directory listing has no useful order here: each group is sorted by name.
    std::sort(folders.begin(), folders.end(), ByName);
    std::sort(files.begin(), files.end(), ByName);

    parent.children.reserve(folders.size() + files.size());
    const QString here = links.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
    size_t before = 0; // the last scan's folders come in the same order
    for (const QString& name : std::as_const(folders)) {
        parent.children.push_back(CatalogueNode{name, nullptr, {}});
        // A linked folder is shown, but entered only once per scan and never when it leads back
        // up (to this folder or one above it, "/" included): the scan of any tree ends.
        if (const auto link = links.constFind(name); link != links.cend()) {
            const QString& target = *link;
            const QString targetPrefix = target.endsWith('/') ? target : target + '/';
            if (target.isEmpty() || target == here || here.startsWith(targetPrefix) ||
                m_linkedFolders.contains(target))
                continue;
            m_linkedFolders.insert(target);
        }
        const CatalogueNode* earlier = nullptr;
        if (previous) {
            const std::vector<CatalogueNode>& old = previous->children;
            while (before < old.size() && old[before].isFolder() && ByName(old[before].name, name))
                ++before;
            if (before < old.size() && old[before].isFolder() && old[before].name == name)
                earlier = &old[before++];
        }
        ScanFolder(prefix + name, parent.children.back(), earlier, jobs);
    }
    // The files' nodes get their elements once every file has been read.
    for (const QString& name : std::as_const(files)) {
        const QString fileName = prefix + name;
        TQVRDElement* element = ElementOfFile(fileName);
        FileJob& job = jobs.emplace_back();
        job.parent = &parent;
        job.index = parent.children.size();
        job.fileName = fileName;
        job.element = element;
        job.busy = element && (element->Connected || element->Connecting);
        parent.children.push_back(CatalogueNode{FileNameWithoutExt(name), nullptr, {}});
    }
}

// A folder listed as the last scan listed it: its servers keep their nodes and are only looked at
// again; its folders are scanned as usual.
void Catalogue::KeepFolder(const QString& prefix, CatalogueNode& parent, const CatalogueNode& previous,
                           std::vector<FileJob>& jobs)
{
    parent.children.reserve(previous.children.size());
    for (const CatalogueNode& old : previous.children) {
        if (old.isFolder()) {
            parent.children.push_back(CatalogueNode{old.name, nullptr, {}});
            ScanFolder(prefix + old.name, parent.children.back(), &old, jobs);
            continue;
        }
        TQVRDElement* element = old.element;
        FileJob& job = jobs.emplace_back();
        job.parent = &parent;
        job.index = parent.children.size();
        job.fileName = element->FileName;
        job.element = element;
        job.busy = element->Connected || element->Connecting;
        parent.children.push_back(old); // the last tree stays whole for the comparison
    }
}

bool Catalogue::DropVanishedElements()
{
    bool dropped = false;
    for (int i = m_elements.Count() - 1; i >= 0; --i) {
        TQVRDElement* element = m_elements.Items(i);
        if (element->ScanMark == m_scanMark || element->Connected || element->Connecting)
            continue;
        // A file outside the current root folder that still exists keeps its element, and so does
        // one in a folder that could not be read this time; a path that now names a folder does not.
        if (!FileOps::IsGone(element->FileName) && !QFileInfo(element->FileName).isDir())
            continue;
        emit elementRemoving(element);
        m_elements.Delete(i);
        dropped = true;
    }
    return dropped;
}

QList<TQVRDElement*> Catalogue::MRURanking(int maxCount) const
{
    QList<TQVRDElement*> counted;
    for (int i = 0; i < m_elements.Count(); ++i)
        if (m_elements.Items(i)->ConnectCount > 0)
            counted.append(m_elements.Items(i));
    // Highest counts first; of equal counts the one later in the list first.
    std::ranges::reverse(counted);
    std::ranges::stable_sort(counted, std::greater<>(),
                             [](const TQVRDElement* e) { return e->ConnectCount; });
    if (counted.size() > std::max(1, maxCount))
        counted.resize(std::max(1, maxCount));
    return counted;
}

void Catalogue::SetFavorites(const QList<FavoriteEntry>& favorites)
{
    m_favorites = favorites;
}

bool Catalogue::IsFavorite(const TQVRDElement* element) const
{
    return element && std::ranges::any_of(m_favorites, [element](const FavoriteEntry& f) {
               return f.path == element->FileName;
           });
}

QList<FavoriteEntry> Catalogue::FavoritesToStore() const
{
    QList<FavoriteEntry> stored;
    QSet<QString> keys; // as the settings file compares them: without regard to case
    const auto add = [&](const QString& name, const QString& path) {
        QString key = name;
        for (int n = 2; keys.contains(key.toCaseFolded()); ++n)
            key = QStringLiteral("%1 (%2)").arg(name).arg(n);
        keys.insert(key.toCaseFolded());
        stored.append({key, path});
    };
    for (const FavoriteEntry& favorite : m_favorites) {
        if (const TQVRDElement* element = FindByFile(favorite.path))
            add(element->Name, favorite.path);
        else if (m_skippedFiles.contains(favorite.path)) // there, but unreadable this run: kept
            add(FileNameWithoutExt(favorite.path), favorite.path);
    }
    return stored;
}

void Catalogue::ClearFavoritesAndMRU()
{
    m_elements.ResetConnectCounts();
    m_favorites.clear();
}
