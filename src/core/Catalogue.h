#pragma once

#include "core/SessionEvent.h"
#include "model/TQVRDElementList.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class TQVRDElement;

// One node of the catalogue's folder tree: a folder, or a server with its element.
struct CatalogueNode
{
    QString name;                    // the real folder name, or the server's file name without ".rdp"
    TQVRDElement* element = nullptr; // none for a folder
    std::vector<CatalogueNode> children;
    // A folder's last listing as a fingerprint; 0 when the next scan must list it in full.
    quint64 listing = 0;

    bool isFolder() const { return !element; }
};

// A favourite as the settings file keeps it: the server's name and its file.
struct FavoriteEntry
{
    QString name;
    QString path;
    bool operator==(const FavoriteEntry&) const = default;
};

// The servers of the connection root folder: owns every element, reads the folder tree on disk
// into elements and a plain tree of folders and servers, and keeps the favourites. An element is
// known by its file path (TQVRDElement::FileName), the same at every lookup. GUI thread only.
class Catalogue : public QObject
{
    Q_OBJECT

public:
    explicit Catalogue(QObject* parent = nullptr);
    ~Catalogue() override;

    TQVRDElementList& Elements() { return m_elements; }
    const TQVRDElementList& Elements() const { return m_elements; }
    TQVRDElement* FindByFile(const QString& fileName) const;

    // Makes the element of a file and appends it; the one place elements are made, so each one
    // reports its session events through sessionEvent. nullptr with the reason when the file
    // exists but cannot be read.
    TQVRDElement* Add(const QString& fileName, QString* error = nullptr);

    // Renames a server's file to newFileName without replacing anything there; the element keeps
    // its session and counts and takes the new name and path, and so do its favourites. False with
    // the reason, changing nothing, when the file cannot be moved.
    bool Rename(TQVRDElement* element, const QString& newFileName, QString* error = nullptr);
    // Follows a file or folder moved on disk from source to target: the elements of the files it
    // held keep their sessions and counts under their new paths and names, and so do their
    // favourites. The moved elements, each with its old path.
    QList<std::pair<QString, const TQVRDElement*>> FollowMove(const QString& source, const QString& target);
    // Drops one element, as a refresh drops a vanished one.
    void Remove(TQVRDElement* element);

    // Reads the folder tree below rootFolder again. Elements are kept by file path, new files get
    // new elements; an element whose file is gone is removed unless its session is open or
    // opening. A file that still exists outside the root, or that cannot be looked at, keeps its
    // element. A file that cannot be read is left out and reported through fileSkipped, and so is
    // a folder that cannot be listed (shown empty). Files are looked at and read on every core; a
    // file the cache knows unchanged is not read, and an element's file is read in full only when
    // it is used. True when the tree or any server's file changed since the last scan.
    bool Scan(const QString& rootFolder);
    // Reads again the files of existing servers among paths a watcher found changed, when that is
    // all they are: servers' files of the last scan and folders its tree has. Anything else (a
    // file or folder added, removed or renamed, or many paths) gives nothing: the caller scans.
    // Otherwise the servers whose file was read again; a server with an open session keeps what it
    // was started with, as in a scan.
    std::optional<QList<TQVRDElement*>> RereadChanged(const QStringList& paths);
    // Keeps a cache of what the tree, captions and overview show per root folder in this folder,
    // for catalogues of at least minimumServers servers (smaller ones read faster than a cache).
    // None (the default): every file is read at every start.
    void SetCacheFolder(const QString& folder, int minimumServers = 1000);
    // True when the last scan put the element's file in the tree; a lookup, not a walk.
    bool IsInTree(const TQVRDElement* element) const;
    // The last scan's tree; the root node stands for the root folder itself.
    const CatalogueNode& Tree() const { return m_tree; }
    // Files of the last scan that could not be read.
    const QSet<QString>& SkippedFiles() const { return m_skippedFiles; }

    // The most-recently-used list: servers with a connect count, highest first (of equal counts the
    // later in the list first), at most maxCount of them but always the top one. The element list
    // keeps its order.
    QList<TQVRDElement*> MRURanking(int maxCount) const;

    // Favourites in their order. Entries whose file is not loaded are kept as they were stored.
    const QList<FavoriteEntry>& Favorites() const { return m_favorites; }
    void SetFavorites(const QList<FavoriteEntry>& favorites);
    bool IsFavorite(const TQVRDElement* element) const;
    // The favourites to store: those whose server is loaded (under its current name) or whose file
    // could not be read in this run. A name met before gets " (2)", " (3)", ...: the settings file
    // keys them by name, and the path, not the key, links a favourite to its server.
    QList<FavoriteEntry> FavoritesToStore() const;
    // Forgets every favourite and every connect count, as when the root folder changes.
    void ClearFavoritesAndMRU();

signals:
    void sessionEvent(TQVRDElement* element, SessionEvent event, int value);
    void fileSkipped(const QString& fileName, const QString& reason);
    // Sent before the element is deleted, so nobody keeps a pointer to it.
    void elementRemoving(TQVRDElement* element);

public:
    struct FileJob; // one file of a scan, looked at and read on any thread (Catalogue.cpp)

private:
    void ScanFolder(const QString& path, CatalogueNode& parent, const CatalogueNode* previous,
                    std::vector<FileJob>& jobs);
    void KeepFolder(const QString& prefix, CatalogueNode& parent, const CatalogueNode& previous,
                    std::vector<FileJob>& jobs);
    TQVRDElement* ElementOfFile(const QString& fileName);
    bool DropVanishedElements();
    // Gives an element the new path of its file, and its favourites with it.
    void Repath(TQVRDElement* element, const QString& newFileName);

    TQVRDElementList m_elements;
    CatalogueNode m_tree;
    QList<FavoriteEntry> m_favorites;
    QSet<QString> m_linkedFolders; // real paths of the linked folders entered in this scan
    QSet<QString> m_skippedFiles;
    QHash<QString, TQVRDElement*> m_elementsByFile; // during a scan, made when first needed
    quint32 m_scanMark = 0;                         // counts the scans; see TQVRDElement::ScanMark
    // The last scan's tree still names the elements and their files as they are: nothing was
    // added, removed or renamed since. A folder whose listing is unchanged then keeps its nodes.
    bool m_treeCurrent = false;
    bool m_listedAfresh = false; // some folder of this scan was listed in full
    QString m_cacheFolder;
    int m_minimumCachedServers = 0;
    QString m_cachedRoot;  // the root folder whose cache was read in this run
    QString m_scannedRoot; // the root folder of the last scan
};
