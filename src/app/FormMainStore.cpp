// The connection store: the root folder on disk scanned into elements and the server tree.
#include "app/TFormMain.h"

#include "views/ServerTreePanel.h"

#include "app/MainActions.h"

#include "views/OptionsPage.h"

#include "views/ServerSettingsPanel.h"
#include "app/ServerLists.h"
#include "app/SessionTabs.h"
#include "views/OverviewPage.h"

#include "core/RootFolder.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "core/Catalogue.h"
#include "core/Pictures.h"
#include "model/TRDPFile.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

QString TFormMain::GetConnectionRootFolder() const
{
    return m_options->rootFolder();
}

TQVRDElement* TFormMain::GetSelectedElement() const
{
    if (!isVisible())
        return nullptr;
    return m_serverTree->currentServer();
}

void TFormMain::acReadConnectionsExecute()
{
    const int selected = m_serverTree->currentPosition();
    // What the panel shows is shown again only when its file changed on disk: edits not saved yet
    // survive a refresh that found nothing new.
    const TQVRDElement* shown = m_serverSettings->shownElement();
    const QString shownText = shown ? shown->RDPFile->RawText() : QString();

    // No node is current while the scan may drop elements: nothing asks for a dropped one.
    const ServerTreePanel::Place place = m_serverTree->leavePlace();
    const QString root = GetConnectionRootFolder();
    const bool usable = !RootFolder::IsWindowsForm(m_options->rootFolderOption());
    const bool changed = m_catalogue->Scan(usable ? root : QString());
    // Once the servers can be seen, this run's favourites and counts are worth keeping.
    if (usable && QFileInfo(root).isDir() && QFileInfo(root).isReadable())
        m_settings.StoreFavoritesAndMru = true;
    if (!changed && !m_serverTree->isEmpty()) {
        // Nothing changed on disk: the tree and the overview stand as they are.
        m_serverTree->resetServerPictures();
        m_serverTree->returnTo(place);
        return;
    }
    m_overview->clear();
    m_serverTree->clear();
    m_serverTree->fill(m_catalogue->Tree());
    RebuildOverview();

    m_serverTree->selectAt(selected);
    if (isVisible())
        m_lists->relabel();
    if (m_options->folderCounts())
        m_serverTree->showFolderCounts(true);
    if (const TQVRDElement* now = m_serverSettings->shownElement();
        now && now->RDPFile->RawText() != shownText)
        m_serverSettings->reshowUnlessEdited();
}

void TFormMain::RebuildOverview()
{
    m_overview->rebuild(m_catalogue->Elements(), GetConnectionRootFolder());
}

void TFormMain::lookForServer()
{
    m_tabs->showPage(m_tabs->page(SessionTabs::FixedPage::Overview));
    m_overview->focusFilter();
}
