// The event log: newest entry first, an event filter, optional balloon hints.
#include "app/TFormMain.h"

#include "core/Pictures.h"
#include "platform/ImageLists.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QListWidget>
#include <QLocale>
#include <QSystemTrayIcon>
#include <QTreeWidget>

namespace {

struct LogKind
{
    int picture;
    bool balloon;
    QSystemTrayIcon::MessageIcon icon;
};

// By LogType.
const LogKind LogKinds[] = {
    {16, true, QSystemTrayIcon::Information}, {42, true, QSystemTrayIcon::Warning},
    {45, true, QSystemTrayIcon::Critical},    {2, true, QSystemTrayIcon::Information},
    {1, true, QSystemTrayIcon::Information},  {46, false, QSystemTrayIcon::NoIcon},
};

} // namespace

void TFormMain::AddLogEntry(const QString& server, const QString& message, LogType type, const QString& details)
{
    auto* row = new QTreeWidgetItem;
    row->setText(0, QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    row->setText(1, server);
    row->setText(2, message);
    row->setText(3, details);
    ListViewLog->insertTopLevelItem(0, row);
    const LogKind& kind = LogKinds[int(type)];
    row->setIcon(0, ImageLists::icon16(kind.picture));
    if (kind.balloon && chbLogEventsBH->isChecked() && QSystemTrayIcon::isSystemTrayAvailable())
        CoolTrayIcon->showMessage(server, message, kind.icon, 10000);
}

void TFormMain::FillLogEventList()
{
    const QSignalBlocker blocker(CheckListBoxLogEvents);
    CheckListBoxLogEvents->clear();
    for (const AppSettings::LogEventFilter& entry : std::as_const(m_settings.LogEvents)) {
        auto* item = new QListWidgetItem(entry.name, CheckListBoxLogEvents);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void TFormMain::acLogEventExecute()
{
    if (acLogEvent->property("ImageIndex").toInt() == Picture::LogCollapse) {
        SetActionImage(acLogEvent, Picture::LogExpand);
        PanelLog->setFixedHeight(25);
    } else {
        SetActionImage(acLogEvent, Picture::LogCollapse);
        PanelLog->setFixedHeight(140);
    }
}

void TFormMain::SetLogEventTicks(LogTickMode mode)
{
    for (int i = 0; i < CheckListBoxLogEvents->count(); ++i) {
        QListWidgetItem* entry = CheckListBoxLogEvents->item(i);
        const bool ticked = entry->checkState() == Qt::Checked;
        const bool tick = mode == LogTickMode::All ? true : mode == LogTickMode::None ? false : !ticked;
        entry->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    }
}

void TFormMain::PanelLogResize()
{
    if (!Initialized)
        return;
    // The list runs its entries in columns of equal width: one column per 200 pixels. Measured on
    // the list itself: its viewport follows only after the resize has been handled.
    const int columns = std::max(1, CheckListBoxLogEvents->width() / 200);
    const int rowHeight = std::max(CheckListBoxLogEvents->fontMetrics().height() + 4, 18);
    CheckListBoxLogEvents->setGridSize(
        QSize(std::max(1, (CheckListBoxLogEvents->contentsRect().width() - 1) / columns), rowHeight));
}

void TFormMain::SetActionImage(QAction* action, int index)
{
    action->setProperty("ImageIndex", index);
    action->setIcon(ImageLists::icon16(index));
}
