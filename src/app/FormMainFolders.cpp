// Folder commands and moving servers and folders by drag and drop.
#include "app/TFormMain.h"

#include "core/RootFolder.h"
#include "app/TFormFolder.h"
#include "app/TreeNode.h"
#include "model/TQVRDElement.h"
#include "core/FileOps.h"
#include "platform/Prompts.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

QString JoinPath(const QString& folder, const QString& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

} // namespace

void TFormMain::acGroupAddExecute()
{
    const auto answer = FormFolder().Ask(prompts(), TFormFolder::Mode::Add, QString());
    if (!answer)
        return;
    QTreeWidgetItem* node = TreeViewRDP->currentItem();
    if (node && !TreeNode::IsFolder(node))
        node = node->parent();
    const QString& name = answer->name;
    if (!FileOps::IsPlainName(name)) {
        prompts().error(windowTitle(), tr("\"%1\" is not a valid folder name.").arg(name));
        return;
    }
    const QString path = (node && !answer->rootFolder)
                             ? GetConnectionRootFolder() + GetNodePath(node) + '/' + name
                             : JoinPath(GetConnectionRootFolder(), name);
    QString error;
    if (!FileOps::CreateFolder(path, &error)) {
        prompts().error(
            windowTitle(),
            tr("The folder \"%1\" cannot be created: %2").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    acReadConnectionsExecute();
}

void TFormMain::acGroupRenExecute()
{
    QTreeWidgetItem* node = TreeViewRDP->currentItem();
    if (!node || !TreeNode::IsFolder(node))
        return;
    const auto answer = FormFolder().Ask(prompts(), TFormFolder::Mode::Rename, TreeNode::Name(node));
    if (!answer)
        return;
    if (!FileOps::IsPlainName(answer->name)) {
        prompts().error(windowTitle(), tr("\"%1\" is not a valid folder name.").arg(answer->name));
        return;
    }
    const QString oldPath = GetNodeFolder(node);
    const QString newPath = JoinPath(GetNodeFolder(node->parent()), answer->name);
    if (oldPath == newPath)
        return;
    QString error;
    if (!MoveFileOrFolder(oldPath, newPath, &error)) {
        prompts().error(
            windowTitle(),
            tr("The folder \"%1\" cannot be renamed: %2").arg(QDir::toNativeSeparators(oldPath), error));
        return;
    }
    acReadConnectionsExecute();
}

void TFormMain::acGroupDelExecute()
{
    QTreeWidgetItem* node = TreeViewRDP->currentItem();
    if (!node || !TreeNode::IsFolder(node))
        return;
    if (!FormFolder().Ask(prompts(), TFormFolder::Mode::Delete, TreeNode::Name(node)))
        return;
    const QString path = GetConnectionRootFolder() + GetNodePath(node);
    if (FileOps::RemoveFolder(path)) {
        acReadConnectionsExecute();
        return;
    }
    const QString message = "Error remove folder \"" + QDir::toNativeSeparators(path) + "\"";
    AddLogEntry(QString(), message, LogType::Error, QString());
    prompts().message(windowTitle(), message, Prompts::Icon::None, Prompts::Ok);
}

void TFormMain::TreeViewRDPDragDrop(QTreeWidgetItem* target)
{
    QTreeWidgetItem* node = TreeViewRDP->currentItem();
    if (!node || !TreeNode::IsFolder(target) || node == target)
        return;
    const QString displayPath = GetNodePath(node);
    TQVRDElement* element = TreeNode::Element(node);
    const QString source = element ? element->FileName : GetConnectionRootFolder() + GetNodePath(node);
    const QString destinationFolder = GetConnectionRootFolder() + GetNodePath(target);
    const QString question =
        QStringLiteral("Do you realy want to move \"%1\" to \"%2\"?")
            .arg(QDir::toNativeSeparators(displayPath), QDir::toNativeSeparators(GetNodePath(target)));
    if (prompts().message("Confirm Move", question, Prompts::Icon::Question, Prompts::Yes | Prompts::No) !=
        Prompts::Yes)
        return;
    QString error;
    if (!MoveFileOrFolder(source, JoinPath(destinationFolder, QFileInfo(source).fileName()), &error)) {
        prompts().message(windowTitle(),
                          error.isEmpty() ? QStringLiteral("Error moving file!")
                                          : QStringLiteral("Error moving file!") + "\n\n" + error,
                          Prompts::Icon::None, Prompts::Ok);
        return;
    }
    acReadConnectionsExecute();
}

bool TFormMain::MoveFileOrFolder(const QString& source, const QString& target, QString* error)
{
    if (!FileOps::Move(source, target, error))
        return false;
    CarryPasswords(source, target);
    return true;
}
