// The main window's lists as far as start-up, refresh and status need them: favourites, the
// overview table and the caption passes. The full list behaviour grows here.
#include "app/TFormMain.h"

#include "app/TIniFile.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"
#include "views/TFrameOverview.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeView>

namespace {

QString DateTimeText(const QDateTime& time)
{
    return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : QString();
}

} // namespace

void TFormMain::SetServerListCaption()
{
    // Captions follow the templates once they are built; the default template is the name itself.
}

void TFormMain::SetMRUCaptions() {}

void TFormMain::LoadFavorites()
{
    FavModel->removeRows(0, FavModel->rowCount());
    for (const QString& key : SettingsFile->ReadSection("FAVORITES")) {
        auto* caption = new QStandardItem(ImageLists::icon16(0), key);
        auto* path = new QStandardItem(SettingsFile->ReadString("FAVORITES", key, QString()));
        FavModel->appendRow({caption, path});
    }
}

void TFormMain::LinkFavorites()
{
    for (int row = 0; row < FavModel->rowCount(); ++row)
        if (TQVRDElement* element = ElementList->FindByFileName(FavModel->item(row, 1)->text()))
            element->FavoriteItem = FavModel->item(row, 0);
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
    for (int i = 0; i < ElementList->Count(); ++i)
        ElementList->Items(i)->OverviewItem = nullptr;
    FrameOverview->OverviewModel->removeRows(0, FrameOverview->OverviewModel->rowCount());
}

void TFormMain::RebuildOverview()
{
    ClearOverview();
    const QString filter = EditFilter->text();
    const QString root = GetConnectionRootFolder();
    QStandardItemModel* model = FrameOverview->OverviewModel;
    for (int i = 0; i < ElementList->Count(); ++i) {
        TQVRDElement* element = ElementList->Items(i);
        const TRDPFile& file = *element->RDPFile;
        if (!filter.isEmpty() && !element->Name.contains(filter, Qt::CaseInsensitive) &&
            !file.FullAddress.contains(filter, Qt::CaseInsensitive) &&
            !file.Alias.contains(filter, Qt::CaseInsensitive) &&
            !file.Description.contains(filter, Qt::CaseInsensitive) &&
            !element->FileName.contains(filter, Qt::CaseInsensitive))
            continue;
        QString folder = QFileInfo(element->FileName).path();
        if (folder.startsWith(root))
            folder = folder.mid(root.size());
        const QStringList cells = {element->Name,
                                   file.Alias,
                                   file.FullAddress,
                                   element->ConnectTime,
                                   file.UserName,
                                   file.Domain,
                                   file.Description,
                                   QDir::toNativeSeparators(folder),
                                   QDir::toNativeSeparators(element->FileName),
                                   QString::number(file.Port),
                                   BoolToText(file.ConnectToConsole),
                                   BoolToText(file.SmartSizing),
                                   DateTimeText(file.CreationTime),
                                   DateTimeText(file.LastWriteTime)};
        QList<QStandardItem*> row;
        for (const QString& text : cells)
            row.append(new QStandardItem(text));
        model->appendRow(row);
        element->OverviewItem = row.first();
    }
    model->setHeaderData(0, Qt::Horizontal, QStringLiteral("Name (%1)").arg(model->rowCount()));
}

void TFormMain::ScrollOverviewTo(TQVRDElement* element)
{
    if (element->OverviewItem)
        FrameOverview->ListViewOverviewFilter->scrollTo(element->OverviewItem->index());
}

void TFormMain::SetOverviewFilter(const QString& text)
{
    EditFilter->setText(QDir::toNativeSeparators(text));
}

void TFormMain::SetOverviewConnectTime(TQVRDElement* element)
{
    if (!element->OverviewItem)
        return;
    QStandardItemModel* model = FrameOverview->OverviewModel;
    if (QStandardItem* cell = model->item(element->OverviewItem->row(), 3))
        cell->setText(element->ConnectTime);
}

void TFormMain::PrepareServerTaskGrid()
{
    StringGrid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Command")});
}

void TFormMain::RunQuietUpdateCheck()
{
    // The update check joins here once it is built.
}
