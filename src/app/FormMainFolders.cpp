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
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

QString JoinPath(const QString& folder, const QString& name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The steps folder add and rename share once the user has named the folder: a name that is not a
// plain file name is refused, then change makes the change (false with the reason when it cannot)
// and its failure is reported with the folder it was about. No change given: there is nothing to
// do. True when the folders changed and the connections are to be read again.
bool ChangeFolder(Prompts& prompts, const QString& title, const QString& name, const QString& folder,
                  const QString& failure, const std::function<bool(QString* error)>& change)
{
    if (!FileOps::IsPlainName(name)) {
        prompts.error(title, TFormMain::tr("\"%1\" is not a valid folder name.").arg(name));
        return false;
    }
    if (!change)
        return false;
    QString error;
    if (!change(&error)) {
        prompts.error(title, failure.arg(QDir::toNativeSeparators(folder), error));
        return false;
    }
    return true;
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
    const QString path = (node && !answer->rootFolder)
                             ? GetConnectionRootFolder() + GetNodePath(node) + '/' + answer->name
                             : JoinPath(GetConnectionRootFolder(), answer->name);
    if (ChangeFolder(prompts(), windowTitle(), answer->name, path,
                     tr("The folder \"%1\" cannot be created: %2"),
                     [&](QString* error) { return FileOps::CreateFolder(path, error); }))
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
    const QString oldPath = GetNodeFolder(node);
    const QString newPath = JoinPath(GetNodeFolder(node->parent()), answer->name);
    const auto rename = [&](QString* error) { return MoveFileOrFolder(oldPath, newPath, error); };
    if (ChangeFolder(prompts(), windowTitle(), answer->name, oldPath,
                     tr("The folder \"%1\" cannot be renamed: %2"),
                     oldPath == newPath ? nullptr : std::function<bool(QString*)>(rename)))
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
    if (!FileOps::Move(source, target, error)) {
        // Mostly someone else moved it, or took the name, first: the tree shows what is there now.
        QTimer::singleShot(0, this, &TFormMain::ApplyCatalogueChange);
        return false;
    }
    CarryPasswords(source, target);
    return true;
}
