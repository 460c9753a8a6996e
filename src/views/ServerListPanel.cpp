/*
 * Builds one of two server lists, favourites or most recently used, from a static Layout chosen by
 * kind, and keeps its rows in a QStandardItemModel whose first item in each row holds the server's
 * file path under PathRole. The window fills the list through setRows or appendRow and later edits
 * rows by path. The user's selections, activations, removals, moves and drops come back as
 * signals. One eventFilter watches the list, the header and, after acceptDropsFrom, the list's
 * viewport: resizes refit the first column, header clicks fold the panel and viewport events go to
 * dragEvent. Until setMenuActions runs, the menu is empty and m_remove stays null.
 */
#include "views/ServerListPanel.h"

#include "app/UiBuilders.h"
#include "platform/ImageLists.h"
#include "platform/Prompts.h"
#include "views/ColourStripeDelegate.h"
#include "views/DragAnswer.h"
#include "views/TagColours.h"
#include "views/PaneHeight.h"

#include <QDragMoveEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>

#include <algorithm>

using namespace UiBuilders;

namespace {

// The row's file path, kept in its caption item.
constexpr int PathRole = Qt::UserRole + 1;

// The kinds of cell a layout can list. makeItems builds one item per entry in order, and
// renameFile finds the FileName and Name cells by their index in that list. Both layouts put
// Caption first, and fileNameAt relies on that because it reads the path from column 0.
enum class Column
{
    Caption,
    FileName,
    Count,
    Name
};

// What tells the two lists apart.
struct Layout
{
    const char* panel;
    const char* header;
    int picture;
    const char* caption;
    const char* openArrow;
    const char* foldedArrow;
    const char* list;
    const char* model;
    const char* menu;
    // The columns in display order; their count sets the model's column count: two for favourites,
    // three for the most recently used.
    QList<Column> columns;
    // One label per column. The favourites' labels are empty strings.
    QStringList headerLabels;
    // Starting width in pixels of each column, applied in the constructor by index.
    QList<int> widths;
};

// Both layouts are function-local statics, built on the first call and returned by reference
// afterwards. Any kind other than Favorites gets the most-recently-used layout.
const Layout& layoutOf(ServerListPanel::Kind kind)
{
    static const Layout favorites{"PanelFav",
                                  "PanelFavHeader",
                                  32,
                                  "&Favorites",
                                  "ImageUp",
                                  "ImageDown",
                                  "ListViewFav",
                                  "FavModel",
                                  "PopupMenuFav",
                                  {Column::Caption, Column::FileName},
                                  {QString(), QString()},
                                  {190, 50}};
    static const Layout mostRecentlyUsed{"PanelMRU",
                                         "PanelMRUHeader",
                                         37,
                                         "&Most Recently Used",
                                         "ImageMRUUp",
                                         "ImageMRUDown",
                                         "ListViewMRU",
                                         "MRUModel",
                                         "pomMRU",
                                         {Column::Caption, Column::Count, Column::Name},
                                         {"Displayname", "MRUCount", "Name"},
                                         {190, 50, 58}};
    return kind == ServerListPanel::Kind::Favorites ? favorites : mostRecentlyUsed;
}

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast is sound only because of the type check above. Both the main Return key and the
    // keypad Enter count.
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

ServerListPanel::ServerListPanel(Kind kind, Prompts& prompts, QWidget* parent)
    : m_kind(kind), m_prompts(prompts)
{
    const Layout& layout = layoutOf(kind);
    m_panel = vbox(named(new QWidget(parent), layout.panel));
    // The panel widget becomes this object's QObject parent, so the object is deleted along with
    // the widgets it manages.
    setParent(m_panel);

    // The column count comes from the layout: 2 for favourites, 3 for the most recently used.
    m_model = named(new QStandardItemModel(0, int(layout.columns.size()), m_panel), layout.model);
    m_model->setHorizontalHeaderLabels(layout.headerLabels);
    m_list = listView(m_panel, layout.list, m_model, {});
    // Applies each column's starting width in turn. setDetailsShown may later narrow every column
    // after the first.
    for (int column = 0; column < layout.widths.size(); ++column)
        m_list->header()->resizeSection(column, layout.widths[column]);
    // Takes no drops itself: its model would decode whatever is dropped on it.
    m_list->setAcceptDrops(false);
    m_list->setDragDropMode(QAbstractItemView::NoDragDrop);

    // The header strip is added above the list, and its mouse releases fold the panel through
    // eventFilter.
    m_header = headerStrip(m_panel, layout.header, layout.picture, layout.caption, m_list);
    foldArrows(m_header, m_openArrow, layout.openArrow, m_foldedArrow, layout.foldedArrow);
    m_panel->layout()->addWidget(m_header);
    m_panel->layout()->addWidget(m_list);

    m_menu = makeMenu(m_panel, layout.menu);
    // Only favourites get move actions. m_moveUp stays null for the other kind, and setMenuActions
    // and updateRowActions test it for that reason.
    if (kind == Kind::Favorites) {
        m_moveUp = makeAction(m_panel, "pomFavMoveup", "move up", 54);
        m_moveDown = makeAction(m_panel, "pomFavMovedown", "move down", 55);
        connect(m_moveUp, &QAction::triggered, this, [this] { moveSelectedRow(-1); });
        connect(m_moveDown, &QAction::triggered, this, [this] { moveSelectedRow(+1); });
    }

    connect(m_list, &QWidget::customContextMenuRequested, this, &ServerListPanel::showMenu);
    // With nothing selected, selectedRow gives -1 and fileNameAt gives an empty string, so
    // clearing the selection emits nothing.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        updateRowActions();
        if (const QString fileName = fileNameAt(selectedRow()); !fileName.isEmpty())
            emit serverSelected(fileName);
    });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] {
        if (const QString fileName = fileNameAt(selectedRow()); !fileName.isEmpty())
            emit serverActivated(fileName);
    });
    // The viewport is not watched until acceptDropsFrom installs the filter on it.
    m_list->installEventFilter(this);
    m_header->installEventFilter(this);
}

QWidget* ServerListPanel::widget() const
{
    return m_panel;
}

// Rebuilds the menu from scratch on each call. For favourites with two server actions the menu
// reads: action, action, separator, remove, separator, move up, move down.
void ServerListPanel::setMenuActions(const QList<QAction*>& serverActions, QAction* remove)
{
    m_menu->clear();
    m_menu->addActions(serverActions);
    if (!serverActions.isEmpty())
        m_menu->addSeparator();
    m_menu->addAction(remove);
    if (m_moveUp) {
        m_menu->addSeparator();
        m_menu->addActions({m_moveUp, m_moveDown});
    }
    // Drops the link from the previous remove action. Passing the same action again therefore
    // leaves one connection, and a replaced action stops removing rows here.
    if (m_remove)
        disconnect(m_remove, nullptr, this, nullptr);
    m_remove = remove;
    connect(m_remove, &QAction::triggered, this, &ServerListPanel::removeSelectedRow);
}

// Only the viewport accepts drops; the list itself still refuses them. m_carriesServer is asked on
// every drag enter and move that comes from source.
void ServerListPanel::acceptDropsFrom(const QWidget* source, std::function<bool()> carriesServer)
{
    m_dropSource = source;
    m_carriesServer = std::move(carriesServer);
    m_list->viewport()->setAcceptDrops(true);
    m_list->viewport()->installEventFilter(this);
}

// ---- rows -------------------------------------------------------------------------------------------

QList<QStandardItem*> ServerListPanel::makeItems(const Row& row) const
{
    // Builds one item per layout column. Only the caption item carries the icon and the path. A
    // most-recently-used row becomes [caption with icon, count as text, name].
    QList<QStandardItem*> items;
    for (const Column column : layoutOf(m_kind).columns) {
        switch (column) {
        case Column::Caption: {
            auto* caption = new QStandardItem(ImageLists::icon16(row.picture), row.caption);
            caption->setData(row.fileName, PathRole);
            items.append(caption);
            break;
        }
        case Column::FileName:
            items.append(new QStandardItem(row.fileName));
            break;
        case Column::Count:
            items.append(new QStandardItem(QString::number(row.count)));
            break;
        case Column::Name:
            items.append(new QStandardItem(row.name));
            break;
        }
    }
    return items;
}

void ServerListPanel::setRows(const QList<Row>& rows)
{
    // Replaces every row, so selection and order come from rows alone.
    clear();
    for (const Row& row : rows)
        appendRow(row);
}

void ServerListPanel::appendRow(const Row& row)
{
    m_model->appendRow(makeItems(row));
}

void ServerListPanel::clear()
{
    m_model->removeRows(0, m_model->rowCount());
}

QStringList ServerListPanel::fileNames() const
{
    QStringList files;
    for (int row = 0; row < m_model->rowCount(); ++row)
        files.append(fileNameAt(row));
    return files;
}

// Any row outside the model, including the -1 used for "none selected", gives an empty string,
// which callers treat as no row.
QString ServerListPanel::fileNameAt(int row) const
{
    const QStandardItem* caption = m_model->item(row, 0);
    return caption ? caption->data(PathRole).toString() : QString();
}

int ServerListPanel::rowOf(const QString& fileName) const
{
    // Linear search. With duplicate paths it returns the first match, and -1 when nothing matches.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (fileNameAt(row) == fileName)
            return row;
    return -1;
}

int ServerListPanel::selectedRow() const
{
    // selectedRows lists only fully selected rows, and the first of them is taken.
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ServerListPanel::setCaptions(const CaptionOf& captionOf)
{
    // Only the caption text changes. A nullopt keeps the row's old caption, and the path and other
    // cells stay as they are.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (const std::optional<QString> caption = captionOf(fileNameAt(row)))
            m_model->item(row, 0)->setText(*caption);
}

void ServerListPanel::renameFile(const QString& oldFileName, const QString& newFileName,
                                 const QString& newName)
{
    const QList<Column>& columns = layoutOf(m_kind).columns;
    // Every row with the old path follows the rename. The loop starts at column 1 because the
    // caption item's text is left alone and only its PathRole data changes.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (fileNameAt(row) != oldFileName)
            continue;
        m_model->item(row, 0)->setData(newFileName, PathRole);
        for (int column = 1; column < columns.size(); ++column) {
            if (columns[column] == Column::FileName)
                m_model->item(row, column)->setText(newFileName);
            else if (columns[column] == Column::Name)
                m_model->item(row, column)->setText(newName);
        }
    }
}

void ServerListPanel::removeFile(const QString& fileName)
{
    // Walks backwards so that removing a row does not shift rows not yet checked. Every duplicate
    // of the path is removed.
    for (int row = m_model->rowCount() - 1; row >= 0; --row)
        if (fileNameAt(row) == fileName)
            m_model->removeRow(row);
}

void ServerListPanel::setPicture(const QString& fileName, int picture)
{
    // The icon is built once and shared by all matching rows.
    const QIcon icon = ImageLists::icon16(picture);
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (fileNameAt(row) == fileName)
            m_model->item(row, 0)->setIcon(icon);
}

// ---- the user's row actions ---------------------------------------------------------------------------

void ServerListPanel::removeSelectedRow()
{
    // With no selection the row is -1, the file is empty, and nothing happens.
    const int selected = selectedRow();
    const QString fileName = fileNameAt(selected);
    if (fileName.isEmpty())
        return;
    // Only favourites ask first; a most-recently-used row goes without a question.
    if (m_kind == Kind::Favorites &&
        m_prompts.message("Confirm delete",
                          "Do you realy want to delete Entry \"" + m_model->item(selected, 0)->text() + "\"?",
                          Prompts::Icon::None, Prompts::Yes | Prompts::No) != Prompts::Yes)
        return;
    // The question's event loop may have refilled the rows: the row is looked up again by its file.
    const int row = rowOf(fileName);
    if (row < 0)
        return;
    // The row is removed before the signal, so a handler that reads fileNames no longer sees it.
    m_model->removeRow(row);
    emit rowRemoved(fileName);
}

void ServerListPanel::moveSelectedRow(int by)
{
    const int from = selectedRow();
    const int to = from + by;
    // Example with 3 rows: row 2 moved by +1 gives to = 3, which is not below rowCount, so nothing
    // moves. Row 1 moved by -1 is taken out and reinserted at 0.
    if (from < 0 || to < 0 || to >= m_model->rowCount())
        return;
    m_model->insertRow(to, m_model->takeRow(from));
    // Selects the moved row again, so a repeated move carries on with the same row.
    m_list->selectionModel()->setCurrentIndex(m_model->index(to, 0), QItemSelectionModel::ClearAndSelect |
                                                                         QItemSelectionModel::Rows);
    emit rowsReordered(fileNames());
}

void ServerListPanel::updateRowActions()
{
    const int row = selectedRow();
    if (m_moveUp) {
        // Up needs a row above the selection. Down needs a selection with a row below it, so on a
        // one-row list both actions are off.
        m_moveUp->setEnabled(row > 0);
        m_moveDown->setEnabled(row >= 0 && row + 1 < m_model->rowCount());
    }
}

void ServerListPanel::showMenu(const QPoint& position)
{
    updateRowActions();
    // The window's status pass enables remove by the tree's selection; here the row decides.
    if (m_remove && m_kind == Kind::Favorites)
        m_remove->setEnabled(selectedRow() >= 0);
    // The requested position is in viewport coordinates and is mapped from the viewport to the
    // screen.
    m_menu->popup(m_list->viewport()->mapToGlobal(position));
}

// ---- size and folding -----------------------------------------------------------------------------

void ServerListPanel::setVisible(bool visible)
{
    m_panel->setVisible(visible);
}

void ServerListPanel::setDetailsShown(bool shown)
{
    m_list->setHeaderHidden(!shown);
    // Only the columns after the caption are hidden or shown, at width 0 or 50. The caption column
    // keeps its size.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_list->setColumnWidth(column, shown ? 50 : 0);
}

void ServerListPanel::fitFirstColumn()
{
    // A list 240 pixels wide gives the first column 215. A list narrower than 25 pixels gives 0
    // rather than a negative width.
    m_list->header()->resizeSection(0, std::max(0, m_list->width() - 25));
}

void ServerListPanel::toggleFolded()
{
    // A flag, not a height: inside a splitter a height is never exact.
    if (m_folded) {
        m_list->show();
        m_panel->setMaximumHeight(QWIDGETSIZE_MAX);
        // Reopens to the height saved when folding. It falls back to 100 if that height was 0,
        // which includes never having been folded.
        setPaneHeight(m_panel, m_openHeight > 0 ? m_openHeight : 100);
    } else {
        // The height is taken while the list is still shown, before hiding it shrinks the panel.
        m_openHeight = m_panel->height();
        m_list->hide();
        // Folded to its header, which stays whole.
        m_panel->setMaximumHeight(m_header->height());
        setPaneHeight(m_panel, m_header->height());
    }
    // The flag flips only after the heights are set, and the arrows then show the new state.
    m_folded = !m_folded;
    m_openArrow->setVisible(!m_folded);
    m_foldedArrow->setVisible(m_folded);
}

// ---- events -----------------------------------------------------------------------------------------

bool ServerListPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A resize is only observed and still reaches the list.
    if (watched == m_list) {
        if (event->type() == QEvent::Resize)
            fitFirstColumn();
        if (isEnter(event)) {
            if (const QString fileName = fileNameAt(selectedRow()); !fileName.isEmpty())
                emit serverActivated(fileName);
            // Enter is always consumed, even with nothing selected, so the list never handles it
            // itself.
            return true;
        }
    } else if (watched == m_header) {
        if (event->type() == QEvent::MouseButtonRelease)
            toggleFolded();
    } else if (watched == m_list->viewport()) {
        // Every viewport event is decided by dragEvent. That returns false for events other than
        // drags, so those carry on as usual.
        return dragEvent(event);
    }
    return QObject::eventFilter(watched, event);
}

bool ServerListPanel::dragEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    // A drag enter is handled like a drag move, since QDragEnterEvent derives from QDragMoveEvent.
    // Only drags from the registered source that carry a server get a yes.
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        return answerDrag(drag, drag->source() == m_dropSource && m_carriesServer());
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Every drop that reaches here is taken as a copy and kept from the list, so the model
        // never decodes it. Only a drop from m_dropSource emits serverDropped.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (drop->source() == m_dropSource)
            emit serverDropped();
        return true;
    }
    default:
        return false;
    }
}

void ServerListPanel::setTagColours(TagColours* colours,
                                    std::function<const TQVRDElement*(const QString& fileName)> serverOf)
{
    // The delegate asks on each paint, by the row's path, so reordered or refilled rows still get
    // their own server's colour.
    auto colourOf = [this, colours, serverOf = std::move(serverOf)](const QModelIndex& index) {
        return colours->ofServer(serverOf(fileNameAt(index.row())));
    };
    m_list->setItemDelegateForColumn(0, new ColourStripeDelegate(std::move(colourOf), m_list));
    connect(colours, &TagColours::changed, this, &ServerListPanel::refreshColours);
}

void ServerListPanel::refreshColours()
{
    // Repaints only the viewport; no row is rebuilt.
    m_list->viewport()->update();
}
