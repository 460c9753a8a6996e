/*
 * Builds the server tree panel: a header strip with a "Look for" button above a one-column tree
 * whose nodes come from a catalogue and carry their elements through TreeNode, plus the tree's
 * context menu with its task and clipboard submenus. User actions reach the window only as
 * signals, which name folders by their path below the root and, on disk, by m_rootFolder() plus
 * that path. One event filter serves both the tree and its viewport: it turns keys into signals
 * and handles selecting by mouse, address hints and drag and drop. A drop asks for its move only
 * after the drag has ended. Rebuilds and scans go through rebuildKeepingView() or leavePlace() and
 * returnTo(), which block the tree's signals so that the same server chosen again does not count
 * as a new selection.
 */
#include "views/ServerTreePanel.h"

#include "app/TreeNode.h"
#include "app/UiBuilders.h"
#include "core/Catalogue.h"
#include "core/Pictures.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "views/ColourStripeDelegate.h"
#include "views/DragAnswer.h"
#include "views/TagColours.h"

#include <QClipboard>
#include <QDragMoveEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidgetItemIterator>

using namespace UiBuilders;

namespace {

// A node not yet in the tree: filling it then costs no change notifications.
QTreeWidgetItem* newNode(const QString& caption, int image, int selectedImage,
                         TQVRDElement* element = nullptr)
{
    // The selected picture is set apart from the plain one, so a node can look different while
    // selected. Folders pass no element, and a null element is what selection() and the commands
    // test through TreeNode::Element.
    QTreeWidgetItem* node = TreeNode::Create(caption, element);
    TreeNode::SetImages(node, image, selectedImage);
    return node;
}

// Walks the catalogue depth first and keeps catalogue order. Each folder's children are built into
// a detached list of their own before the folder is appended. Example: folder A holding servers x
// and y yields one node A whose two children are attached before A goes into nodes.
void addNodes(const CatalogueNode& folder, QList<QTreeWidgetItem*>& nodes)
{
    // Reserves room only for this level; each subfolder's own list reserves for its own children.
    nodes.reserve(int(folder.children.size()));
    for (const CatalogueNode& child : folder.children) {
        if (child.isFolder()) {
            QTreeWidgetItem* node = newNode(child.name, Picture::Folder, Picture::FolderSelected);
            QList<QTreeWidgetItem*> children;
            addNodes(child, children);
            node->addChildren(children); // filled before it joins the tree: no change notifications
            nodes.append(node);
        } else {
            // A connected server shows the same picture whether selected or not, while a
            // disconnected one switches to ServerSelected when selected; resetServerPictures()
            // applies the same rule.
            nodes.append(
                child.element->Connected
                    ? newNode(child.name, Picture::Connected, Picture::Connected, child.element)
                    : newNode(child.name, Picture::Disconnected, Picture::ServerSelected, child.element));
        }
    }
}

} // namespace

// The panel's widgets hang under parent, while the menus and actions belong to owner, which is
// also this object's QObject parent. The context menu starts empty and is filled by
// setMenuActions().
ServerTreePanel::ServerTreePanel(QWidget* parent, QWidget* owner, std::function<QString()> rootFolder)
    : QObject(owner), m_rootFolder(std::move(rootFolder))
{
    m_panel = vbox(named(new QWidget(parent), "PanelServerList"));
    m_tree = named(new QTreeWidget(m_panel), "TreeViewRDP");
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    // No in-place editing; the tree's text is only ever set by this class.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setDragEnabled(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setMouseTracking(true); // the hint follows the server under the mouse
    m_lookFor = flatButton(m_panel, "SpeedButton1", 48, "Look for");
    m_header = headerStrip(m_panel, "PanelServerListHeader", 6, "&Server List", m_tree);
    m_header->layout()->addWidget(m_lookFor);
    m_panel->layout()->addWidget(m_header);
    m_panel->layout()->addWidget(m_tree);

    m_serverTasksMenu = makeMenu(owner, "ServerTasks1", "Server Tasks"); // filled from the task grid
    m_clipboardMenu = makeMenu(owner, "Valuetoclipboard1", "Value to clipboard");
    // copies and captions are paired by position, so entry i of one goes with entry i of the
    // other; both arrays must keep the same order and length.
    const std::pair<const char*, void (ServerTreePanel::*)()> copies[] = {
        {"Adress1", &ServerTreePanel::copyAddressToClipboard},
        {"Caption1", &ServerTreePanel::copyCaptionToClipboard},
        {"Description1", &ServerTreePanel::copyDescriptionToClipboard},
        {"Domain1", &ServerTreePanel::copyDomainToClipboard},
        {"Name1", &ServerTreePanel::copyNameToClipboard},
        {"Username1", &ServerTreePanel::copyUsernameToClipboard},
    };
    const char* const captions[] = {"Address", "Caption", "Description", "Domain", "Name", "Username"};
    int index = 0;
    for (const auto& [name, copy] : copies) {
        QAction* entry = makeAction(owner, name, captions[index++], -1);
        connect(entry, &QAction::triggered, this, copy);
        m_clipboardMenu->addAction(entry);
    }
    m_expandAll = makeAction(owner, "Expandall1", "Full expand", -1);
    m_collapseAll = makeAction(owner, "Collapseall1", "Full collapse", -1);
    m_menu = makeMenu(owner, "PopupMenuServer");

    connect(m_lookFor, &QToolButton::clicked, this, &ServerTreePanel::lookForRequested);
    connect(m_expandAll, &QAction::triggered, m_tree, &QTreeWidget::expandAll);
    connect(m_collapseAll, &QAction::triggered, m_tree, &QTreeWidget::collapseAll);
    // The tree's tooltip becomes the current server's address, or is cleared for a folder or for
    // no selection. Every change of current item, including to nothing, is passed on as
    // selectionChanged unless the tree's signals are blocked.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        const TQVRDElement* element = TreeNode::Element(current);
        m_tree->setToolTip(element ? element->RDPFile->FullAddress : QString());
        emit selectionChanged();
    });
    // Only folders swap between the closed and open folder pictures; server nodes keep their
    // connection pictures.
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* node) {
        if (TreeNode::IsFolder(node))
            TreeNode::SetImages(node, Picture::Folder, Picture::FolderSelected);
    });
    connect(m_tree, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* node) {
        if (TreeNode::IsFolder(node))
            TreeNode::SetImages(node, Picture::FolderOpen, Picture::FolderOpenSelected);
    });
    // A double-click on a folder emits nothing, which leaves it to the tree's own expand and
    // collapse.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (TreeNode::Element(node))
            emit serverActivated();
    });
    // The node under the mouse becomes current before the menu opens, so the menu's commands act
    // on what was clicked. A click on empty space makes nothing current.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        selectAtMouse(position);
        m_menu->popup(m_tree->viewport()->mapToGlobal(position));
    });
    // Drops are handled by the filter on the viewport; the filter on the tree itself acts only on
    // key presses.
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
}

QWidget* ServerTreePanel::widget() const
{
    return m_panel;
}

const QWidget* ServerTreePanel::dragSource() const
{
    return m_tree;
}

// Clears and rebuilds the whole menu on each call, so a second call replaces the window's groups
// rather than adding to them. Example: groups [[a, b], [c]] give a, b, separator, c, then the two
// submenus, a separator, Full expand and Full collapse.
void ServerTreePanel::setMenuActions(const QList<QList<QAction*>>& groups)
{
    m_menu->clear();
    for (int group = 0; group < groups.size(); ++group) {
        if (group > 0)
            m_menu->addSeparator();
        m_menu->addActions(groups[group]);
    }
    m_menu->addMenu(m_serverTasksMenu);
    m_menu->addMenu(m_clipboardMenu);
    m_menu->addSeparator();
    m_menu->addActions({m_expandAll, m_collapseAll});
}

// Each call replaces every entry. The lambda captures the name as given, not the escaped text, so
// a task "R&D" is shown from "R&&D" yet reaches serverTaskChosen as "R&D".
void ServerTreePanel::setServerTasks(const QStringList& names)
{
    m_serverTasksMenu->clear();
    for (const QString& name : names) {
        // A "&" in a name is shown, never taken as an accelerator.
        QAction* entry = m_serverTasksMenu->addAction(QString(name).replace('&', QLatin1String("&&")));
        connect(entry, &QAction::triggered, this, [this, name] { requestServerTask(name); });
    }
}

// Nodes are built completely off the tree and added in one call with painting off. The new nodes
// are appended at the top level, so what was there stays unless clear() ran first.
void ServerTreePanel::fill(const CatalogueNode& root)
{
    QList<QTreeWidgetItem*> nodes;
    addNodes(root, nodes);
    m_tree->setUpdatesEnabled(false);
    m_tree->addTopLevelItems(nodes);
    m_tree->setUpdatesEnabled(true);
}

void ServerTreePanel::clear()
{
    // Signals are blocked, so emptying the tree fires no currentItemChanged and therefore no
    // selectionChanged.
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
}

// The base is TreeNode::Name, not the shown text, so switching counts on twice never gives "A (2)
// (2)". childCount counts servers and subfolders one level deep: a folder with 3 servers and 1
// subfolder shows "Customers (4)".
void ServerTreePanel::showFolderCounts(bool counts)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (!TreeNode::IsFolder(node))
            continue;
        const QString name = TreeNode::Name(node);
        node->setText(0, counts ? QStringLiteral("%1 (%2)").arg(name).arg(node->childCount()) : name);
    }
}

void ServerTreePanel::setTagColours(TagColours* colours)
{
    // The colour is looked up at paint time for each index, so refreshColours() only has to
    // repaint. A folder is looked up by the tag colours' own root folder plus the node's path, not
    // by m_rootFolder().
    auto colourOf = [this, colours](const QModelIndex& index) {
        const QTreeWidgetItem* node = m_tree->itemFromIndex(index);
        if (!node)
            return QColor();
        if (const TQVRDElement* element = TreeNode::Element(node))
            return colours->ofServer(element);
        return colours->ofFolder(colours->rootFolder() + TreeNode::Path(node));
    };
    m_tree->setItemDelegate(new ColourStripeDelegate(std::move(colourOf), m_tree));
    connect(colours, &TagColours::changed, this, &ServerTreePanel::refreshColours);
}

void ServerTreePanel::refreshColours()
{
    m_tree->viewport()->update();
}

void ServerTreePanel::setServerCaptions(const std::function<QString(const TQVRDElement&)>& captionOf)
{
    // The view hears of the change once: a change notice per node made a keystroke cost almost half
    // a second for 10,000 servers.
    bool changed = false;
    {
        // Blocking the model, not the tree, silences the per-node change notices, and the single
        // viewport update below stands in for them. Text already equal to the new caption is left
        // alone, so a pass with no differences costs no repaint.
        const QSignalBlocker quiet(m_tree->model());
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            const TQVRDElement* element = TreeNode::Element(*it);
            if (!element)
                continue; // folders keep their names
            const QString caption = captionOf(*element);
            if ((*it)->text(0) != caption) {
                (*it)->setText(0, caption);
                changed = true;
            }
        }
    }
    if (changed)
        m_tree->viewport()->update();
}

TQVRDElement* ServerTreePanel::currentServer() const
{
    return TreeNode::Element(m_tree->currentItem());
}

QTreeWidgetItem* ServerTreePanel::currentNode() const
{
    return m_tree->currentItem();
}

QString ServerTreePanel::currentCaption() const
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    return node ? node->text(0) : QString();
}

// Checked in order: no node, a node with an element, then a folder by its child count. An empty
// folder is therefore one with no children at all.
ActionState::Selection ServerTreePanel::selection() const
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    return !node                     ? ActionState::Selection::Nothing
           : TreeNode::Element(node) ? ActionState::Selection::Server
           : node->childCount() == 0 ? ActionState::Selection::EmptyFolder
                                     : ActionState::Selection::Folder;
}

// A linear walk over every node in tree order; the first node whose path matches wins.
QTreeWidgetItem* ServerTreePanel::nodeAt(const QString& path) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (TreeNode::Path(*it) == path)
            return *it;
    return nullptr;
}

// A server is replaced by its parent, so servers in the same folder give the same result. A
// top-level server has no parent and so gives the same result as no node.
QString ServerTreePanel::folderOf(const QTreeWidgetItem* node) const
{
    if (node && !TreeNode::IsFolder(node))
        node = node->parent();
    return m_rootFolder() + TreeNode::Path(node);
}

// Example: with server x selected in /A, folder is the root plus /A and shownFolder is /A; with
// folder /A selected, both name /A itself.
void ServerTreePanel::requestAddServer()
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    // A selected server puts the new one beside it: the folder named is the server's own folder.
    const QTreeWidgetItem* folderNode = TreeNode::Element(node) ? node->parent() : node;
    emit addServerRequested(folderOf(node), TreeNode::Path(folderNode));
}

// Unlike requestAddServer(), nothing selected or a top-level server sends an empty parent folder,
// and the root goes separately.
void ServerTreePanel::requestAddFolder()
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    if (node && !TreeNode::IsFolder(node))
        node = node->parent(); // beside a selected server, none for one at the top
    emit addFolderRequested(m_rootFolder(), node ? folderOf(node) : QString());
}

// The parent folder is folderOf() of the folder's parent node, which is the root for a top-level
// folder.
void ServerTreePanel::requestRenameFolder()
{
    if (const QTreeWidgetItem* node = m_tree->currentItem(); TreeNode::IsFolder(node))
        emit renameFolderRequested(folderOf(node), folderOf(node->parent()));
}

void ServerTreePanel::requestDeleteFolder()
{
    if (const QTreeWidgetItem* node = m_tree->currentItem(); TreeNode::IsFolder(node))
        emit deleteFolderRequested(folderOf(node));
}

// Any node works; a server opens the folder it sits in, as folderOf() gives it.
void ServerTreePanel::requestOpenFolder()
{
    if (const QTreeWidgetItem* node = m_tree->currentItem())
        emit openFolderRequested(folderOf(node));
}

// A server is moved by its file and a folder by its folder on disk. Nothing is asked when nothing
// is selected, the target is no folder, or the node is the target.
void ServerTreePanel::requestMoveTo(QTreeWidgetItem* target)
{
    const QTreeWidgetItem* node = m_tree->currentItem();
    if (!node || !TreeNode::IsFolder(target) || node == target)
        return;
    const TQVRDElement* element = TreeNode::Element(node);
    emit moveRequested(element ? element->FileName : folderOf(node), TreeNode::Path(node), folderOf(target),
                       TreeNode::Path(target));
}

void ServerTreePanel::requestServerTask(const QString& name)
{
    // A hidden window names no selected server.
    if (const TQVRDElement* element = currentServer(); element && m_tree->window()->isVisible())
        emit serverTaskChosen(element->FileName, name);
}

int ServerTreePanel::currentPosition() const
{
    return TreeNode::AbsoluteIndex(m_tree->currentItem());
}

// Walks the same tree order as nodeAt(), keeping the last node seen. Example: with 5 nodes,
// position 7 runs out and selects the fifth; a negative position or an empty tree selects nothing.
void ServerTreePanel::selectAt(int position)
{
    if (position < 0)
        return;
    QTreeWidgetItem* last = nullptr;
    int index = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it, ++index) {
        last = *it;
        if (index == position)
            break;
    }
    if (last)
        m_tree->setCurrentItem(last);
}

// Selecting here is not blocked, so selectionChanged follows as for any change of current item.
void ServerTreePanel::selectFirst()
{
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

// Stops at the first node that carries element, compared by pointer. The selection is not blocked
// here, so select emits selectionChanged when the node was not already current.
bool ServerTreePanel::updateServer(const TQVRDElement* element, bool select, const QString* caption,
                                   int image, int selectedImage)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (TreeNode::Element(node) != element)
            continue;
        if (select)
            m_tree->setCurrentItem(node);
        if (caption)
            node->setText(0, *caption);
        if (image >= 0 || selectedImage >= 0)
            TreeNode::SetImages(node, image, selectedImage);
        return true;
    }
    return false;
}

void ServerTreePanel::setFocus()
{
    m_tree->setFocus();
}

void ServerTreePanel::copyOfServer(const std::function<QString(const TQVRDElement&)>& valueOf)
{
    // A hidden window names no selected server.
    const TQVRDElement* element = currentServer();
    if (element && m_tree->window()->isVisible())
        QGuiApplication::clipboard()->setText(valueOf(*element));
}

void ServerTreePanel::copyAddressToClipboard()
{
    copyOfServer([](const TQVRDElement& element) { return element.RDPFile->FullAddress; });
}

void ServerTreePanel::copyCaptionToClipboard()
{
    // Folders too: the caption is the node's.
    if (const QTreeWidgetItem* node = m_tree->currentItem(); node && m_tree->window()->isVisible())
        QGuiApplication::clipboard()->setText(node->text(0));
}

void ServerTreePanel::copyDescriptionToClipboard()
{
    copyOfServer([](const TQVRDElement& element) { return element.RDPFile->Description; });
}

void ServerTreePanel::copyDomainToClipboard()
{
    copyOfServer([](const TQVRDElement& element) { return element.RDPFile->Domain; });
}

void ServerTreePanel::copyNameToClipboard()
{
    copyOfServer([](const TQVRDElement& element) { return element.Name; });
}

void ServerTreePanel::copyUsernameToClipboard()
{
    copyOfServer([](const TQVRDElement& element) { return element.RDPFile->UserName; });
}

// Returns true for the keys it turns into signals, and the filter then keeps them from the tree;
// any other key, and Enter with Shift or Ctrl, goes on to the tree's own handling. Delete and
// Insert fire whatever modifiers are held. Alt with the keypad Enter carries KeypadModifier as
// well, so it matches neither Enter case.
bool ServerTreePanel::keyPressed(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        emit deletePressed();
        return true;
    case Qt::Key_Insert:
        emit addPressed();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() == Qt::AltModifier) {
            emit editPressed();
            return true;
        }
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            emit connectPressed();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// itemAt() on empty space gives null, which clears the selection.
void ServerTreePanel::selectAtMouse(const QPoint& position)
{
    m_tree->setCurrentItem(m_tree->itemAt(position));
}

// Only the tree's own drags over a folder node are accepted, so drags from elsewhere and places
// over servers or empty space are refused as the drag moves.
bool ServerTreePanel::acceptsDrag(QDragMoveEvent* event) const
{
    return event->source() == m_tree && TreeNode::IsFolder(m_tree->itemAt(event->position().toPoint()));
}

// Key presses on the tree go to keyPressed(); any other event on the tree passes through
// untouched.
bool ServerTreePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress)
        return keyPressed(static_cast<QKeyEvent*>(event));
    if (watched == m_tree)
        return QObject::eventFilter(watched, event);
    // Else the viewport, the only other object watched; no call into the tree here, as the tree
    // may be on its way out.
    switch (event->type()) {
    // Selects before the tree's own press handling, which still runs because the event is not
    // consumed.
    case QEvent::MouseButtonPress:
        selectAtMouse(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::ToolTip: {
        // The hint of a server is its address, looked up when the mouse rests on it.
        auto* help = static_cast<QHelpEvent*>(event);
        const TQVRDElement* element = TreeNode::Element(m_tree->itemAt(help->pos()));
        if (element && !element->RDPFile->FullAddress.isEmpty())
            QToolTip::showText(help->globalPos(), element->RDPFile->FullAddress, m_tree);
        else
            QToolTip::hideText();
        // Returning true in both branches keeps the default tooltip handling from running.
        return true;
    }
    case QEvent::DragEnter: {
        // A drag starts over the node it carries, which is no place to drop it; refusing the
        // entry would refuse every move that follows, so the tree's own drags are let in here
        // and each place is answered as the drag moves.
        auto* drag = static_cast<QDragEnterEvent*>(event);
        return answerDrag(drag, drag->source() == m_tree);
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        return answerDrag(drag, acceptsDrag(drag));
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Drops from elsewhere, or onto servers or empty space, are still accepted with no action
        // and lead to no move.
        QTreeWidgetItem* target = m_tree->itemAt(drop->position().toPoint());
        // The tree never moves its own items: the move happens on disk and a refresh follows.
        drop->setDropAction(Qt::IgnoreAction);
        drop->accept();
        // After the drag has ended: the move asks first, in a loop of its own.
        if (drop->source() == m_tree && TreeNode::IsFolder(target))
            QTimer::singleShot(0, this, [this, path = TreeNode::Path(target)] {
                // The tree may have been filled again meanwhile: the folder is found by its path.
                if (QTreeWidgetItem* folder = nodeAt(path))
                    requestMoveTo(folder);
            });
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// Everything to restore is taken before rebuild() replaces the nodes: the selected path and
// element, the path of every expanded node and the scroll value.
void ServerTreePanel::rebuildKeepingView(const std::function<void()>& rebuild)
{
    QTreeWidgetItem* current = m_tree->currentItem();
    const QString selected = TreeNode::Path(current);
    const TQVRDElement* selectedElement = TreeNode::Element(current);
    QSet<QString> expanded;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->isExpanded())
            expanded.insert(TreeNode::Path(*it));
    const int scroll = m_tree->verticalScrollBar()->value();

    QTreeWidgetItem* now = nullptr;
    {
        // The node that stands for the same server must not look like a new selection, which
        // would show the server in the settings panel again and drop unsaved edits there.
        const QSignalBlocker blocker(m_tree);
        rebuild();
        QHash<QString, QTreeWidgetItem*> nodes;
        // One walk both reopens the expanded folders by path, with their open picture, and indexes
        // every node by path for the selection lookup.
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            const QString path = TreeNode::Path(*it);
            nodes.insert(path, *it);
            if (expanded.contains(path)) {
                (*it)->setExpanded(true);
                TreeNode::SetImages(*it, Picture::FolderOpen, Picture::FolderOpenSelected);
            }
        }
        // Falls back by dropping the last path part until a node is found. Example: if /A/B/x is
        // gone but /A/B is present, /A/B/x misses and /A/B hits. If even /A is gone, "/A" shortens
        // to an empty path and the loop ends with now null.
        for (QString path = selected; !path.isEmpty() && !now; path = path.left(path.lastIndexOf(u'/')))
            now = nodes.value(path);
        // When something was selected but no ancestor survives, the current item left by the
        // rebuild stays; a selection that was empty is restored as none.
        if (now || selected.isEmpty())
            m_tree->setCurrentItem(now);
    }
    // The layout is forced so the scroll bar has the rebuilt tree's range before the old value is
    // put back.
    m_tree->doItemsLayout();
    m_tree->verticalScrollBar()->setValue(scroll);
    // Signalled once, after the block, when the current node or its server differs from before.
    // Examples: a server replaced by its folder, or a node at the same path that now carries
    // another element.
    if (m_tree->currentItem() != now || TreeNode::Element(now) != selectedElement)
        emit selectionChanged();
}

// returnTo() sets place.node back as it is, so that node must still be in the tree when it is
// called.
ServerTreePanel::Place ServerTreePanel::leavePlace()
{
    const Place place{m_tree->currentItem(), m_tree->verticalScrollBar()->value()};
    if (place.node) {
        const QSignalBlocker blocker(m_tree);
        m_tree->setCurrentItem(nullptr);
    }
    return place;
}

void ServerTreePanel::returnTo(const Place& place)
{
    const QSignalBlocker blocker(m_tree);
    m_tree->setCurrentItem(place.node);
    m_tree->verticalScrollBar()->setValue(place.scroll);
}

bool ServerTreePanel::isEmpty() const
{
    return m_tree->topLevelItemCount() == 0;
}

// Uses the same picture rule as addNodes and sets only the nodes whose pictures differ, with the
// tree's signals blocked.
void ServerTreePanel::resetServerPictures()
{
    const QSignalBlocker blocker(m_tree);
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (const TQVRDElement* element = TreeNode::Element(*it)) {
            const int image = element->Connected ? Picture::Connected : Picture::Disconnected;
            const int selectedImage = element->Connected ? Picture::Connected : Picture::ServerSelected;
            if (TreeNode::Image(*it) != image || TreeNode::SelectedImage(*it) != selectedImage)
                TreeNode::SetImages(*it, image, selectedImage);
        }
}
