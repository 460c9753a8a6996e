/*
 * Edits the settings' server tasks in a two-column table of name and command. Reload fills the
 * table from AppSettings with one blank row below the tasks. Every cell edit rewrites the whole
 * list through StoreTasks, and both paths emit tasksChanged. Bind must run first; until then
 * Reload, StoreTasks and StoreColumnWidths do nothing. The arrow keys grow or shrink the blank
 * tail, and the move methods swap rows and store the result.
 */
#include "views/ServerTaskGrid.h"

#include "core/AppSettings.h"

#include <QHeaderView>
#include <QKeyEvent>

ServerTaskGrid::ServerTaskGrid(QWidget* parent) : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Command")});
    connect(this, &QTableWidget::itemChanged, this, &ServerTaskGrid::StoreTasks);
}

void ServerTaskGrid::Bind(AppSettings& settings)
{
    m_settings = &settings;
    Reload();
}

void ServerTaskGrid::Reload()
{
    if (!m_settings)
        return;
    // Without the blocker, each setItem would fire itemChanged and store a half-filled list.
    const QSignalBlocker blocker(this);
    const QList<AppSettings::ServerTask>& tasks = m_settings->ServerTasks;
    setRowCount(0);
    // Clearing first drops the old items. Two tasks give three rows, the last one blank.
    setRowCount(int(tasks.size()) + 1);
    for (int row = 0; row < tasks.size(); ++row) {
        setItem(row, 0, new QTableWidgetItem(tasks[row].name));
        setItem(row, 1, new QTableWidgetItem(tasks[row].command));
    }
    horizontalHeader()->resizeSection(0, m_settings->ServerTaskColumnWidths[0]);
    horizontalHeader()->resizeSection(1, m_settings->ServerTaskColumnWidths[1]);
    emit tasksChanged();
}

void ServerTaskGrid::StoreColumnWidths()
{
    if (!m_settings)
        return;
    m_settings->ServerTaskColumnWidths[0] = horizontalHeader()->sectionSize(0);
    m_settings->ServerTaskColumnWidths[1] = horizontalHeader()->sectionSize(1);
}

void ServerTaskGrid::StoreTasks()
{
    if (!m_settings)
        return;
    // Rebuilds the list from every row in order. A row without a name, blank or holding only a
    // command, is left out, and a missing command is stored as empty.
    m_settings->ServerTasks.clear();
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem* name = item(row, 0);
        const QTableWidgetItem* command = item(row, 1);
        if (name && !name->text().isEmpty())
            m_settings->ServerTasks.append({name->text(), command ? command->text() : QString()});
    }
    emit tasksChanged();
}

QString ServerTaskGrid::Cell(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

bool ServerTaskGrid::RowEmpty(int row) const
{
    return Cell(row, 0).isEmpty() && Cell(row, 1).isEmpty();
}

void ServerTaskGrid::keyPressEvent(QKeyEvent* event)
{
    const int row = currentRow();
    const int last = rowCount() - 1;
    // Down on the last row adds a row, and the base handler then moves the cursor into it.
    if (event->key() == Qt::Key_Down && row == last && event->modifiers() == Qt::NoModifier) {
        insertRow(rowCount()); // the cursor moves on into the new row
    } else if (event->key() == Qt::Key_Up && row == last - 1 && row >= 0 && RowEmpty(row) && RowEmpty(last)) {
        // Only an empty last row goes: a task typed into it below an empty row stays.
        removeRow(last);
        // The key is consumed, so the cursor stays on the now-last row. Example: with 4 rows,
        // current row 2 and rows 2 and 3 both blank, row 3 goes.
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void ServerTaskGrid::SwapRows(int a, int b)
{
    {
        // Blocks itemChanged during the takes, which would otherwise store the list with cells
        // missing. Storing happens once, after the swap.
        const QSignalBlocker blocker(this);
        for (int column = 0; column < columnCount(); ++column) {
            QTableWidgetItem* first = takeItem(a, column);
            QTableWidgetItem* second = takeItem(b, column);
            setItem(a, column, second);
            setItem(b, column, first);
        }
    }
    // The cursor follows the moved row. With no current column it lands on column 0.
    setCurrentCell(b, qMax(0, currentColumn()));
    StoreTasks();
}

void ServerTaskGrid::MoveCurrentUp()
{
    const int row = currentRow();
    if (row >= 1)
        SwapRows(row, row - 1);
}

void ServerTaskGrid::MoveCurrentDown()
{
    const int row = currentRow();
    // Won't move a task down into a row without a name, which keeps tasks above the blank tail.
    if (row >= 0 && row + 1 < rowCount() && !Cell(row + 1, 0).isEmpty())
        SwapRows(row, row + 1);
}
