// The overview table's actions: choosing and double-clicking rows, its popup, "Show Columns", and
// the "Look for" and "Clear" buttons. Rows carry their element; no cell text is looked up.
#include "app/TFormMain.h"

#include "app/TDockPanel.h"
#include "model/TQVRDElement.h"
#include "views/TFrameOverview.h"
#include "views/TOverviewModel.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

void TFormMain::WireOverview()
{
    QTreeView* list = FrameOverview->ListViewOverviewFilter;
    // Queued: selecting the tree node may run the auto filter, which rebuilds this very table; the
    // table's own selection signal has ended by then.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormMain::FrameOverviewListViewOverviewFilterChange, Qt::QueuedConnection);
    connect(list, &QAbstractItemView::doubleClicked, this,
            &TFormMain::FrameOverviewListViewOverviewFilterDblClick);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& position) {
        PopupMenuOverviewPopup();
        PopupMenuOverview->popup(list->viewport()->mapToGlobal(position));
    });
    for (QAction* item : RDPPort1->actions())
        connect(item, &QAction::triggered, this, [this, item] { ShowColumnClick(item); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TFormMain::SpeedButton1Click);
    connect(SpeedButtonClearSearch, &QToolButton::clicked, this, &TFormMain::SpeedButtonClearSearchClick);
}

namespace {

// The element of the first selected row, or none.
TQVRDElement* SelectedRowElement(const TFrameOverview& frame)
{
    const QModelIndexList rows = frame.ListViewOverviewFilter->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : frame.OverviewModel->Element(rows.first().row());
}

} // namespace

void TFormMain::FrameOverviewListViewOverviewFilterChange()
{
    if (Closing || !CheckBoxAutoSelectServer->isChecked())
        return;
    if (TQVRDElement* element = SelectedRowElement(*FrameOverview))
        UpdateServerNode(element, true, nullptr, -1, -1);
}

void TFormMain::FrameOverviewListViewOverviewFilterDblClick()
{
    // Taken before the tree selection, whose auto filter may rebuild the table.
    SelectAndConnect(SelectedRowElement(*FrameOverview));
}

void TFormMain::FrameOverviewListViewOverviewFilterColumnRightClick(int column)
{
    FrameOverview->ListViewOverviewFilterColumnRightClick(column);
}

void TFormMain::ShowColumnClick(QAction* item)
{
    int column = -1;
    for (int c = 0; c < TOverviewModel::ColumnCount; ++c)
        if (TOverviewModel::Caption(c) == item->text())
            column = c;
    if (column < 0)
        return;
    const int remembered = FrameOverview->RememberedWidth[column];
    const int width = item->isChecked() ? (remembered != 0 ? remembered : 50) : 0;
    FrameOverview->ListViewOverviewFilter->header()->resizeSection(column, width);
    item->setProperty("Tag", width);
}

void TFormMain::PopupMenuOverviewPopup()
{
    // A tick says whether its column shows now: a stored width may show a column whose tick was off.
    const QHeaderView* header = FrameOverview->ListViewOverviewFilter->header();
    for (QAction* item : RDPPort1->actions())
        for (int column = 0; column < TOverviewModel::ColumnCount; ++column)
            if (TOverviewModel::Caption(column) == item->text())
                item->setChecked(!header->isSectionHidden(column) && header->sectionSize(column) > 0);
    const qsizetype selected = FrameOverview->ListViewOverviewFilter->selectionModel()->selectedRows().size();
    mitOverviewEditServer->setText(selected > 1 ? QStringLiteral("Edit Servers")
                                                : QStringLiteral("Edit Server"));
}

void TFormMain::SpeedButton1Click()
{
    SetMainTabVisible(DockPanelOverview, true);
    TabContainerDockSiteMain->setCurrentWidget(DockPanelOverview);
    EditFilter->setFocus();
}

void TFormMain::SpeedButtonClearSearchClick()
{
    EditFilter->clear();
}
