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
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {

// A node not yet in the tree: filling it then costs no change notifications.
QTreeWidgetItem* NewNode(const QString& caption, int image, int selectedImage)
{
    auto* node = new QTreeWidgetItem(QStringList{caption});
    TreeNode::SetName(node, caption);
    TreeNode::SetImages(node, image, selectedImage);
    return node;
}

// A file mask as the directory listing applies it, without regard to case. The usual "*.rdp" is
// a plain suffix test: a wildcard expression per file was a good part of a refresh.
class NameMask
{
public:
    explicit NameMask(const QString& mask)
        : m_suffix(mask.mid(1)), m_isSuffix(mask.startsWith('*') && !m_suffix.contains('*') &&
                                            !m_suffix.contains('?') && !m_suffix.contains('[')),
          m_wildcard(m_isSuffix ? QRegularExpression()
                                : QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive))
    {}
    bool operator()(const QString& name) const
    {
        return m_isSuffix ? name.endsWith(m_suffix, Qt::CaseInsensitive) : m_wildcard.match(name).hasMatch();
    }

private:
    QString m_suffix;
    bool m_isSuffix;
    QRegularExpression m_wildcard;
};

bool ByName(const QString& a, const QString& b)
{
    const int order = a.compare(b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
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
    // One listing per folder. Hidden entries count; of the rest only folders and regular files
    // (a pipe or device named *.rdp would block or fail the reading).
    const NameMask matches(mask.isEmpty() ? QStringLiteral("*") : mask);
    QStringList folders;
    QStringList files;
    QSet<QString> loops; // linked folders that lead back up: shown, never entered
    const QString here = QFileInfo(dir.path()).canonicalFilePath();
    QDirIterator entries(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        if (entry.isDir()) {
            if (!recurse)
                continue;
            folders.append(entry.fileName());
            if (entry.isSymLink()) {
                const QString target = entry.canonicalFilePath();
                if (target == here || here.startsWith(target + '/'))
                    loops.insert(entry.fileName());
            }
        } else if (entry.isFile() && matches(entry.fileName())) {
            files.append(entry.fileName());
        }
    }
    // A directory listing has no useful order here: each group is sorted by name.
    std::sort(folders.begin(), folders.end(), ByName);
    std::sort(files.begin(), files.end(), ByName);

    // The nodes are filled before they join the tree, a whole folder at once.
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(folders.size() + files.size());
    for (const QString& name : std::as_const(folders)) {
        QTreeWidgetItem* node = NewNode(name, 6, 7);
        if (!loops.contains(name))
            ScanFolder(dir.filePath(name), node, recurse, mask);
        nodes.append(node);
    }
    for (const QString& name : std::as_const(files)) {
        const QString fileName = dir.filePath(name);
        TQVRDElement* element =
            m_elementsByFile ? m_elementsByFile->value(fileName) : ElementList->FindByFileName(fileName);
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
        QTreeWidgetItem* node = element->Connected ? NewNode(FileNameWithoutExt(name), 12, 12)
                                                   : NewNode(FileNameWithoutExt(name), 0, 4);
        TreeNode::SetElement(node, element);
        nodes.append(node);
    }
    if (parent)
        parent->addChildren(nodes);
    else
        TreeViewRDP->addTopLevelItems(nodes);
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
    m_seenFiles.reserve(ElementList->Count());
    m_skippedFiles.clear();
    // Looking each file up by a linear search made a refresh quadratic in the number of servers.
    m_elementsByFile.emplace();
    m_elementsByFile->reserve(ElementList->Count());
    for (int i = ElementList->Count() - 1; i >= 0; --i) // the first element of a path wins, as in the list
        m_elementsByFile->insert(ElementList->Items(i)->RDPFile->FileName, ElementList->Items(i));
    TreeViewRDP->setUpdatesEnabled(false);
    ScanFolder(GetConnectionRootFolder(), nullptr, true, QStringLiteral("*.rdp"));
    TreeViewRDP->setUpdatesEnabled(true);
    m_elementsByFile.reset();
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
        if (QFileInfo::exists(element->FileName))
            continue; // a file outside the current root folder that still exists keeps its element
        ElementList->Delete(i);
    }
}

void TFormMain::TreeViewRDPCollapsed(QTreeWidgetItem* node)
{
    if (TreeNode::IsFolder(node))
        TreeNode::SetImages(node, 6, 7);
}

void TFormMain::TreeViewRDPExpanded(QTreeWidgetItem* node)
{
    if (TreeNode::IsFolder(node))
        TreeNode::SetImages(node, 9, 10);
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
