// The favourites and most-recently-used lists above the server tree: adding, removing and ordering
// favourites, removing MRU rows, choosing a row, folding the panels. Every row carries its server's
// file path, so two servers of one name never mix.
#include "app/TFormMain.h"

#include "app/TDockPanel.h"
#include "app/TreeNode.h"
#include "core/Catalogue.h"
#include "model/TQVRDElement.h"
#include "platform/ImageLists.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QDragMoveEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

namespace {

// Hands a widget's events to a function; true from it swallows the event.
class EventHook : public QObject
{
public:
    // The hook's parent is the watched object, so the hook is deleted with it.
    EventHook(QObject* watched, std::function<bool(QEvent*)> handler)
        : QObject(watched), m_handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }
    // The handler's answer is the filter's: true keeps the event from the widget.
    bool eventFilter(QObject*, QEvent* event) override { return m_handler(event); }

private:
    std::function<bool(QEvent*)> m_handler;
};

bool IsEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Both the main Return key and the keypad's Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A pane of the server panel's splitter takes the height; the tree below gives or takes the rest.
void SetPaneHeight(QWidget* pane, int height)
{
    auto* splitter = qobject_cast<QSplitter*>(pane->parentWidget());
    const int index = splitter ? splitter->indexOf(pane) : -1;
    // Outside a splitter, or while the splitter is hidden, the pane is resized directly.
    if (index < 0 || !splitter->isVisible()) {
        pane->resize(pane->width(), height);
        return;
    }
    QList<int> sizes = splitter->sizes();
    const int last = int(sizes.size()) - 1;
    // The last pane absorbs the change, so the total stays the same. With sizes {100, 50, 300},
    // pane 0 and height 30, the last pane gets 300 + 100 − 30 = 370, giving {30, 50, 370}. When
    // the pane itself is last, only its own size changes.
    if (last != index)
        sizes[last] = std::max(0, sizes[last] + sizes[index] - height);
    sizes[index] = height;
    splitter->setSizes(sizes);
}

} // namespace

void TFormMain::WireFavorites()
{
    connect(acFavAdd, &QAction::triggered, this, &TFormMain::acFavAddExecute);
    connect(acFavRemove, &QAction::triggered, this, &TFormMain::acFavRemoveExecute);
    connect(pomFavMoveup, &QAction::triggered, this, &TFormMain::pomFavMoveupClick);
    connect(pomFavMovedown, &QAction::triggered, this, &TFormMain::pomFavMovedownClick);
    connect(acFavPanel, &QAction::triggered, this, &TFormMain::acFavPanelExecute);
    connect(acMRURemove, &QAction::triggered, this, &TFormMain::acMRURemoveExecute);
    connect(UpDownMRU, &QSpinBox::valueChanged, this, &TFormMain::UpDownMRUClick);

    // The menu's entries are enabled or disabled for the current selection just before it opens.
    connect(ListViewFav, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        PopupMenuFavPopup();
        PopupMenuFav->popup(ListViewFav->viewport()->mapToGlobal(position));
    });
    connect(ListViewMRU, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        pomMRU->popup(ListViewMRU->viewport()->mapToGlobal(position));
    });
    // Queued: choosing a row may select a tree node, whose auto filter rebuilds other views; the
    // list's own selection signal has ended by then.
    connect(ListViewFav->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormMain::ListViewFavChange, Qt::QueuedConnection);
    connect(ListViewMRU->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFormMain::ListViewMRUChange, Qt::QueuedConnection);
    connect(ListViewFav, &QAbstractItemView::doubleClicked, this, &TFormMain::ListViewFavDblClick);
    connect(ListViewMRU, &QAbstractItemView::doubleClicked, this, &TFormMain::ListViewMRUDblClick);
    // Enter in a list acts like a double-click and is swallowed, so the view does not also act on
    // the key.
    new EventHook(ListViewFav, [this](QEvent* event) {
        if (!IsEnter(event))
            return false;
        ListViewFavDblClick();
        return true;
    });
    new EventHook(ListViewMRU, [this](QEvent* event) {
        if (!IsEnter(event))
            return false;
        ListViewMRUDblClick();
        return true;
    });
    // A click on a header folds its panel.
    new EventHook(PanelFavHeader, [this](QEvent* event) {
        // Returns false, so the header still receives its release.
        if (event->type() == QEvent::MouseButtonRelease)
            acFavPanel->trigger();
        return false;
    });
    new EventHook(PanelMRUHeader, [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease)
            acMRUPanelClick();
        return false;
    });

    // Servers dragged from the tree become favourites. The list handles the drop itself, so its
    // model never decodes what is dropped.
    ListViewFav->viewport()->setAcceptDrops(true);
    new EventHook(ListViewFav->viewport(), [this](QEvent* event) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // A drag is taken only when it comes from the server tree and the tree's current node
            // holds a server.
            if (drag->source() == TreeViewRDP && TreeNode::Element(TreeViewRDP->currentItem()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // The drop is reported as a copy, and the server added is the tree's current node, not
            // anything read from the drag's data.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (drop->source() == TreeViewRDP)
                acFavAddExecute();
            return true;
        }
        default:
            return false;
        }
    });
}

int TFormMain::SelectedListRow(const QTreeView* list) const
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    // Only the first selected row counts; −1 means nothing is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TFormMain::SelectAndConnect(TQVRDElement* element)
{
    if (!element)
        return;
    if (!UpdateServerNode(element, true, nullptr, -1, -1)) {
        // A server whose file vanished while its session runs has no node to select: the row shows
        // its session, and never connects whatever the tree has selected.
        if (TDockPanel* page = m_sessionPages.value(element)) {
            SetMainTabVisible(page, true);
            TabContainerDockSiteMain->setCurrentWidget(page);
        }
        return;
    }
    // The tree gets focus only when its dock is shown.
    if (DockPanelServer->isVisible())
        TreeViewRDP->setFocus();
    // Reached only once the element's own node has been selected in the tree.
    acServerConnectToggleExecute();
}

// ---- favourites -----------------------------------------------------------------------------------

void TFormMain::acFavAddExecute()
{
    QTreeWidgetItem* node = TreeViewRDP->currentItem();
    TQVRDElement* element = TreeNode::Element(node);
    // Does nothing for a node without a server, such as a folder, or for a server that is already
    // a favourite.
    if (!element || m_catalogue->IsFavorite(element))
        return;
    // The rows and the catalogue's favourites stay in the same order.
    auto* caption = new QStandardItem(ImageLists::icon16(element->StatusImageIndex), node->text(0));
    // The caption carries the file path in PathRole, and the second column shows the path.
    caption->setData(element->FileName, PathRole);
    FavModel->appendRow({caption, new QStandardItem(element->FileName)});
    QList<FavoriteEntry> favorites = m_catalogue->Favorites();
    favorites.append({element->Name, element->FileName});
    m_catalogue->SetFavorites(favorites);
    UpdateStatus();
}

void TFormMain::acFavRemoveExecute()
{
    const int row = SelectedListRow(ListViewFav);
    if (row < 0)
        return;
    if (prompts().message("Confirm delete",
                          "Do you realy want to delete Entry \"" + FavModel->item(row, 0)->text() + "\"?",
                          Prompts::Icon::None, Prompts::Yes | Prompts::No) != Prompts::Yes)
        return;
    FavModel->removeRow(row);
    QList<FavoriteEntry> favorites = m_catalogue->Favorites();
    // The model row is always removed, but the catalogue is only changed when it has a favourite
    // at that row.
    if (row < favorites.size())
        favorites.removeAt(row);
    m_catalogue->SetFavorites(favorites);
    UpdateStatus();
}

namespace {

void MoveRow(QStandardItemModel* model, QTreeView* list, int from, int to)
{
    // The selection follows the moved row, so clicking again keeps moving the same favourite.
    model->insertRow(to, model->takeRow(from));
    list->selectionModel()->setCurrentIndex(model->index(to, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

void TFormMain::pomFavMoveupClick()
{
    const int row = SelectedListRow(ListViewFav);
    // Row 0 cannot move up, and −1 means nothing is selected.
    if (row <= 0)
        return;
    QList<FavoriteEntry> favorites = m_catalogue->Favorites();
    // The catalogue is swapped only when it has both entries; the rows are moved either way.
    if (row < favorites.size())
        favorites.swapItemsAt(row, row - 1);
    m_catalogue->SetFavorites(favorites);
    MoveRow(FavModel, ListViewFav, row, row - 1);
}

void TFormMain::pomFavMovedownClick()
{
    const int row = SelectedListRow(ListViewFav);
    // The last row cannot move down.
    if (row < 0 || row + 1 >= FavModel->rowCount())
        return;
    QList<FavoriteEntry> favorites = m_catalogue->Favorites();
    if (row + 1 < favorites.size())
        favorites.swapItemsAt(row, row + 1);
    m_catalogue->SetFavorites(favorites);
    MoveRow(FavModel, ListViewFav, row, row + 1);
}

void TFormMain::PopupMenuFavPopup()
{
    const int row = SelectedListRow(ListViewFav);
    acFavRemove->setEnabled(row >= 0);
    pomFavMoveup->setEnabled(row > 0);
    pomFavMovedown->setEnabled(row >= 0 && row + 1 < FavModel->rowCount());
}

void TFormMain::ListViewFavChange()
{
    // Does nothing while the window closes or when automatic selection is switched off; the row
    // only selects its node and never connects.
    if (Closing || !CheckBoxAutoSelectServer->isChecked())
        return;
    if (TQVRDElement* element = ListRowElement(FavModel, SelectedListRow(ListViewFav)))
        UpdateServerNode(element, true, nullptr, -1, -1);
}

void TFormMain::ListViewFavDblClick()
{
    SelectAndConnect(ListRowElement(FavModel, SelectedListRow(ListViewFav)));
}

// ---- most recently used ---------------------------------------------------------------------------

void TFormMain::acMRURemoveExecute()
{
    const int row = SelectedListRow(ListViewMRU);
    TQVRDElement* element = ListRowElement(MRUModel, row);
    if (!element)
        return;
    // Back to 0, so the server stays off the list until it is connected again.
    MRUModel->removeRow(row);
    element->ConnectCount = 0;
}

void TFormMain::UpDownMRUClick()
{
    // A new MRU count from the spin box only leads to an UpdateStatus call.
    UpdateStatus();
}

void TFormMain::ListViewMRUChange()
{
    if (Closing || !CheckBoxAutoSelectServer->isChecked())
        return;
    // A row without an element does nothing.
    if (TQVRDElement* element = ListRowElement(MRUModel, SelectedListRow(ListViewMRU)))
        UpdateServerNode(element, true, nullptr, -1, -1);
}

void TFormMain::ListViewMRUDblClick()
{
    SelectAndConnect(ListRowElement(MRUModel, SelectedListRow(ListViewMRU)));
}

// ---- folding --------------------------------------------------------------------------------------

void TFormMain::acFavPanelExecute()
{
    ToggleListPanel(PanelFav, ListViewFav, ImageUp, ImageDown);
}

void TFormMain::acMRUPanelClick()
{
    ToggleListPanel(PanelMRU, ListViewMRU, ImageMRUUp, ImageMRUDown);
}

void TFormMain::ToggleListPanel(QWidget* panel, QWidget* list, QLabel* up, QLabel* down)
{
    // A flag, not a height: inside a splitter a height is never exact.
    const bool collapsed = panel->property("Collapsed").toBool();
    if (collapsed) {
        // The Tag property holds the height from before the fold; when it is unset or 0, the panel
        // opens at 100.
        const int height = panel->property("Tag").toInt() > 0 ? panel->property("Tag").toInt() : 100;
        list->show();
        // The cap set while folding is lifted before the height is restored, or the splitter could
        // not give the panel its height back.
        panel->setMaximumHeight(QWIDGETSIZE_MAX);
        SetPaneHeight(panel, height);
    } else {
        // The height is recorded before the list is hidden, while the panel still shows its full
        // height.
        panel->setProperty("Tag", panel->height());
        list->hide();
        // Folded to its header, which stays whole.
        const int header = (panel == PanelFav ? PanelFavHeader : PanelMRUHeader)->height();
        panel->setMaximumHeight(header);
        SetPaneHeight(panel, header);
    }
    panel->setProperty("Collapsed", !collapsed);
    // collapsed is the state from before this toggle: a panel that has just opened shows the up
    // picture, and a folded one shows the down picture.
    up->setVisible(collapsed);
    down->setVisible(!collapsed);
}
