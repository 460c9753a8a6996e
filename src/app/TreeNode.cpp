/*
 * Stores the data of server-tree nodes in the items themselves. A server node is a QTreeWidgetItem
 * subclass with its own type() that holds the element pointer; a folder is a plain item. The real
 * name lives in a data role apart from the caption, and both picture indexes are packed into one
 * int in another role. The icons built from a picture pair are cached, keyed by the same packed
 * number.
 */
#include "app/TreeNode.h"

#include "platform/ImageLists.h"

#include <QCoreApplication>
#include <QHash>
#include <QIcon>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int NameRole = Qt::UserRole + 1;
// Packing holds only while the selected picture is below 100: pictures 12 and 7 pack to 1207,
// which Image reads back as 12 and SelectedImage as 7.
constexpr int ImagesRole = Qt::UserRole + 2; // picture * 100 + selected picture, one value per node

QHash<int, QIcon>& NodeIcons()
{
    // The hash is built once, on first use. The post routine empties it when QCoreApplication is
    // destroyed, so no pixmap outlives the application.
    static auto* const icons = [] {
        auto* created = new QHash<int, QIcon>;
        qAddPostRoutine([] { NodeIcons().clear(); }); // the pixmaps go before the application does
        return created;
    }();
    return *icons;
}

// One icon per picture pair, shared by every node that shows it rather than a copy per node.
QIcon NodeIcon(int image, int selectedImage)
{
    // operator[] inserts a null icon on the first request for a pair, so isNull marks a slot whose
    // pixmaps are not yet added.
    QIcon& icon = NodeIcons()[image * 100 + selectedImage];
    if (icon.isNull()) {
        icon.addPixmap(ImageLists::icon16(image).pixmap(16), QIcon::Normal);
        icon.addPixmap(ImageLists::icon16(selectedImage).pixmap(16), QIcon::Selected);
    }
    return icon;
}

class ServerNode : public QTreeWidgetItem
{
public:
    // The distinct item type lets Element recognise server nodes through type(), with no
    // dynamic_cast.
    static constexpr int Type = QTreeWidgetItem::UserType + 1;
    ServerNode(const QString& caption, TQVRDElement* element)
        : QTreeWidgetItem(QStringList{caption}, Type), element(element)
    {}
    TQVRDElement* const element;
};

} // namespace

namespace TreeNode {

QTreeWidgetItem* Create(const QString& name, TQVRDElement* element)
{
    QTreeWidgetItem* node = element ? new ServerNode(name, element) : new QTreeWidgetItem(QStringList{name});
    SetName(node, name);
    return node;
}

TQVRDElement* Element(const QTreeWidgetItem* node)
{
    // The static_cast happens only after the type check. Folders and null give nullptr.
    return node && node->type() == ServerNode::Type ? static_cast<const ServerNode*>(node)->element : nullptr;
}

QString Name(const QTreeWidgetItem* node)
{
    return node ? node->data(0, NameRole).toString() : QString();
}

void SetName(QTreeWidgetItem* node, const QString& name)
{
    node->setData(0, NameRole, name);
}

void SetImages(QTreeWidgetItem* node, int image, int selectedImage)
{
    // A negative index keeps the stored one. If the stored value is 1207, SetImages(node, -1, 5)
    // stores 1205. A node that never had images reads 0 for both.
    if (image < 0)
        image = Image(node);
    if (selectedImage < 0)
        selectedImage = SelectedImage(node);
    node->setData(0, ImagesRole, image * 100 + selectedImage);
    node->setIcon(0, NodeIcon(image, selectedImage));
}

int Image(const QTreeWidgetItem* node)
{
    return node->data(0, ImagesRole).toInt() / 100;
}

int SelectedImage(const QTreeWidgetItem* node)
{
    return node->data(0, ImagesRole).toInt() % 100;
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
    // A pre-order walk over the whole tree, counting until it reaches the node, so the cost grows
    // with the nodes that come before it.
    for (QTreeWidgetItemIterator it(node->treeWidget()); *it; ++it, ++index)
        if (*it == node)
            return index;
    return -1;
}

QString Path(const QTreeWidgetItem* node)
{
    // The recursion stops at a top-level node, whose parent is null, so server "b" in top folder
    // "A" gives "/A/b".
    return node ? Path(node->parent()) + u'/' + Name(node) : QString();
}

} // namespace TreeNode
