#include "core/Catalogue.h"

#include "core/FileOps.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>

namespace {

// A file mask as the directory listing applies it, without regard to case. The usual "*.rdp" is
// a plain suffix test: a wildcard expression per file was a good part of a refresh.
class NameMask
{
public:
    explicit NameMask(const QString& mask)
        : m_suffix(mask.mid(1)), m_isSuffix(mask.startsWith('*') && !m_suffix.contains('*') &&
                                            !m_suffix.contains('?') && !m_suffix.contains('[')),
          m_wildcard(m_isSuffix ? QRegularExpression()
                                : QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive))
    {}
    bool operator()(const QString& name) const
    {
        return m_isSuffix ? name.endsWith(m_suffix, Qt::CaseInsensitive) : m_wildcard.match(name).hasMatch();
    }

private:
    QString m_suffix;
    bool m_isSuffix;
    QRegularExpression m_wildcard;
};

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
    element->FileName = newFileName;
    element->Name = FileNameWithoutExt(newFileName);
    element->RDPFile->FileName = newFileName;
    for (FavoriteEntry& favorite : m_favorites)
        if (favorite.path == oldFileName)
            favorite = {element->Name, newFileName};
    return true;
}

void Catalogue::Remove(TQVRDElement* element)
{
    for (int i = 0; i < m_elements.Count(); ++i)
        if (m_elements.Items(i) == element) {
            emit elementRemoving(element);
            m_elements.Delete(i);
            return;
        }
}

void Catalogue::Scan(const QString& rootFolder)
{
    m_tree = CatalogueNode();
    m_linkedFolders.clear();
    m_seenFiles.clear();
    m_seenFiles.reserve(m_elements.Count());
    m_skippedFiles.clear();
    // Looking each file up by a linear search made a refresh quadratic in the number of servers.
    m_elementsByFile.clear();
    m_elementsByFile.reserve(m_elements.Count());
    for (int i = m_elements.Count() - 1; i >= 0; --i) // the first element of a path wins, as in the list
        m_elementsByFile.insert(m_elements.Items(i)->FileName, m_elements.Items(i));
    if (!rootFolder.isEmpty())
        ScanFolder(rootFolder, m_tree, QStringLiteral("*.rdp"));
    m_elementsByFile.clear();
    DropVanishedElements();
}

void Catalogue::ScanFolder(const QString& path, CatalogueNode& parent, const QString& mask)
{
    const QDir dir(path);
    // One listing per folder. Hidden entries count; of the rest only folders and regular files
    // (a pipe or device named *.rdp would block or fail the reading).
    const NameMask matches(mask.isEmpty() ? QStringLiteral("*") : mask);
    QStringList folders;
    QStringList files;
    QHash<QString, QString> links; // linked folders and their real paths
    const QString here = QFileInfo(dir.path()).canonicalFilePath();
    QDirIterator entries(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if (entry.isDir()) {
            folders.append(entry.fileName());
            if (entry.isSymLink())
                links.insert(entry.fileName(), entry.canonicalFilePath());
        } else if (entry.isFile() && matches(entry.fileName())) {
            files.append(entry.fileName());
        }
    }
    // A directory listing has no useful order here: each group is sorted by name.
    std::sort(folders.begin(), folders.end(), ByName);
    std::sort(files.begin(), files.end(), ByName);

    parent.children.reserve(folders.size() + files.size());
    for (const QString& name : std::as_const(folders)) {
        parent.children.push_back(CatalogueNode{name, nullptr, {}});
        // A linked folder is shown, but entered only once per scan and never when it leads back
        // up (to this folder or one above it, "/" included): the scan of any tree ends.
        if (const auto link = links.constFind(name); link != links.cend()) {
            const QString& target = *link;
            const QString prefix = target.endsWith('/') ? target : target + '/';
            if (target.isEmpty() || target == here || here.startsWith(prefix) ||
                m_linkedFolders.contains(target))
                continue;
            m_linkedFolders.insert(target);
        }
        ScanFolder(dir.filePath(name), parent.children.back(), mask);
    }
    for (const QString& name : std::as_const(files)) {
        const QString fileName = dir.filePath(name);
        TQVRDElement* element = m_elementsByFile.value(fileName);
        bool read = !element;
        // Straight from the system: QFileInfo's times are local times, slow to make for every file.
        struct stat info = {};
        ::stat(QFile::encodeName(fileName).constData(), &info);
        const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        if (element && (qint64(info.st_size) != element->FileSize || modified != element->FileModified) &&
            !element->Connected && !element->Connecting) {
            // Changed outside the program: read again. An open session keeps what it was started
            // with; the file is read at the first refresh after it ends.
            QString error;
            if (!element->Reload(&error))
                emit fileSkipped(fileName, error); // shown with what was read before
            read = true;
        }
        if (!element) {
            QString error;
            element = Add(fileName, &error);
            if (!element) {
                // One broken file never stops the scan: it is left out and reported.
                m_skippedFiles.insert(fileName);
                emit fileSkipped(fileName, error);
                continue;
            }
        }
        if (read) {
            element->FileSize = qint64(info.st_size);
            element->FileModified = modified;
        }
        m_seenFiles.insert(fileName);
        parent.children.push_back(CatalogueNode{FileNameWithoutExt(name), element, {}});
    }
}

void Catalogue::DropVanishedElements()
{
    for (int i = m_elements.Count() - 1; i >= 0; --i) {
        TQVRDElement* element = m_elements.Items(i);
        if (m_seenFiles.contains(element->FileName) || element->Connected || element->Connecting)
            continue;
        // A file outside the current root folder that still exists keeps its element, and so does
        // one in a folder that could not be read this time.
        if (!FileOps::IsGone(element->FileName))
            continue;
        emit elementRemoving(element);
        m_elements.Delete(i);
    }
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
