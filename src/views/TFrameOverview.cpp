#include "views/TFrameOverview.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <array>

namespace {

struct Column
{
    const char* caption;
    int width;
};

// The columns in their fixed order with the design widths; a hidden column has width 0.
constexpr std::array<Column, 14> Columns{{
    {"Name", 120},
    {"Alias", 50},
    {"Address", 120},
    {"Connection Time", 120},
    {"Username", 70},
    {"Domain", 70},
    {"Description", 80},
    {"Folder", 70},
    {"Filename", 50},
    {"RDP Port", 50},
    {"Connect To Console", 50},
    {"Smart Size", 50},
    {"Creation Time", 50},
    {"Last Write", 50},
}};

} // namespace

TFrameOverview::TFrameOverview(QWidget* parent) : QWidget(parent)
{
    setObjectName("FrameOverview");

    OverviewModel = new QStandardItemModel(0, int(Columns.size()), this);
    OverviewModel->setObjectName("OverviewModel");
    for (int column = 0; column < int(Columns.size()); ++column)
        OverviewModel->setHeaderData(column, Qt::Horizontal, QString::fromLatin1(Columns[column].caption));

    ListViewOverviewFilter = new QTreeView(this);
    ListViewOverviewFilter->setObjectName("ListViewOverviewFilter");
    ListViewOverviewFilter->setModel(OverviewModel);
    ListViewOverviewFilter->setRootIsDecorated(false);
    ListViewOverviewFilter->setItemsExpandable(false);
    ListViewOverviewFilter->setUniformRowHeights(true); // keeps rebuilding thousands of rows cheap
    ListViewOverviewFilter->setAlternatingRowColors(true);
    ListViewOverviewFilter->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewOverviewFilter->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewOverviewFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewOverviewFilter->setAllColumnsShowFocus(true);
    ListViewOverviewFilter->viewport()->setCursor(Qt::PointingHandCursor);

    QHeaderView* header = ListViewOverviewFilter->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false); // sorting draws its own indicator pictures
    header->setMinimumSectionSize(0);     // width 0 hides a column
    for (int column = 0; column < int(Columns.size()); ++column)
        header->resizeSection(column, Columns[column].width);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListViewOverviewFilter);
}
