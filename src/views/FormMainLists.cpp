// The main window's lists as far as start-up, refresh and status need them: favourites, the
// overview table and the caption passes. The full list behaviour grows here.
#include "app/TFormMain.h"

#include "core/TIniFile.h"
#include "model/TQVRDElement.h"
#include "core/Catalogue.h"
#include "core/Pictures.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"
#include "views/TFrameOverview.h"
#include "views/TOverviewModel.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeView>

void TFormMain::LoadFavorites()
{
    m_catalogue->SetFavorites(m_settings.Favorites);
}

void TFormMain::LinkFavorites()
{
    FavModel->removeRows(0, FavModel->rowCount());
    for (const FavoriteEntry& favorite : m_catalogue->Favorites()) {
        const TQVRDElement* element = m_catalogue->FindByFile(favorite.path);
        auto* caption = new QStandardItem(
            ImageLists::icon16(element ? element->StatusImageIndex : Picture::Disconnected), favorite.name);
        caption->setData(favorite.path, PathRole);
        FavModel->appendRow({caption, new QStandardItem(favorite.path)});
    }
}

void TFormMain::ApplyOverviewColumnWidths()
{
    QHeaderView* header = FrameOverview->ListViewOverviewFilter->header();
    for (QAction* item : {mitUsername, mitDomain, mitConnectionTime, mitDescription, mitFolder, mitFilename,
                          mitRDPPort, mitSmartSize, mitConnectToConsole, mitAlias}) {
        for (int column = 0; column < FrameOverview->OverviewModel->columnCount(); ++column)
            if (FrameOverview->OverviewModel->headerData(column, Qt::Horizontal).toString() == item->text()) {
                header->resizeSection(column, item->property("Tag").toInt());
                break;
            }
    }
}

void TFormMain::ClearOverview()
{
    FrameOverview->OverviewModel->Clear();
}

void TFormMain::RebuildOverview()
{
    FrameOverview->OverviewModel->Rebuild(m_catalogue->Elements(), EditFilter->text(),
                                          GetConnectionRootFolder());
}

void TFormMain::ScrollOverviewTo(TQVRDElement* element)
{
    const int row = FrameOverview->OverviewModel->Row(element);
    if (row >= 0)
        FrameOverview->ListViewOverviewFilter->scrollTo(FrameOverview->OverviewModel->index(row, 0));
}

void TFormMain::SetOverviewFilter(const QString& text)
{
    EditFilter->setText(QDir::toNativeSeparators(text));
}

void TFormMain::SetOverviewConnectTime(TQVRDElement* element)
{
    // The cell reads the element's ConnectTime itself; the row only needs repainting.
    FrameOverview->OverviewModel->RowChanged(element);
}

void TFormMain::PrepareServerTaskGrid()
{
    // The grid brings its own column captions; the menu shows the tasks loaded with the settings.
    ButtonReadServerTasksClick();
}
