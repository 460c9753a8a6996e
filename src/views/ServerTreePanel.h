#pragma once

// The server tree of the "Server" panel: the folders below the root folder and their servers, the
// node pictures, moving by drag and drop, and the tree's context menu.
//
//   design name                          member
//   PanelServerList                      m_panel (header strip and tree)
//   PanelServerListHeader                m_header
//   SpeedButton1 ("Look for")            m_lookFor
//   TreeViewRDP                          m_tree
//   PopupMenuServer                      m_menu
//   ServerTasks1                         m_serverTasksMenu
//   Valuetoclipboard1                    m_clipboardMenu
//   Adress1, Caption1, Description1,     copyAddressToClipboard(), copyCaptionToClipboard(),
//   Domain1, Name1, Username1            copyDescriptionToClipboard(), copyDomainToClipboard(),
//                                        copyNameToClipboard(), copyUsernameToClipboard()
//   Expandall1, Collapseall1             m_expandAll, m_collapseAll
//
// Each node carries its element (TreeNode). The panel tells the window what the user did through
// signals; folders are named by their path below the root ("/Customers/Berlin"), and the folder and
// server commands it asks for name their folders on disk: the root folder and that path.

#include "core/ActionState.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QDragMoveEvent;
class QFrame;
class QKeyEvent;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TagColours;
class TQVRDElement;
struct CatalogueNode;

class ServerTreePanel : public QObject
{
    Q_OBJECT

public:
    // The widgets are made in parent (the "Server" panel's splitter); the menus belong to owner.
    // rootFolder gives the folder on disk the tree shows.
    ServerTreePanel(QWidget* parent, QWidget* owner, std::function<QString()> rootFolder);

    // The panel as a whole, to place it in the splitter.
    QWidget* widget() const;
    // The tree itself: what the favourites take drags from.
    const QWidget* dragSource() const;
    // The context menu: the groups of the window's actions, separated, then the panel's own entries.
    void setMenuActions(const QList<QList<QAction*>>& groups);
    // "Server Tasks": one entry per task name.
    void setServerTasks(const QStringList& names);

    // Shows the catalogue's tree instead of what was there.
    void fill(const CatalogueNode& root);
    void clear();
    // Folder nodes show their count of children after their name, or their name alone.
    void showFolderCounts(bool counts);
    // The colour tags, as a stripe at each node's left: a server's (its own, else its folder's) and
    // a folder's own. The tree paints again when they change.
    void setTagColours(TagColours* colours);
    // Each server node takes the caption the function makes for its element.
    void setServerCaptions(const std::function<QString(const TQVRDElement&)>& captionOf);

    // The selected node's server; nullptr for a folder or nothing.
    TQVRDElement* currentServer() const;
    // The selected node, for the commands that work on nodes; nullptr for nothing.
    QTreeWidgetItem* currentNode() const;
    // The selected node's caption, and the path of the folder it is in (a folder: its own path).
    QString currentCaption() const;
    // What kind of node is selected.
    ActionState::Selection selection() const;
    // The node at a path below the root ("/Customers/Berlin"), or nullptr.
    QTreeWidgetItem* nodeAt(const QString& path) const;
    // The folder on disk a node stands for: a folder's own, a server's folder, the root for none.
    QString folderOf(const QTreeWidgetItem* node) const;
    // The position of the selected node in a walk of all nodes, -1 for none; selectAt() selects
    // the node at a position, or the last one when there are fewer.
    int currentPosition() const;
    void selectAt(int position);
    void selectFirst();
    // The element's node: selected when select, its caption and pictures set where given (-1
    // keeps a picture). False when the element has no node.
    bool updateServer(const TQVRDElement* element, bool select, const QString* caption, int image,
                      int selectedImage);
    void setFocus();
    // The selected node and the scroll place; leavePlace() also leaves the selection quietly, so
    // that nothing asks for an element a scan drops, and returnTo() puts both back.
    struct Place
    {
        QTreeWidgetItem* node = nullptr;
        int scroll = 0;
    };
    Place leavePlace();
    void returnTo(const Place& place);
    bool isEmpty() const;
    // Every server node shows its element's connection state, as a new tree would.
    void resetServerPictures();
    // Runs rebuild, which reads the nodes again, and keeps what the user looks at: the selected
    // node by its path (or its nearest folder when it is gone), the open folders and the scroll
    // place. selectionChanged follows only when the selection now stands for another node.
    void rebuildKeepingView(const std::function<void()>& rebuild);

public slots:
    // The tags may have changed: the visible nodes are painted again.
    void refreshColours();
    // The commands on the selected node: each asks for its operation by a signal below, with the
    // folders on disk it works on, or does nothing when the selection does not fit it.
    void requestAddServer();
    void requestAddFolder();
    void requestRenameFolder();
    void requestDeleteFolder();
    void requestOpenFolder();
    // The selected node dropped onto the folder node target (a drop does this once its drag has
    // ended); nothing for a target that is no folder, or the node itself.
    void requestMoveTo(QTreeWidgetItem* target);
    // A "Server Tasks" entry for the selected server, while the window shows.
    void requestServerTask(const QString& name);
    void copyAddressToClipboard();
    void copyCaptionToClipboard();
    void copyDescriptionToClipboard();
    void copyDomainToClipboard();
    void copyNameToClipboard();
    void copyUsernameToClipboard();

signals:
    // The selection changed (also to nothing).
    void selectionChanged();
    // A double-click on a server.
    void serverActivated();
    // Keys on the tree: Enter, Alt+Enter, Insert, Delete.
    void connectPressed();
    void editPressed();
    void addPressed();
    void deletePressed();
    void lookForRequested();
    // A new server in folder; shownFolder is its path below the root, as the dialog names it.
    void addServerRequested(const QString& folder, const QString& shownFolder);
    // A new folder in parentFolder (none: nothing is selected), or in rootFolder.
    void addFolderRequested(const QString& rootFolder, const QString& parentFolder);
    void renameFolderRequested(const QString& folder, const QString& parentFolder);
    void deleteFolderRequested(const QString& folder);
    void openFolderRequested(const QString& folder);
    // A server's file or a folder into targetFolder; the shown paths are below the root.
    void moveRequested(const QString& source, const QString& shownSource, const QString& targetFolder,
                       const QString& shownTarget);
    void serverTaskChosen(const QString& fileName, const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPressed(QKeyEvent* event);
    void selectAtMouse(const QPoint& position);
    bool acceptsDrag(QDragMoveEvent* event) const;
    // The selected server's value, where the window shows; nothing else is copied.
    void copyOfServer(const std::function<QString(const TQVRDElement&)>& valueOf);

    std::function<QString()> m_rootFolder;
    QWidget* m_panel = nullptr;
    QFrame* m_header = nullptr;
    QToolButton* m_lookFor = nullptr;
    QTreeWidget* m_tree = nullptr;
    QMenu* m_menu = nullptr;
    QMenu* m_serverTasksMenu = nullptr;
    QMenu* m_clipboardMenu = nullptr;
    QAction* m_expandAll = nullptr;
    QAction* m_collapseAll = nullptr;
};
