/*
 * Builds the Overview page's filter row and server table inside the given page widget, and builds
 * the table's popup and its "Show Columns" submenu on the menu owner. Filter edits, row selection,
 * double-clicks and popup entries leave the page as signals. The window calls rebuild, removeRow
 * and rowChanged to keep the model's rows in step with its elements. Each "Show Columns" entry
 * shows its column by giving it a nonzero width and hides it by setting the width to 0. The
 * entry's "Tag" property carries that width to and from the properties store.
 */
#include "views/OverviewPage.h"

#include "app/TPropertiesStore.h"
#include "app/UiBuilders.h"
#include "model/TQVRDElement.h"
#include "views/ColourStripeDelegate.h"
#include "views/TagColours.h"
#include "views/TFrameOverview.h"
#include "views/TOverviewModel.h"

#include <QDir>
#include <QTreeView>
#include <QItemSelectionModel>

#include <algorithm>

using namespace UiBuilders;

namespace {

// One "Show Columns" entry: its object name, which the properties store keys on; its caption; its
// starting "Tag" width; and its starting tick.
struct ColumnEntry
{
    const char* name;
    // Must equal a TOverviewModel caption exactly, since columnOf matches on it; otherwise the
    // entry toggles no column.
    const char* caption;
    int tag;
    bool checked;
};

// "Show Columns", in menu order: the tag is the width the column had when last set through the menu.
const ColumnEntry ColumnEntries[] = {
    {"mitConnectionTime", "Connection Time", 120, true},
    {"mitUsername", "Username", 120, true},
    {"mitDomain", "Domain", 70, true},
    {"mitDescription", "Description", 80, true},
    {"mitFolder", "Folder", 70, true},
    {"mitFilename", "Filename", 80, false},
    {"mitRDPPort", "RDP Port", 50, true},
    {"mitConnectToConsole", "Connect To Console", 50, true},
    {"mitSmartSize", "Smart Size", 50, true},
    {"mitCreationTime", "Creation Time", 80, true},
    {"mitLastWrite", "Last Write", 80, true},
    {"mitAlias", "Alias", 50, true},
};

// The model's column of a "Show Columns" entry, by its caption; -1 when none.
int columnOf(const QAction* entry)
{
    // Linear search over the model's captions; an entry whose text matches no caption gets -1, and
    // every caller then leaves the header alone.
    for (int column = 0; column < TOverviewModel::ColumnCount; ++column)
        if (TOverviewModel::Caption(column) == entry->text())
            return column;
    return -1;
}

} // namespace

OverviewPage::OverviewPage(QWidget* page, QWidget* menuOwner) : QObject(menuOwner)
{
    // vbox gives page the vertical layout that is fetched back through qobject_cast below, so it
    // has to run before that cast.
    vbox(page, 4);
    auto* search = new QHBoxLayout;
    search->setSpacing(4);
    m_filterEdit = named(new QLineEdit(page), "EditFilter");
    auto* lookFor = named(new QLabel("&Look for:", page), "LabelLookFor");
    lookFor->setBuddy(m_filterEdit);
    m_clearButton = flatButton(page, "SpeedButtonClearSearch", 49, "Clear");
    search->addWidget(lookFor);
    search->addWidget(m_filterEdit, 1);
    search->addWidget(m_clearButton);
    m_frame = new TFrameOverview(page);
    // Without CustomContextMenu the table would not emit customContextMenuRequested, and the popup
    // connected below would never show.
    m_frame->ListViewOverviewFilter->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = qobject_cast<QVBoxLayout*>(page->layout());
    layout->addLayout(search);
    layout->addWidget(m_frame, 1);

    m_columnsMenu = makeMenu(menuOwner, "RDPPort1", "Show Columns");
    // Each entry starts with the tick and Tag from ColumnEntries, and triggering it resizes its
    // column through showColumn.
    for (const ColumnEntry& column : ColumnEntries) {
        QAction* entry = named(new QAction(column.caption, menuOwner), column.name);
        entry->setCheckable(true);
        entry->setChecked(column.checked);
        entry->setProperty("Tag", column.tag);
        m_columnsMenu->addAction(entry);
        m_columnEntries.append(entry);
        connect(entry, &QAction::triggered, this, [this, entry] { showColumn(entry); });
    }
    m_editServers = makeAction(menuOwner, "mitOverviewEditServer", "Edit Server", 21);
    m_wake = makeAction(menuOwner, "mitOverviewWake", "Wake", -1);
    m_menu = makeMenu(menuOwner, "PopupMenuOverview");
    // The ticks and the edit entry's text are refreshed each time, just before the popup opens.
    connect(m_menu, &QMenu::aboutToShow, this, &OverviewPage::prepareMenu);

    QTreeView* list = m_frame->ListViewOverviewFilter;
    connect(m_filterEdit, &QLineEdit::textChanged, this, &OverviewPage::filterChanged);
    // Clearing fires textChanged, so the clear button also emits filterChanged.
    connect(m_clearButton, &QToolButton::clicked, m_filterEdit, &QLineEdit::clear);
    // Queued: selecting the server in the tree may run the auto filter, which rebuilds this very
    // table; the table's own selection signal has ended by then.
    connect(
        list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] {
            // An empty file name, from no selected row or from a row without an element, emits
            // nothing.
            if (const QString file = firstSelectedFile(); !file.isEmpty())
                emit serverSelected(file);
        },
        Qt::QueuedConnection);
    connect(list, &QAbstractItemView::doubleClicked, this, [this] {
        // Taken before the tree selection, whose auto filter may rebuild the table.
        if (const QString file = firstSelectedFile(); !file.isEmpty())
            emit serverActivated(file);
    });
    // The position arrives in viewport coordinates and is mapped to the screen for popup.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& position) { m_menu->popup(list->viewport()->mapToGlobal(position)); });
    connect(m_editServers, &QAction::triggered, this, &OverviewPage::editServersRequested);
    connect(m_wake, &QAction::triggered, this, &OverviewPage::wakeServersRequested);
}

void OverviewPage::setMenuActions(const QList<QAction*>& serverActions, QAction* exportAction)
{
    // Clearing first makes each call replace the popup's contents instead of appending to them.
    m_menu->clear();
    m_menu->addActions(serverActions);
    m_menu->addSeparator();
    m_menu->addAction(m_wake);
    m_menu->addAction(m_editServers);
    m_menu->addSeparator();
    m_menu->addMenu(m_columnsMenu);
    m_menu->addSeparator();
    m_menu->addAction(exportAction);
}

void OverviewPage::registerStoredProperties(TPropertiesStore& store)
{
    // The entries whose width is kept as well as their tick.
    static const QStringList withTag{"mitDescription", "mitDomain",    "mitFilename", "mitFolder",
                                     "mitRDPPort",     "mitSmartSize", "mitUsername"};
    // Every name here has to be an object name from ColumnEntries, because the found entry is
    // dereferenced unchecked; mitAlias is left out, so its tick and width are not stored.
    static const QStringList stored{"mitConnectionTime", "mitConnectToConsole", "mitCreationTime",
                                    "mitDescription",    "mitDomain",           "mitFilename",
                                    "mitFolder",         "mitLastWrite",        "mitRDPPort",
                                    "mitSmartSize",      "mitUsername"};
    for (const QString& name : stored) {
        const auto entry = std::ranges::find(m_columnEntries, name, &QObject::objectName);
        // The entry's checked property is stored under the key "Checked".
        store.AddProperty(*entry, "checked", "Checked");
        // Entries outside withTag, such as mitConnectionTime and mitLastWrite, store only their
        // tick.
        if (withTag.contains(name))
            store.AddProperty(*entry, "Tag");
    }
}

QString OverviewPage::filter() const
{
    return m_filterEdit->text();
}

void OverviewPage::setFilterPath(const QString& path)
{
    // Setting the text fires textChanged, so filterChanged follows; the table only filters by the
    // path once rebuild runs.
    m_filterEdit->setText(QDir::toNativeSeparators(path));
}

void OverviewPage::clearFilter()
{
    m_filterEdit->clear();
}

void OverviewPage::focusFilter()
{
    m_filterEdit->setFocus();
}

void OverviewPage::rebuild(const TQVRDElementList& elements, const QString& rootFolder)
{
    // The filter is read from the edit at each call, so new filter text changes nothing until
    // rebuild is called again.
    m_frame->OverviewModel->Rebuild(elements, m_filterEdit->text(), rootFolder);
}

void OverviewPage::clear()
{
    m_frame->OverviewModel->Clear();
}

void OverviewPage::removeRow(const TQVRDElement* element)
{
    m_frame->OverviewModel->RemoveRow(element);
}

void OverviewPage::rowChanged(const TQVRDElement* element)
{
    m_frame->OverviewModel->RowChanged(element);
}

void OverviewPage::scrollTo(const TQVRDElement* element)
{
    const int row = m_frame->OverviewModel->Row(element);
    // A negative row means the element has no row in the table, and then nothing scrolls.
    if (row >= 0)
        m_frame->ListViewOverviewFilter->scrollTo(m_frame->OverviewModel->index(row, 0));
}

QList<TQVRDElement*> OverviewPage::selectedElements() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_frame->ListViewOverviewFilter->selectionModel()->selectedRows())
        rows.append(index.row());
    // selectedRows comes in selection order; sorting gives row order, so rows picked as 7, 2, 5
    // yield the elements of rows 2, 5, 7. Rows whose Element is null are skipped.
    std::sort(rows.begin(), rows.end());
    QList<TQVRDElement*> elements;
    for (const int row : rows)
        if (TQVRDElement* element = m_frame->OverviewModel->Element(row))
            elements.append(element);
    return elements;
}

QString OverviewPage::firstSelectedFile() const
{
    // The first of selectedRows is the first in selection order, not necessarily the topmost row.
    const QModelIndexList rows = m_frame->ListViewOverviewFilter->selectionModel()->selectedRows();
    const TQVRDElement* element =
        rows.isEmpty() ? nullptr : m_frame->OverviewModel->Element(rows.first().row());
    return element ? element->FileName : QString();
}

QList<bool> OverviewPage::visibleColumns() const
{
    const QTreeView* list = m_frame->ListViewOverviewFilter;
    QList<bool> visible;
    for (int column = 0; column < TOverviewModel::ColumnCount; ++column)
        visible << (!list->isColumnHidden(column) && list->columnWidth(column) > 0);
    return visible;
}

QList<int> OverviewPage::columnWidths() const
{
    QList<int> widths;
    const QHeaderView* header = m_frame->ListViewOverviewFilter->header();
    for (int column = 0; column < header->count(); ++column)
        widths.append(header->sectionSize(column));
    return widths;
}

void OverviewPage::setColumnWidths(const QList<int>& widths)
{
    QHeaderView* header = m_frame->ListViewOverviewFilter->header();
    // Stops at the shorter of the two: five widths on a longer header resize columns 0 to 4 and
    // leave the rest as they are.
    for (int column = 0; column < widths.size() && column < header->count(); ++column)
        header->resizeSection(column, widths[column]);
}

void OverviewPage::applyColumnEntryWidths()
{
    QHeaderView* header = m_frame->ListViewOverviewFilter->header();
    for (const QAction* entry : std::as_const(m_columnEntries)) {
        // The times of creation and last write keep their design widths.
        if (entry->objectName() == u"mitCreationTime" || entry->objectName() == u"mitLastWrite")
            continue;
        // Entries with no matching column are skipped; a Tag of 0 leaves its column collapsed.
        if (const int column = columnOf(entry); column >= 0)
            header->resizeSection(column, entry->property("Tag").toInt());
    }
}

void OverviewPage::showColumn(QAction* entry)
{
    const int column = columnOf(entry);
    if (column < 0)
        return;
    const int remembered = m_frame->RememberedWidth[column];
    // A ticked entry gets the frame's remembered width, or 50 when that is 0; an unticked entry
    // collapses to 0.
    const int width = entry->isChecked() ? (remembered != 0 ? remembered : 50) : 0;
    m_frame->ListViewOverviewFilter->header()->resizeSection(column, width);
    // The width becomes the entry's Tag, so unticking Domain stores 0, and ticking it again with
    // nothing remembered stores 50.
    entry->setProperty("Tag", width);
}

void OverviewPage::prepareMenu()
{
    // A tick says whether its column shows now: a stored width may show a column whose tick was off.
    const QHeaderView* header = m_frame->ListViewOverviewFilter->header();
    for (QAction* entry : std::as_const(m_columnEntries))
        if (const int column = columnOf(entry); column >= 0)
            entry->setChecked(!header->isSectionHidden(column) && header->sectionSize(column) > 0);
    const qsizetype selected = m_frame->ListViewOverviewFilter->selectionModel()->selectedRows().size();
    // The entry reads "Edit Servers" only when more than one row is selected.
    m_editServers->setText(selected > 1 ? QStringLiteral("Edit Servers") : QStringLiteral("Edit Server"));
}

// The picture number is unused; only the first row whose element has this file name is repainted,
// and rows after it are not looked at.
void OverviewPage::setPicture(const QString& fileName, int)
{
    const TOverviewModel* model = m_frame->OverviewModel;
    for (int row = 0; row < model->rowCount(); ++row)
        if (const TQVRDElement* element = model->Element(row); element && element->FileName == fileName) {
            m_frame->OverviewModel->RowChanged(element);
            return;
        }
}

void OverviewPage::setTagColours(TagColours* colours)
{
    TOverviewModel* model = m_frame->OverviewModel;
    QTreeView* table = m_frame->ListViewOverviewFilter;
    // model and colours are captured as raw pointers and read at every paint, so colours has to
    // stay alive as long as the delegate paints.
    auto colourOf = [model, colours](const QModelIndex& index) {
        return colours->ofServer(model->Element(index.row()));
    };
    table->setItemDelegateForColumn(TOverviewModel::ColName,
                                    new ColourStripeDelegate(std::move(colourOf), table));
    // Any tag change repaints the whole viewport, so every row's stripe is redrawn.
    connect(colours, &TagColours::changed, table->viewport(), qOverload<>(&QWidget::update));
}
