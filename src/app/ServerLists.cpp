/*
 * Keeps the favourites and most-recently-used panels in step with the catalogue, which holds the
 * shared favourites and connect counts. At start-up the load methods copy the stored settings into
 * the catalogue, the show methods build panel rows from it, and the relabel methods apply the
 * caption templates once the window has started. The constructor wires the panels back: choosing a
 * row selects the server in the tree, a drop adds the tree's current server, and reordering or
 * removing rows rewrites the catalogue's favourites from the rows. storeInSettings writes both
 * lists back for the close step.
 */
#include "app/ServerLists.h"

#include "core/AppSettings.h"
#include "core/CaptionTemplate.h"
#include "core/Catalogue.h"
#include "core/Pictures.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "views/OptionsPage.h"
#include "views/ServerListPanel.h"
#include "views/ServerTreePanel.h"

#include <QSet>

#include <algorithm>

namespace {

// The token values of the list templates, which have no "%FOLDER%".
CaptionTemplate::Values ListValues(const TQVRDElement& element)
{
    const ServerSummary summary = element.Summary();
    return {summary.Alias, QString(), element.Name, summary.FullAddress};
}

// A list template resolved for the server of a row; a row whose server is gone keeps its caption.
ServerListPanel::CaptionOf ListCaptions(const Catalogue& catalogue, const QString& listTemplate)
{
    // The caption function holds the catalogue by reference and copies the template, so it reads
    // the catalogue as it is whenever the panel asks; the catalogue must outlive the panel's use
    // of it.
    return [&catalogue, listTemplate](const QString& fileName) -> std::optional<QString> {
        const TQVRDElement* element = catalogue.FindByFile(fileName);
        if (!element)
            return std::nullopt;
        return CaptionTemplate::Resolve(listTemplate, ListValues(*element), CaptionTemplate::Kind::List);
    };
}

} // namespace

ServerLists::ServerLists(Catalogue& catalogue, AppSettings& settings, Panels panels, Window window,
                         QObject* parent)
    : QObject(parent), m_catalogue(catalogue), m_settings(settings), m_panels(panels),
      m_window(std::move(window))
{
    ServerListPanel& favorites = m_panels.favorites;
    // Queued: choosing a row may select a tree node, whose auto filter rebuilds other views; the
    // list's own selection signal has ended by then.
    for (ServerListPanel* list : {&favorites, &m_panels.mostRecentlyUsed})
        connect(list, &ServerListPanel::serverSelected, this, &ServerLists::selectInTree,
                Qt::QueuedConnection);
    // Servers dragged from the tree become favourites.
    favorites.acceptDropsFrom(m_panels.tree.dragSource(),
                              [this] { return m_panels.tree.currentServer() != nullptr; });
    // A drop adds the tree's current server, not data carried by the drop; the drop predicate
    // above refuses a drop while the tree has no current server.
    connect(&favorites, &ServerListPanel::serverDropped, this, &ServerLists::addSelectedToFavorites);
    connect(&favorites, &ServerListPanel::rowsReordered, this, &ServerLists::storeFavoriteOrder);
    // Rewriting the order from the remaining rows is what drops the removed favourite from the
    // catalogue, because only entries whose path still has a row are kept.
    connect(&favorites, &ServerListPanel::rowRemoved, this, [this] {
        storeFavoriteOrder();
        emit favoritesChanged();
    });
    connect(&m_panels.mostRecentlyUsed, &ServerListPanel::rowRemoved, this, [this](const QString& fileName) {
        // Back to 0, so the server stays off the list until it is connected again.
        if (TQVRDElement* element = m_catalogue.FindByFile(fileName))
            element->ConnectCount = 0;
    });
}

void ServerLists::loadFavorites()
{
    m_catalogue.SetFavorites(m_settings.Favorites);
}

void ServerLists::showFavorites()
{
    QList<ServerListPanel::Row> rows;
    for (const FavoriteEntry& favorite : m_catalogue.Favorites()) {
        const TQVRDElement* element = m_catalogue.FindByFile(favorite.path);
        // A favourite whose file is no longer in the catalogue still gets a row, shown with the
        // Disconnected picture.
        rows.append({favorite.name, favorite.path, QString(), 0,
                     element ? element->StatusImageIndex : Picture::Disconnected});
    }
    m_panels.favorites.setRows(rows);
}

void ServerLists::loadMostRecentlyUsed()
{
    // The stored counts in their stored order; the ranking takes over at the first connect.
    m_catalogue.Elements().ResetConnectCounts();
    QList<ServerListPanel::Row> rows;
    for (const AppSettings::MruCount& entry : std::as_const(m_settings.Mru)) {
        // An entry with an empty path is looked up by server name, any other by its file; an entry
        // whose server is not found gets no row and its count is not applied.
        TQVRDElement* element = entry.path.isEmpty() ? m_catalogue.Elements().FindByName(entry.name)
                                                     : m_catalogue.FindByFile(entry.path);
        if (!element)
            continue;
        element->ConnectCount = entry.count;
        rows.append({entry.name, element->FileName, entry.name, entry.count, Picture::Disconnected});
    }
    m_panels.mostRecentlyUsed.setRows(rows);
}

void ServerLists::showMostRecentlyUsed()
{
    QList<ServerListPanel::Row> rows;
    for (const TQVRDElement* element : m_catalogue.MRURanking(m_panels.options.mruCount()))
        rows.append({element->Name, element->FileName, element->Name, element->ConnectCount,
                     element->StatusImageIndex});
    m_panels.mostRecentlyUsed.setRows(rows);
    // setRows replaced the rows, so their captions are resolved again.
    relabelMostRecentlyUsed();
}

void ServerLists::showAll()
{
    showFavorites();
    showMostRecentlyUsed();
}

void ServerLists::relabel()
{
    if (!m_window.started())
        return;
    const QString listTemplate = m_panels.options.serverListTemplate();
    m_panels.tree.setServerCaptions([&listTemplate](const TQVRDElement& element) {
        return CaptionTemplate::Resolve(listTemplate, ListValues(element), CaptionTemplate::Kind::List);
    });
    m_panels.favorites.setCaptions(ListCaptions(m_catalogue, m_panels.options.favoritesTemplate()));
    relabelMostRecentlyUsed();
}

void ServerLists::relabelMostRecentlyUsed()
{
    if (!m_window.started())
        return;
    m_panels.mostRecentlyUsed.setCaptions(ListCaptions(m_catalogue, m_panels.options.mruTemplate()));
}

void ServerLists::storeInSettings()
{
    // Only the ranked servers keep their counts.
    m_settings.Favorites = m_catalogue.FavoritesToStore();
    // The ranked servers are stored first, in ranking order; stored entries kept for unreadable
    // files follow in their stored order.
    QList<AppSettings::MruCount> mru;
    for (const TQVRDElement* element : m_catalogue.MRURanking(m_panels.options.mruCount()))
        mru.append({element->Name, element->ConnectCount, element->FileName});
    // A server that is there but could not be read this run keeps its stored count.
    QSet<QString> unreadable;
    for (const QString& file : m_catalogue.SkippedFiles())
        unreadable.insert(FileNameWithoutExt(file));
    // A path-less entry is kept when its name matches an unreadable file's name without extension
    // and no read server carries that name; an entry with a path is kept when that exact file was
    // skipped.
    for (const AppSettings::MruCount& stored : std::as_const(m_settings.Mru))
        if (stored.path.isEmpty()
                ? unreadable.contains(stored.name) && !m_catalogue.Elements().FindByName(stored.name)
                : m_catalogue.SkippedFiles().contains(stored.path))
            mru.append(stored);
    m_settings.Mru = mru;
}

void ServerLists::followRename(const QString& oldFileName, const QString& newFileName, const QString& newName)
{
    for (ServerListPanel* list : {&m_panels.favorites, &m_panels.mostRecentlyUsed})
        list->renameFile(oldFileName, newFileName, newName);
}

void ServerLists::clear()
{
    m_catalogue.ClearFavoritesAndMRU();
    m_panels.mostRecentlyUsed.clear();
    m_panels.favorites.clear();
}

void ServerLists::setDetailsShown(bool shown)
{
    m_panels.favorites.setDetailsShown(shown);
    m_panels.mostRecentlyUsed.setDetailsShown(shown);
}

void ServerLists::fitFirstColumns()
{
    if (!m_window.started())
        return;
    m_panels.favorites.fitFirstColumn();
    m_panels.mostRecentlyUsed.fitFirstColumn();
}

void ServerLists::addSelectedToFavorites()
{
    TQVRDElement* element = m_panels.tree.currentServer();
    // A server that is already a favourite is not added twice. The row's caption comes from the
    // tree, while the stored entry takes the server's Name.
    if (!element || m_catalogue.IsFavorite(element))
        return;
    // The rows and the catalogue's favourites stay in the same order.
    m_panels.favorites.appendRow(
        {m_panels.tree.currentCaption(), element->FileName, QString(), 0, element->StatusImageIndex});
    QList<FavoriteEntry> favorites = m_catalogue.Favorites();
    favorites.append({element->Name, element->FileName});
    m_catalogue.SetFavorites(favorites);
    emit favoritesChanged();
}

void ServerLists::storeFavoriteOrder()
{
    // Each favourite keeps the name it is stored under.
    QList<FavoriteEntry> unplaced = m_catalogue.Favorites();
    QList<FavoriteEntry> favorites;
    // Each row's path takes the first unmatched entry with that path, which is then removed, so
    // duplicates are matched once each. Example: favourites A, B, C and rows C, A give C, A; B,
    // having no row, is dropped.
    for (const QString& fileName : m_panels.favorites.fileNames()) {
        const auto found = std::ranges::find(unplaced, fileName, &FavoriteEntry::path);
        if (found == unplaced.end())
            continue;
        favorites.append(*found);
        unplaced.erase(found);
    }
    m_catalogue.SetFavorites(favorites);
}

void ServerLists::selectInTree(const QString& fileName)
{
    // Nothing is selected while the window closes or when the options turn automatic selection
    // off.
    if (m_window.closing() || !m_panels.options.autoSelectServer())
        return;
    if (TQVRDElement* element = m_catalogue.FindByFile(fileName))
        m_panels.tree.updateServer(element, true, nullptr, -1, -1);
}
