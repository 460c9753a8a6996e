#pragma once

#include <QWidget>

class QStandardItemModel;
class QTreeView;

// The overview table of all servers, fourteen columns of file and session data. The main window
// shows one on its "Overview" tab; the export wizard keeps an instance of its own.
class TFrameOverview : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameOverview(QWidget* parent = nullptr);

    QTreeView* ListViewOverviewFilter = nullptr;
    QStandardItemModel* OverviewModel = nullptr; // rows are owned here; elements only refer to them
};
