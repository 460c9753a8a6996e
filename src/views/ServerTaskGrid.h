#pragma once

#include <QTableWidget>

struct AppSettings;

// The server tasks as a two-column grid (name, command) with one spare row for a new task. It
// shows the settings' tasks and column widths and writes every edit back to them; rows without a
// name are not kept.
class ServerTaskGrid : public QTableWidget
{
    Q_OBJECT

public:
    explicit ServerTaskGrid(QWidget* parent = nullptr);

    // Shows settings' tasks from now on; settings outlive the grid.
    void Bind(AppSettings& settings);
    // Fills the grid from the settings again.
    void Reload();
    // Leaves the column widths in the settings.
    void StoreColumnWidths();

private:
    void StoreTasks();

    AppSettings* m_settings = nullptr;
};
