/*
 * Builds and runs the Log page. A vertical splitter holds a foldable event-filter panel on top and
 * the log list below it. The fold action's picture records whether the panel is open: toggleFilter
 * reads that picture to pick the other state, and finishStartup sets it from the stored height.
 * New entries go to the top of the list, and a column widens to fit each entry. The page's event
 * filter turns clicks on the title into folds. After start-up it also refits the filter's columns
 * whenever the filter is resized or shown.
 */
#include "views/EventLogPage.h"

#include "app/UiBuilders.h"
#include "core/Pictures.h"
#include "core/TimeText.h"
#include "views/LogEventList.h"
#include "views/PaneHeight.h"

#include <QDateTime>

using namespace UiBuilders;

namespace {

// A row's picture by LogType.
const int LogPictures[] = {16, 42, 45, 2, 1, 46, 16};

} // namespace

EventLogPage::EventLogPage(QWidget* page, QWidget* owner) : QObject(owner)
{
    // The fold action belongs to owner, the window, not to this object.
    m_foldAction = makeAction(owner, "acLogEvent", QString(), 53, {}, "Details");

    auto* splitter = named(new QSplitter(Qt::Vertical, page), "SplitterLog");
    splitter->setChildrenCollapsible(false);
    // The page gets a vertical layout, and the splitter fills it.
    vbox(page)->layout()->addWidget(splitter);

    m_filterPanel = vbox(named(new QWidget(splitter), "PanelLog"), 4);
    m_filterPanel->setMinimumHeight(25); // folded, only the title row shows
    auto* title = new QHBoxLayout;
    m_filterTitle = named(heading("Log Events", m_filterPanel), "LabelLogEvents");
    m_foldButton = named(new QToolButton(m_filterPanel), "SpeedButtonLogEvent");
    m_foldButton->setAutoRaise(true);
    m_foldButton->setDefaultAction(m_foldAction);
    title->addWidget(m_filterTitle);
    title->addStretch(1);
    title->addWidget(m_foldButton);
    m_filter = named(new LogEventList(m_filterPanel), "CheckListBoxLogEvents");
    m_filter->setContextMenuPolicy(Qt::CustomContextMenu);
    // The panel's layout was made by vbox above; it is cast back here so the title row and the
    // filter can be added to it.
    auto* panelLayout = qobject_cast<QVBoxLayout*>(m_filterPanel->layout());
    panelLayout->addLayout(title);
    panelLayout->addWidget(m_filter, 1);

    m_filterMenu = makeMenu(owner, "pomLogEvents");
    m_tickAll = makeAction(owner, "Selectall1", "Select all", -1);
    m_tickNone = makeAction(owner, "Selectnone1", "Select none", -1);
    m_tickInverted = makeAction(owner, "Selectreverse1", "Select reverse", -1);
    m_filterMenu->addActions({m_tickAll, m_tickNone, m_tickInverted});

    m_log = named(new QTreeWidget(splitter), "ListViewLog");
    m_log->setHeaderLabels({"Timestamp", "Server", "Message", "Details"});
    m_log->setRootIsDecorated(false);
    m_log->setUniformRowHeights(true);
    m_log->setAlternatingRowColors(true);
    m_log->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_log->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_log->header()->setSectionResizeMode(QHeaderView::Interactive);
    // The starting widths of Timestamp, Server and Message; Details takes whatever width the
    // header gives it.
    m_log->header()->resizeSection(0, 150);
    m_log->header()->resizeSection(1, 100);
    m_log->header()->resizeSection(2, 250);

    splitter->addWidget(m_filterPanel);
    splitter->addWidget(m_log);
    // The log gets the stretch, so when the window grows the filter keeps its height and the log
    // takes the extra.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({139, 400});
    // The splitter's sizes only apply once it is laid out, so the panel is also given the height
    // of 139 directly.
    m_filterPanel->resize(m_filterPanel->width(), 139);

    connect(m_foldAction, &QAction::triggered, this, &EventLogPage::toggleFilter);
    connect(m_tickAll, &QAction::triggered, this, [this] { m_filter->SetTicks(LogEventList::Ticks::All); });
    connect(m_tickNone, &QAction::triggered, this, [this] { m_filter->SetTicks(LogEventList::Ticks::None); });
    connect(m_tickInverted, &QAction::triggered, this,
            [this] { m_filter->SetTicks(LogEventList::Ticks::Invert); });
    // A list's context-menu position is in viewport coordinates, so it is mapped from the viewport
    // to place the menu.
    connect(m_filter, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        m_filterMenu->popup(m_filter->viewport()->mapToGlobal(position));
    });
    // Both filters feed eventFilter: one refits the filter's columns, the other folds on a click
    // of the title.
    m_filter->installEventFilter(this);
    m_filterTitle->installEventFilter(this);
}

void EventLogPage::bind(AppSettings& settings)
{
    m_filter->Bind(settings);
}

void EventLogPage::registerStoredProperties(TPropertiesStore& store)
{
    registerPaneHeight(store, m_filterPanel);
}

void EventLogPage::finishStartup()
{
    // A stored height below 100 counts as folded, so the fold button offers to open the panel.
    if (m_filterPanel->height() < 100)
        setPicture(m_foldAction, Picture::LogExpand);
    m_started = true;
    // The first refit happens here; eventFilter skips refits until m_started is set.
    m_filter->FitColumns();
}

void EventLogPage::addEntry(const QString& server, const QString& message, LogType type,
                            const QString& details)
{
    auto* row = new QTreeWidgetItem;
    row->setText(0, DateTimeText(QDateTime::currentDateTime()));
    row->setText(1, server);
    row->setText(2, message);
    row->setText(3, details);
    // Long texts show whole in their tool tips.
    row->setToolTip(2, message);
    row->setToolTip(3, details);
    // Index 0 makes the newest entry the top row.
    m_log->insertTopLevelItem(0, row);
    // A column grows to show what the new row holds (measured on the row alone: the log has no
    // limit); the user may narrow it again.
    QHeaderView* header = m_log->header();
    const QFontMetrics metrics = m_log->fontMetrics();
    // Only Timestamp, Server and Message are measured; the Details column is never widened here.
    for (int column = 0; column < 3; ++column) {
        // Column 0 also shows the row's icon, so it needs 24 more pixels. Every column adds 16
        // more: a timestamp measuring 120 pixels needs 160, so the column grows from 150 to 160.
        const int picture = column == 0 ? 16 + 8 : 0;
        const int needed = metrics.horizontalAdvance(row->text(column)) + picture + 16;
        if (header->sectionSize(column) < needed)
            header->resizeSection(column, needed);
    }
    // The picture is looked up by the type's number in LogPictures.
    row->setIcon(0, ImageLists::icon16(LogPictures[int(type)]));
    emit entryAdded(server, message, type);
}

void EventLogPage::toggleFilter()
{
    // The collapse picture shows while the panel is open, so seeing it here means the panel should
    // fold.
    if (m_foldAction->property("ImageIndex").toInt() == Picture::LogCollapse) {
        setPicture(m_foldAction, Picture::LogExpand);
        m_filterPanel->setFixedHeight(25);
    } else {
        setPicture(m_foldAction, Picture::LogCollapse);
        // A fixed height, not a resize, so the splitter cannot drag the panel away from its folded
        // or open size.
        m_filterPanel->setFixedHeight(140);
    }
}

bool EventLogPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filterTitle && event->type() == QEvent::MouseButtonRelease) {
        m_foldAction->trigger();
        // The release is swallowed once it has triggered the fold action, so the button and the
        // title fold the panel the same way.
        return true;
    }
    // A Resize or Show before finishStartup is ignored.
    if (watched == m_filter && m_started &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        m_filter->FitColumns();
    return QObject::eventFilter(watched, event);
}
