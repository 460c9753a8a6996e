/*
 * Shows the settings' event-log filter as a sorted list of tickable entries that wrap into
 * columns, and writes each tick straight back to the settings. Bind stores the settings and fills
 * the list. Reload rebuilds the entries with signals blocked, so filling writes nothing back.
 * Every later tick, whether from the user or from SetTicks, reaches SetLogged through itemChanged.
 */
#include "views/LogEventList.h"

#include "core/AppSettings.h"

#include <algorithm>

LogEventList::LogEventList(QWidget* parent) : QListWidget(parent)
{
    setSortingEnabled(true);
    setFlow(QListView::TopToBottom);
    setWrapping(true); // the entries run in columns
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // Until Bind is called there are no settings, and ticks are shown but not stored.
        if (m_settings)
            m_settings->SetLogged(item->text(), item->checkState() == Qt::Checked);
    });
}

void LogEventList::Bind(AppSettings& settings)
{
    m_settings = &settings;
    Reload();
}

void LogEventList::Reload()
{
    const QSignalBlocker blocker(this);
    clear();
    if (!m_settings)
        return;
    for (const AppSettings::LogEventFilter& entry : std::as_const(m_settings->LogEvents)) {
        auto* item = new QListWidgetItem(entry.name, this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void LogEventList::SetTicks(Ticks ticks)
{
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* entry = item(i);
        const bool ticked = entry->checkState() == Qt::Checked;
        // Invert flips each entry on its own: the ticked ones become unticked and the rest ticked.
        const bool tick = ticks == Ticks::All ? true : ticks == Ticks::None ? false : !ticked;
        entry->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    }
}

void LogEventList::FitColumns()
{
    // Measured on the list itself: its viewport follows only after the resize has been handled.
    const int columns = std::max(1, width() / 200);
    const int rowHeight = std::max(fontMetrics().height() + 4, 18);
    setGridSize(QSize(std::max(1, (contentsRect().width() - 1) / columns), rowHeight));
}
