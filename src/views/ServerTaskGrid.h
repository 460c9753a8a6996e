#pragma once

#include <QTableWidget>

struct AppSettings;

// The server tasks as a two-column grid (name, command) with one spare row for a new task. It
// shows the settings' tasks and column widths and writes every edit back to them; rows without a
// name are not kept. Down on the last row adds a row; Up from the row above an empty last row,
// itself empty, takes that last row away again.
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
    // Swap the current task with the one above, or with the named one below; the cursor follows.
    void MoveCurrentUp();
    void MoveCurrentDown();

signals:
    // The settings' tasks changed (an edit, a move, a reload).
    void tasksChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StoreTasks();
    bool RowEmpty(int row) const;
    QString Cell(int row, int column) const;
    void SwapRows(int a, int b);

    AppSettings* m_settings = nullptr;
};
