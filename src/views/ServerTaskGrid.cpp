#include "views/ServerTaskGrid.h"

#include "core/AppSettings.h"

#include <QHeaderView>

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
    const QSignalBlocker blocker(this);
    const QList<AppSettings::ServerTask>& tasks = m_settings->ServerTasks;
    setRowCount(0);
    setRowCount(int(tasks.size()) + 1);
    for (int row = 0; row < tasks.size(); ++row) {
        setItem(row, 0, new QTableWidgetItem(tasks[row].name));
        setItem(row, 1, new QTableWidgetItem(tasks[row].command));
    }
    horizontalHeader()->resizeSection(0, m_settings->ServerTaskColumnWidths[0]);
    horizontalHeader()->resizeSection(1, m_settings->ServerTaskColumnWidths[1]);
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
    m_settings->ServerTasks.clear();
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem* name = item(row, 0);
        const QTableWidgetItem* command = item(row, 1);
        if (name && !name->text().isEmpty())
            m_settings->ServerTasks.append({name->text(), command ? command->text() : QString()});
    }
}
