#include "app/TreeNode.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {
constexpr int ElementRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;
} // namespace

namespace TreeNode {

TQVRDElement* Element(const QTreeWidgetItem* node)
{
    return node ? static_cast<TQVRDElement*>(node->data(0, ElementRole).value<void*>()) : nullptr;
}

void SetElement(QTreeWidgetItem* node, TQVRDElement* element)
{
    node->setData(0, ElementRole, QVariant::fromValue(static_cast<void*>(element)));
}

QString Name(const QTreeWidgetItem* node)
{
    return node ? node->data(0, NameRole).toString() : QString();
}

void SetName(QTreeWidgetItem* node, const QString& name)
{
    node->setData(0, NameRole, name);
}

bool IsFolder(const QTreeWidgetItem* node)
{
    return node && !Element(node);
}

int AbsoluteIndex(const QTreeWidgetItem* node)
{
    if (!node || !node->treeWidget())
        return -1;
    int index = 0;
    for (QTreeWidgetItemIterator it(node->treeWidget()); *it; ++it, ++index)
        if (*it == node)
            return index;
    return -1;
}

} // namespace TreeNode
