// The main window's side of its lists: what the favourites and most-recently-used panels show and
// what their rows do, and the overview table as start-up, refresh and status need it.
#include "app/TFormMain.h"

#include "app/SessionTabs.h"

#include "views/ServerTreePanel.h"

#include "views/OptionsPage.h"

#include "app/TDockPanel.h"
#include "app/TreeNode.h"

#include "core/TIniFile.h"
#include "model/TQVRDElement.h"
#include "core/Catalogue.h"
#include "core/Pictures.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "views/ServerListPanel.h"
#include "views/OverviewPage.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QCheckBox>
#include <QDockWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

void TFormMain::LoadFavorites()
{
    // Only hands the stored favourites to the catalogue. The panel's rows are filled later by
    // LinkFavorites, which looks up each favourite's element there.
    m_catalogue->SetFavorites(m_settings.Favorites);
}

void TFormMain::LinkFavorites()
{
    QList<ServerListPanel::Row> rows;
    // One row per stored favourite, in stored order. A favourite whose file the catalogue cannot
    // find still gets a row, shown with the disconnected picture.
    for (const FavoriteEntry& favorite : m_catalogue->Favorites()) {
        const TQVRDElement* element = m_catalogue->FindByFile(favorite.path);
        rows.append({favorite.name, favorite.path, QString(), 0,
                     element ? element->StatusImageIndex : Picture::Disconnected});
    }
    m_favorites->setRows(rows);
}

void TFormMain::addSelectedServerToFavorites()
{
    TQVRDElement* element = m_serverTree->currentServer();
    // Nothing happens without a selected server, or when it is already a favourite, so no server
    // is listed twice.
    if (!element || m_catalogue->IsFavorite(element))
        return;
    // The rows and the catalogue's favourites stay in the same order.
    m_favorites->appendRow(
        {m_serverTree->currentCaption(), element->FileName, QString(), 0, element->StatusImageIndex});
    // The catalogue's list is copied, extended and written back whole, keeping it in step with the
    // row just appended.
    QList<FavoriteEntry> favorites = m_catalogue->Favorites();
    favorites.append({element->Name, element->FileName});
    m_catalogue->SetFavorites(favorites);
    UpdateStatus();
}

void TFormMain::storeFavoriteOrder()
{
    // Each favourite keeps the name it is stored under.
    QList<FavoriteEntry> unplaced = m_catalogue->Favorites();
    QList<FavoriteEntry> favorites;
    // Rebuilds the catalogue's list in the panel's row order. A row whose file matches no stored
    // favourite is skipped, and a favourite left without a row is dropped. Erasing each match from
    // unplaced lets two rows of the same file take two entries, not the same entry twice.
    for (const QString& fileName : m_favorites->fileNames()) {
        const auto found = std::ranges::find(unplaced, fileName, &FavoriteEntry::path);
        if (found == unplaced.end())
            continue;
        favorites.append(*found);
        unplaced.erase(found);
    }
    m_catalogue->SetFavorites(favorites);
}

void TFormMain::showListedServer(const QString& fileName)
{
    // Ignored while the window closes or while auto-select is off; a file the catalogue does not
    // know selects nothing.
    if (Closing || !m_options->autoSelectServer())
        return;
    if (TQVRDElement* element = m_catalogue->FindByFile(fileName))
        UpdateServerNode(element, true, nullptr, -1, -1);
}

void TFormMain::ClearOverview()
{
    m_overview->clear();
}

void TFormMain::RebuildOverview()
{
    // The table is built from every element of the catalogue, together with the connection root
    // folder.
    m_overview->rebuild(m_catalogue->Elements(), GetConnectionRootFolder());
}

void TFormMain::lookForServer()
{
    // The overview page is brought forward first, so the filter is on screen when it takes the
    // focus.
    m_tabs->showPage(m_tabs->page(SessionTabs::FixedPage::Overview));
    m_overview->focusFilter();
}
