// The connection store: the root folder on disk scanned into elements and the server tree.
#include "app/TFormMain.h"

#include "editing/TFrameServer.h"

#include "core/RootFolder.h"
#include "core/TQVAppInfo.h"
#include "app/TreeNode.h"
#include "model/TQVRDElement.h"
#include "core/Catalogue.h"
#include "core/Pictures.h"
#include "model/TRDPFile.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// A node not yet in the tree: filling it then costs no change notifications.
QTreeWidgetItem* NewNode(const QString& caption, int image, int selectedImage,
                         TQVRDElement* element = nullptr)
{
    QTreeWidgetItem* node = TreeNode::Create(caption, element);
    TreeNode::SetImages(node, image, selectedImage);
    return node;
}

} // namespace

QString TFormMain::GetConnectionRootFolder() const
{
    return RootFolder::Resolve(EditConnectionRootFolder->text(), TQVAppInfo::StartDir());
}

QString TFormMain::GetNodePath(QTreeWidgetItem* node) const
{
    if (!node)
        return QString();
    return GetNodePath(node->parent()) + '/' + TreeNode::Name(node);
}

QString TFormMain::GetNodeFolder(QTreeWidgetItem* node) const
{
    if (!node)
        return GetConnectionRootFolder();
    if (TreeNode::IsFolder(node))
        return GetConnectionRootFolder() + GetNodePath(node);
    return GetConnectionRootFolder() + GetNodePath(node->parent());
}

namespace {

void AddNodes(const CatalogueNode& folder, QList<QTreeWidgetItem*>& nodes)
{
    nodes.reserve(int(folder.children.size()));
    for (const CatalogueNode& child : folder.children) {
        if (child.isFolder()) {
            QTreeWidgetItem* node = NewNode(child.name, Picture::Folder, Picture::FolderSelected);
            QList<QTreeWidgetItem*> children;
            AddNodes(child, children);
            node->addChildren(children); // filled before it joins the tree: no change notifications
            nodes.append(node);
        } else {
            nodes.append(
                child.element->Connected
                    ? NewNode(child.name, Picture::Connected, Picture::Connected, child.element)
                    : NewNode(child.name, Picture::Disconnected, Picture::ServerSelected, child.element));
        }
    }
}

} // namespace

void TFormMain::FillServerTree()
{
    QList<QTreeWidgetItem*> nodes;
    AddNodes(m_catalogue->Tree(), nodes);
    TreeViewRDP->setUpdatesEnabled(false);
    TreeViewRDP->addTopLevelItems(nodes);
    TreeViewRDP->setUpdatesEnabled(true);
}

void TFormMain::UpdateFolderCaptions()
{
    const bool counts = CheckBoxFolderCount->isChecked();
    for (QTreeWidgetItemIterator it(TreeViewRDP); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (!TreeNode::IsFolder(node))
            continue;
        const QString name = TreeNode::Name(node);
        node->setText(0, counts ? QStringLiteral("%1 (%2)").arg(name).arg(node->childCount()) : name);
    }
}

TQVRDElement* TFormMain::GetSelectedElement() const
{
    if (!isVisible())
        return nullptr;
    return TreeNode::Element(TreeViewRDP->currentItem());
}

void TFormMain::ReshowSettingsPanel()
{
    if (TQVRDElement* shown = FrameServer->ShownElement())
        FrameServer->ShowElement(shown);
}

void TFormMain::acReadConnectionsExecute()
{
    const int selected = TreeNode::AbsoluteIndex(TreeViewRDP->currentItem());
    // What the panel shows is shown again only when its file changed on disk: edits not saved yet
    // survive a refresh that found nothing new.
    const TQVRDElement* shown = FrameServer->ShownElement();
    const QString shownText = shown ? shown->RDPFile->RawText() : QString();

    // No node is current while the scan may drop elements: nothing asks for a dropped one.
    QTreeWidgetItem* const current = TreeViewRDP->currentItem();
    const int scrolled = TreeViewRDP->verticalScrollBar()->value();
    if (current) {
        const QSignalBlocker blocker(TreeViewRDP);
        TreeViewRDP->setCurrentItem(nullptr);
    }
    const QString root = GetConnectionRootFolder();
    const bool usable = !RootFolder::IsWindowsForm(EditConnectionRootFolder->text());
    const bool changed = m_catalogue->Scan(usable ? root : QString());
    // Once the servers can be seen, this run's favourites and counts are worth keeping.
    if (usable && QFileInfo(root).isDir() && QFileInfo(root).isReadable())
        m_settings.StoreFavoritesAndMru = true;
    if (!changed && TreeViewRDP->topLevelItemCount() > 0) {
        // Nothing changed on disk: the tree and the overview stand as they are; the servers'
        // pictures are set as a new tree would set them.
        const QSignalBlocker blocker(TreeViewRDP);
        for (QTreeWidgetItemIterator it(TreeViewRDP); *it; ++it)
            if (const TQVRDElement* element = TreeNode::Element(*it)) {
                const int image = element->Connected ? Picture::Connected : Picture::Disconnected;
                const int selectedImage = element->Connected ? Picture::Connected : Picture::ServerSelected;
                if (TreeNode::Image(*it) != image || TreeNode::SelectedImage(*it) != selectedImage)
                    TreeNode::SetImages(*it, image, selectedImage);
            }
        TreeViewRDP->setCurrentItem(current);
        TreeViewRDP->verticalScrollBar()->setValue(scrolled);
        return;
    }
    ClearOverview();
    {
        const QSignalBlocker blocker(TreeViewRDP);
        TreeViewRDP->clear();
    }
    FillServerTree();
    RebuildOverview();

    if (selected >= 0) {
        QTreeWidgetItem* last = nullptr;
        QTreeWidgetItem* target = nullptr;
        int index = 0;
        for (QTreeWidgetItemIterator it(TreeViewRDP); *it; ++it, ++index) {
            last = *it;
            if (index == selected) {
                target = *it;
                break;
            }
        }
        if (!target)
            target = last;
        if (target)
            TreeViewRDP->setCurrentItem(target);
    }
    if (isVisible())
        SetServerListCaption();
    if (CheckBoxFolderCount->isChecked())
        UpdateFolderCaptions();
    if (const TQVRDElement* now = FrameServer->ShownElement(); now && now->RDPFile->RawText() != shownText)
        ReshowSettingsPanel();
}

void TFormMain::TreeViewRDPCollapsed(QTreeWidgetItem* node)
{
    if (TreeNode::IsFolder(node))
        TreeNode::SetImages(node, Picture::Folder, Picture::FolderSelected);
}

void TFormMain::TreeViewRDPExpanded(QTreeWidgetItem* node)
{
    if (TreeNode::IsFolder(node))
        TreeNode::SetImages(node, Picture::FolderOpen, Picture::FolderOpenSelected);
}

void TFormMain::Expandall1Click()
{
    TreeViewRDP->expandAll();
}

void TFormMain::Collapseall1Click()
{
    TreeViewRDP->collapseAll();
}

void TFormMain::CheckBoxFolderCountClick()
{
    UpdateFolderCaptions();
}

void TFormMain::EditConnectionRootFolderChange(const QString& text)
{
    const QString stripped = RootFolder::WithoutTrailingSeparator(text);
    if (!text.isEmpty() && stripped != text)
        EditConnectionRootFolder->setText(stripped);
}

bool TFormMain::TreeViewRDPKeyDown(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        acServerDel->trigger();
        return true;
    case Qt::Key_Insert:
        acServerAdd->trigger();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() == Qt::AltModifier) {
            acServerEdit->trigger();
            return true;
        }
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            acServerConnect->trigger();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TFormMain::TreeViewRDPMouseDown(const QPoint& position)
{
    QTreeWidgetItem* node = TreeViewRDP->itemAt(position);
    if (node)
        TreeViewRDP->setCurrentItem(node);
    else
        TreeViewRDP->setCurrentItem(nullptr);
}

bool TFormMain::TreeViewRDPDragOver(QDragMoveEvent* event)
{
    QTreeWidgetItem* target = TreeViewRDP->itemAt(event->position().toPoint());
    return event->source() == TreeViewRDP && TreeNode::IsFolder(target);
}
