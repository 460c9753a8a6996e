/*
 * Builds the overview widget: a flat tree view bound to its own TOverviewModel, set up as a
 * read-only table with multi-row selection and per-column widths from the model. Header clicks and
 * right-clicks reach the two handlers through the header's signals. A left click flips that
 * column's entry in SortDescending and asks the model to sort. A right click stores the column's
 * current width in RememberedWidth.
 */
#include "views/TFrameOverview.h"

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

TFrameOverview::TFrameOverview(QWidget* parent) : QWidget(parent)
{
    setObjectName("FrameOverview");

    OverviewModel = new TOverviewModel(this);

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
    header->setSortIndicatorShown(false); // the model gives the sorted column its indicator picture
    header->setMinimumSectionSize(0);     // width 0 hides a column
    // Widths come from the model's column table, in the order of the Column enum.
    for (int column = 0; column < TOverviewModel::ColumnCount; ++column)
        header->resizeSection(column, TOverviewModel::DefaultWidth(column));
    // sectionClicked passes the logical column index, the same number the model uses.
    connect(header, &QHeaderView::sectionClicked, this, &TFrameOverview::ListViewOverviewFilterColumnClick);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& position) {
        // logicalIndexAt gives -1 for a point past the last section, which the handler's range
        // check drops.
        ListViewOverviewFilterColumnRightClick(header->logicalIndexAt(position));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListViewOverviewFilter);
}

void TFrameOverview::ListViewOverviewFilterColumnClick(int column)
{
    // Guards the array index against -1 or any value past the last column.
    if (column < 0 || column >= TOverviewModel::ColumnCount)
        return;
    // The array starts all false, so the first click on a column makes it true and sorts
    // descending, and a second click sorts ascending.
    SortDescending[column] = !SortDescending[column];
    OverviewModel->sort(column, SortDescending[column] ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TFrameOverview::ListViewOverviewFilterColumnRightClick(int column)
{
    if (column < 0 || column >= TOverviewModel::ColumnCount)
        return;
    // A column already hidden at width 0 stores 0, which the field reads as nothing remembered.
    RememberedWidth[column] = ListViewOverviewFilter->header()->sectionSize(column);
}
