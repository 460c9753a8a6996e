#pragma once

#include <QString>

class QTreeWidgetItem;
class TQVRDElement;

// What a server-tree node carries: its element (none for a folder) and its real name on disk,
// kept apart from the caption so that counts and caption templates never change a path. The
// element is a member of the node, never item data, so dragging a node never serialises a pointer.
namespace TreeNode {

// A node not yet in a tree: a server's when element is given, else a folder's.
QTreeWidgetItem* Create(const QString& name, TQVRDElement* element = nullptr);
TQVRDElement* Element(const QTreeWidgetItem* node);
QString Name(const QTreeWidgetItem* node);
void SetName(QTreeWidgetItem* node, const QString& name);
bool IsFolder(const QTreeWidgetItem* node);
// The node's picture and selected picture by index into the 16-pixel list; -1 keeps that one.
void SetImages(QTreeWidgetItem* node, int image, int selectedImage);
int Image(const QTreeWidgetItem* node);
int SelectedImage(const QTreeWidgetItem* node);
// The node's path below the root folder, "/Folder/Sub/name"; empty for none.
QString Path(const QTreeWidgetItem* node);
// Position of the node in a walk of all nodes, each before its children; -1 for none.
int AbsoluteIndex(const QTreeWidgetItem* node);

} // namespace TreeNode
