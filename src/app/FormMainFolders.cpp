// Folder commands and moving servers and folders by drag and drop: the tree names the folders,
// ServerCommands does the work.
#include "app/TFormMain.h"

#include "app/MainActions.h"
#include "app/ServerCommands.h"
#include "app/TreeNode.h"
#include "model/TQVRDElement.h"
#include "views/ServerTreePanel.h"

#include <QAction>
#include <QTreeWidget>

// Connects the folder actions and the tree's drop signal; each acts on the tree's current node,
// with disk paths built as the root folder plus the node's TreeNode::Path.
void TFormMain::WireFolders()
{
    connect(m_actions->addFolder(), &QAction::triggered, this, [this] {
        QTreeWidgetItem* node = m_serverTree->currentNode();
        // On a server node, the folder it sits in is used; a node without a parent gives a null
        // node, and addFolder is then given an empty folder.
        if (node && !TreeNode::IsFolder(node))
            node = node->parent();
        m_commands->addFolder(GetConnectionRootFolder(),
                              node ? GetConnectionRootFolder() + TreeNode::Path(node) : QString());
    });
    connect(m_actions->renameFolder(), &QAction::triggered, this, [this] {
        QTreeWidgetItem* node = m_serverTree->currentNode();
        if (node && TreeNode::IsFolder(node))
            m_commands->renameFolder(GetNodeFolder(node), GetNodeFolder(node->parent()));
    });
    connect(m_actions->deleteFolder(), &QAction::triggered, this, [this] {
        QTreeWidgetItem* node = m_serverTree->currentNode();
        if (node && TreeNode::IsFolder(node))
            m_commands->deleteFolder(GetConnectionRootFolder() + TreeNode::Path(node));
    });
    connect(m_serverTree, &ServerTreePanel::droppedOnFolder, this, [this](const QString& folderPath) {
        // A drop on a path with no node in the tree is ignored.
        if (QTreeWidgetItem* target = m_serverTree->nodeAt(folderPath))
            TreeViewRDPDragDrop(target);
    });
}

void TFormMain::TreeViewRDPDragDrop(QTreeWidgetItem* target)
{
    QTreeWidgetItem* node = m_serverTree->currentNode();
    // Only a folder can take a drop, and a node cannot be dropped on itself.
    if (!node || !TreeNode::IsFolder(target) || node == target)
        return;
    const TQVRDElement* element = TreeNode::Element(node);
    // A server is moved by its file; a folder by its path below the root folder.
    const QString source = element ? element->FileName : GetConnectionRootFolder() + TreeNode::Path(node);
    m_commands->move(source, TreeNode::Path(node), GetConnectionRootFolder() + TreeNode::Path(target),
                     TreeNode::Path(target));
}
