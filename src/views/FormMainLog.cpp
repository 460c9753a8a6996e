// The event log: newest entry first, an event filter, optional balloon hints.
#include "app/TFormMain.h"

#include "core/Pictures.h"
#include "core/TimeText.h"
#include "platform/ImageLists.h"
#include "views/LogEventList.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QSystemTrayIcon>
#include <QTreeWidget>

namespace {

// How one log type is shown: its picture's index in the 16-pixel image list, whether it may raise
// a tray balloon, and that balloon's icon.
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
    {16, false, QSystemTrayIcon::NoIcon},
};

} // namespace

void TFormMain::AddLogEntry(const QString& server, const QString& message, LogType type,
                            const QString& details)
{
    // Each entry goes in at index 0, so the newest always stays on top.
    auto* row = new QTreeWidgetItem;
    row->setText(0, DateTimeText(QDateTime::currentDateTime()));
    row->setText(1, server);
    row->setText(2, message);
    row->setText(3, details);
    // Long texts show whole in their tool tips.
    row->setToolTip(2, message);
    row->setToolTip(3, details);
    ListViewLog->insertTopLevelItem(0, row);
    // A column grows to show what the new row holds (measured on the row alone: the log has no
    // limit); the user may narrow it again.
    QHeaderView* header = ListViewLog->header();
    const QFontMetrics metrics = ListViewLog->fontMetrics();
    // Only the first three columns grow; the details column keeps its width. Column 0 also counts
    // 24 pixels for its picture, and every column adds 16: a time text 120 pixels wide needs 120 +
    // 24 + 16 = 160.
    for (int column = 0; column < 3; ++column) {
        const int picture = column == 0 ? 16 + 8 : 0;
        const int needed = metrics.horizontalAdvance(row->text(column)) + picture + 16;
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
    // The type's integer value indexes LogKinds directly, so the table has to follow LogType's
    // order entry for entry.
    const LogKind& kind = LogKinds[int(type)];
    row->setIcon(0, ImageLists::icon16(kind.picture));
    // A balloon needs all three: a kind that allows it, the balloon option ticked, and a system
    // tray. It asks to stay for 10000 ms.
    if (kind.balloon && chbLogEventsBH->isChecked() && QSystemTrayIcon::isSystemTrayAvailable())
        CoolTrayIcon->showMessage(server, message, kind.icon, 10000);
}

void TFormMain::acLogEventExecute()
{
    // The action's picture doubles as the panel's state. While it shows LogCollapse, a click
    // shrinks the panel to 25 pixels and switches to LogExpand; otherwise the panel goes back to
    // 140 pixels.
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
    // Maps the window's tick mode onto the list's own; any mode other than All or None becomes
    // Invert.
    CheckListBoxLogEvents->SetTicks(mode == LogTickMode::All    ? LogEventList::Ticks::All
                                    : mode == LogTickMode::None ? LogEventList::Ticks::None
                                                                : LogEventList::Ticks::Invert);
}

void TFormMain::PanelLogResize()
{
    // Resizes that come before the window is initialized leave the columns alone.
    if (!Initialized)
        return;
    CheckListBoxLogEvents->FitColumns();
}

void TFormMain::SetActionImage(QAction* action, int index)
{
    // The index is kept as a property beside the icon, because acLogEventExecute reads it back to
    // tell which picture the action shows.
    action->setProperty("ImageIndex", index);
    action->setIcon(ImageLists::icon16(index));
}
