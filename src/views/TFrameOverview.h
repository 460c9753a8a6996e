#pragma once

#include "views/TOverviewModel.h"

#include <QWidget>

#include <array>

class QTreeView;

// The overview table of all servers, fourteen columns of file and session data. The main window
// shows one on its "Overview" tab; the export wizard keeps an instance of its own.
class TFrameOverview : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameOverview(QWidget* parent = nullptr);

    QTreeView* ListViewOverviewFilter = nullptr;
    TOverviewModel* OverviewModel = nullptr;
    // The direction of the last sort by each column; a column's first sort is descending.
    std::array<bool, TOverviewModel::ColumnCount> SortDescending{};

    // The width each column gets back when "Show Columns" shows it again; 0: none remembered.
    std::array<int, TOverviewModel::ColumnCount> RememberedWidth{};

    // A click on a column header: flips that column's direction and sorts by it.
    void ListViewOverviewFilterColumnClick(int column);
    // A right-click on a column header remembers the column's width.
    void ListViewOverviewFilterColumnRightClick(int column);
};
