// Folder commands and moving servers and folders by drag and drop: the tree names the folders,
// ServerCommands does the work.
#include "app/TFormMain.h"

#include "app/ServerCommands.h"
#include "app/TreeNode.h"
#include "model/TQVRDElement.h"
#include "views/ServerTreePanel.h"

#include <QTreeWidget>

void TFormMain::acGroupAddExecute()
{
    QTreeWidgetItem* node = m_serverTree->currentNode();
    if (node && !TreeNode::IsFolder(node))
        node = node->parent();
    m_commands->addFolder(GetConnectionRootFolder(),
                          node ? GetConnectionRootFolder() + GetNodePath(node) : QString());
}

void TFormMain::acGroupRenExecute()
{
    QTreeWidgetItem* node = m_serverTree->currentNode();
    if (node && TreeNode::IsFolder(node))
        m_commands->renameFolder(GetNodeFolder(node), GetNodeFolder(node->parent()));
}

void TFormMain::acGroupDelExecute()
{
    QTreeWidgetItem* node = m_serverTree->currentNode();
    if (node && TreeNode::IsFolder(node))
        m_commands->deleteFolder(GetConnectionRootFolder() + GetNodePath(node));
}

void TFormMain::TreeViewRDPDragDrop(QTreeWidgetItem* target)
{
    QTreeWidgetItem* node = m_serverTree->currentNode();
    if (!node || !TreeNode::IsFolder(target) || node == target)
        return;
    const TQVRDElement* element = TreeNode::Element(node);
    const QString source = element ? element->FileName : GetConnectionRootFolder() + GetNodePath(node);
    m_commands->move(source, GetNodePath(node), GetConnectionRootFolder() + GetNodePath(target),
                     GetNodePath(target));
}
