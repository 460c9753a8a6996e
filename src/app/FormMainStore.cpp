// The connection store: the root folder on disk scanned into elements and the server tree.
#include "app/TFormMain.h"

#include "app/RootFolder.h"
#include "app/TQVAppInfo.h"
#include "app/TreeNode.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "platform/ImageLists.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

void SetNodeImages(QTreeWidgetItem* node, int image, int selectedImage)
{
    QIcon icon;
    icon.addPixmap(ImageLists::icon16(image).pixmap(16), QIcon::Normal);
    icon.addPixmap(ImageLists::icon16(selectedImage).pixmap(16), QIcon::Selected);
    node->setIcon(0, icon);
}

QTreeWidgetItem* AddNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& caption)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, caption);
    TreeNode::SetName(node, caption);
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

void TFormMain::ScanFolder(const QString& path, QTreeWidgetItem* parent, bool recurse, const QString& mask)
{
    if (path.isEmpty())
        return;
    const QDir dir(path);
    const QDir::Filters hidden = QDir::Hidden | QDir::System;
    // A directory listing has no useful order here: each group is sorted by name.
    const QDir::SortFlags order = QDir::Name | QDir::IgnoreCase | QDir::LocaleAware;
    if (recurse) {
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, order)) {
            QTreeWidgetItem* node = AddNode(TreeViewRDP, parent, name);
            SetNodeImages(node, 6, 7);
            ScanFolder(dir.filePath(name), node, recurse, mask);
        }
    }
    const QStringList filters{mask.isEmpty() ? QStringLiteral("*") : mask};
    for (const QString& name : dir.entryList(filters, QDir::Files | hidden, order)) {
        const QString fileName = dir.filePath(name);
        TQVRDElement* element = ElementList->FindByFileName(fileName);
        if (!element) {
            QString error;
            element = ElementList->Add(fileName, &error);
            if (!element) {
                // One broken file never stops the scan: it is left out and reported.
                m_skippedFiles.insert(fileName);
                AddLogEntry(QString(), tr("Error reading \"%1\"").arg(QDir::toNativeSeparators(fileName)), 2,
                            error);
                continue;
            }
            element->OnSessionEvent = [this](TQVRDElement* e, const QString& event, const QString& server,
                                             int value) { HandleSessionEvent(e, event, server, value); };
        }
        m_seenFiles.insert(fileName);
        QTreeWidgetItem* node = AddNode(TreeViewRDP, parent, FileNameWithoutExt(name));
        TreeNode::SetElement(node, element);
        node->setToolTip(0, element->RDPFile->FullAddress);
        if (element->Connected)
            SetNodeImages(node, 12, 12);
        else
            SetNodeImages(node, 0, 4);
    }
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

void TFormMain::acReadConnectionsExecute()
{
    const int selected = TreeNode::AbsoluteIndex(TreeViewRDP->currentItem());

    ClearOverview();
    {
        const QSignalBlocker blocker(TreeViewRDP);
        TreeViewRDP->clear();
    }
    m_seenFiles.clear();
    m_skippedFiles.clear();
    TreeViewRDP->setUpdatesEnabled(false);
    ScanFolder(GetConnectionRootFolder(), nullptr, true, QStringLiteral("*.rdp"));
    TreeViewRDP->setUpdatesEnabled(true);
    DropVanishedElements();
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
}

void TFormMain::DropVanishedElements()
{
    // An element whose file is gone leaves the list, unless its session is open or opening.
    for (int i = ElementList->Count() - 1; i >= 0; --i) {
        TQVRDElement* element = ElementList->Items(i);
        if (m_seenFiles.contains(element->FileName) || element->Connected || element->Connecting)
            continue;
        if (QFileInfo::exists(element->FileName) && !m_skippedFiles.contains(element->FileName))
            continue; // a file outside the current root folder that still exists keeps its element
        ElementList->Delete(i);
    }
}

void TFormMain::TreeViewRDPCollapsed(QTreeWidgetItem* node)
{
    if (TreeNode::IsFolder(node))
        SetNodeImages(node, 6, 7);
}

void TFormMain::TreeViewRDPExpanded(QTreeWidgetItem* node)
{
    if (TreeNode::IsFolder(node))
        SetNodeImages(node, 9, 10);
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
