// Servers made and changed in the program: add, edit and save (with rename), edit several at once,
// duplicate, delete, and the "Value to clipboard" entries.
#include "app/TFormMain.h"

#include "app/TreeNode.h"
#include "core/Catalogue.h"
#include "core/ServerFiles.h"
#include "editing/TFormServerAdd.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "platform/Prompts.h"
#include "views/ServerListPanel.h"
#include "views/TFrameOverview.h"
#include "views/TOverviewModel.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

void TFormMain::WireServers()
{
    connect(acServerAdd, &QAction::triggered, this, &TFormMain::acServerAddExecute);
    connect(acServerEdit, &QAction::triggered, this, &TFormMain::acServerEditExecute);
    connect(acServerDel, &QAction::triggered, this, &TFormMain::acServerDelExecute);
    connect(acServerDuplicate, &QAction::triggered, this, &TFormMain::acServerDuplicateExecute);
    connect(BitBtnSaveConnSettings, &QPushButton::clicked, this, &TFormMain::BitBtnSaveConnSettingsClick);
    connect(mitOverviewEditServer, &QAction::triggered, this, &TFormMain::mitOverviewEditServerClick);
    // A click on the face of "Servers" adds a server; its arrow opens the menu.
    connect(BarButtonServers, &QToolButton::clicked, acServerAdd, &QAction::trigger);
    connect(Adress1, &QAction::triggered, this, &TFormMain::Adress1Click);
    connect(Caption1, &QAction::triggered, this, &TFormMain::Caption1Click);
    connect(Description1, &QAction::triggered, this, &TFormMain::Description1Click);
    connect(Domain1, &QAction::triggered, this, &TFormMain::Domain1Click);
    connect(Name1, &QAction::triggered, this, &TFormMain::Name1Click);
    connect(Username1, &QAction::triggered, this, &TFormMain::Username1Click);
    // Nobody keeps an element the catalogue drops.
    connect(m_catalogue.get(), &Catalogue::elementRemoving, this, [this](TQVRDElement* element) {
        FrameServer->ForgetElement(element);
        FrameOverview->OverviewModel->RemoveRow(element);
        m_mruList->removeFile(element->FileName);
    });
}

TFormServerAdd& TFormMain::FormServerAdd()
{
    if (!m_formServerAdd)
        m_formServerAdd = new TFormServerAdd(this);
    return *m_formServerAdd;
}

void TFormMain::acServerAddExecute()
{
    QTreeWidgetItem* node = TreeViewRDP->currentItem();
    const QString folder = GetNodeFolder(node);
    // A selected server puts the new one beside it: the folder named is the server's own folder.
    QTreeWidgetItem* folderNode = TreeNode::Element(node) ? node->parent() : node;
    TFormServerAdd& dialog = FormServerAdd();
    const QString info = QStringLiteral("Enter your new server name for folder \"%1\"")
                             .arg(QDir::toNativeSeparators(GetNodePath(folderNode)));
    if (!dialog.Ask(prompts(), true, info))
        return;
    const QString name = dialog.FrameServer->EditName->text();
    if (name.isEmpty())
        return;
    if (!ServerFiles::IsValidName(name)) {
        prompts().error(windowTitle(), QStringLiteral("\"%1\" is not a valid server name.").arg(name));
        return;
    }
    const QString path = ServerFiles::PathFor(folder, name);
    QString error;
    // A file already there, or an element still kept for the path, is never taken over.
    if (m_catalogue->FindByFile(path))
        error = QStringLiteral("\"%1\" is in the way.").arg(QDir::toNativeSeparators(path));
    if (!error.isEmpty() || !ServerFiles::CreateNew(path, &error)) {
        prompts().error(windowTitle(), error);
        return;
    }
    TQVRDElement* element = m_catalogue->Add(path, &error);
    if (!element) {
        QFile::remove(path);
        prompts().error(windowTitle(), error);
        return;
    }
    dialog.FrameServer->StoreToElement(element, false);
    if (!element->RDPFile->Save(&error)) {
        m_catalogue->Remove(element);
        QFile::remove(path);
        prompts().error(windowTitle(), error);
        return;
    }
    acReadConnectionsExecute();
    UpdateServerNode(element, true, nullptr, -1, -1);
}

void TFormMain::acServerEditExecute()
{
    if (!GetSelectedElement())
        return;
    DockPanelConnectionSettings->show();
    DockPanelConnectionSettings->raise();
    FrameServer->PageControlConnectionSettings->setCurrentWidget(FrameServer->LMDTabSheetCommon);
    FrameServer->EditName->setFocus();
}

void TFormMain::BitBtnSaveConnSettingsClick()
{
    // The server the panel shows, also when the panel floats and the tree has moved on since.
    TQVRDElement* element = FrameServer->ShownElement();
    if (!element)
        return;
    const QString newName = FrameServer->EditName->text();
    AddLogEntry(newName, "Connection Settings changed", LogType::Information, element->FileName);

    QString error;
    if (newName == FrameServer->EditName->toolTip()) {
        FrameServer->StoreToElement(element, false);
        if (!element->RDPFile->Save(&error))
            prompts().error(windowTitle(), error);
        // The overview and the captions show the new values at once, not after the next refresh.
        if ((element = m_catalogue->FindByFile(
                 FrameServer->ShownElement() ? FrameServer->ShownElement()->FileName : QString()))) {
            FrameOverview->OverviewModel->RowChanged(element);
            SetServerListCaption();
        }
        return;
    }

    // A rename moves the file first, never replacing another, and then writes into it: the
    // settings are never without a file.
    if (!ServerFiles::IsValidName(newName)) {
        prompts().error(windowTitle(), QStringLiteral("\"%1\" is not a valid server name.").arg(newName));
        return;
    }
    const QString oldFileName = element->FileName;
    const QString newFileName = ServerFiles::PathFor(element->RDPFile->FolderPath(), newName);
    if (!m_catalogue->Rename(element, newFileName, &error)) {
        QTimer::singleShot(0, this, &TFormMain::ApplyCatalogueChange); // someone else's change may be why
        prompts().error(windowTitle(), error);
        return;
    }
    ServerRenamed(oldFileName, element);
    FrameServer->EditName->setToolTip(newName);
    LabelName->setText(newName);
    FrameServer->StoreToElement(element, false);
    if (!element->RDPFile->Save(&error))
        prompts().error(windowTitle(), error);
    acReadConnectionsExecute();
    UpdateServerNode(element, true, nullptr, -1, -1);
}

void TFormMain::ServerRenamed(const QString& oldFileName, TQVRDElement* element)
{
    for (ServerListPanel* list : {m_favorites, m_mruList})
        list->renameFile(oldFileName, element->FileName, element->Name);
    for (QString& path : m_settings.LastUsed)
        if (path == oldFileName)
            path = element->FileName;
    CarryPasswords(oldFileName, element->FileName);
    FillLastUsedMenu();
    SetServerListCaption();
}

void TFormMain::mitOverviewEditServerClick()
{
    const QModelIndexList rows = FrameOverview->ListViewOverviewFilter->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    if (rows.size() == 1) {
        acServerEditExecute();
        return;
    }
    // Each row's own element, taken now: the dialog may outlive a rebuild of the table.
    QList<TQVRDElement*> elements;
    QList<int> order;
    for (const QModelIndex& index : rows)
        order.append(index.row());
    std::sort(order.begin(), order.end());
    for (const int row : order)
        if (TQVRDElement* element = FrameOverview->OverviewModel->Element(row))
            elements.append(element);
    QStringList files;
    for (const TQVRDElement* element : elements)
        files.append(element->FileName);

    TFormServerAdd& dialog = FormServerAdd();
    if (!dialog.Ask(prompts(), false))
        return;
    for (const QString& file : files) {
        TQVRDElement* element = m_catalogue->FindByFile(file);
        if (!element)
            continue;
        dialog.FrameServer->StoreToElement(element, true, true);
        QString error;
        if (!element->RDPFile->Save(&error)) {
            prompts().error(windowTitle(), error);
            return;
        }
        FrameOverview->OverviewModel->RowChanged(element);
    }
    // The panel shows what the files hold now: its Save must not write the old values back.
    ReshowSettingsPanel();
    SetServerListCaption();
    prompts().message(windowTitle(), "Multiple Servers changed!", Prompts::Icon::None, Prompts::Ok);
}

void TFormMain::acServerDuplicateExecute()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    const QString copy = ServerFiles::FreeCopyPath(element->FileName, [this](const QString& path) {
        return ServerFiles::IsTaken(path) || m_catalogue->FindByFile(path);
    });
    QString error;
    if (!ServerFiles::CopyWithoutReplacing(element->FileName, copy, &error)) {
        prompts().message(windowTitle(), QStringLiteral("Error duplicate file!") + "\n\n" + error,
                          Prompts::Icon::None, Prompts::Ok);
        return;
    }
    acReadConnectionsExecute();
}

void TFormMain::acServerDelExecute()
{
    TQVRDElement* element = GetSelectedElement();
    if (!element)
        return;
    const QString fileName = element->FileName;
    const bool inSession = m_sessions->Frame(element) && (element->Connected || element->Connecting);
    const QString question = inSession ? "\"" + element->Name + "\" is connected; disconnect and delete?"
                                       : "Do you realy want to delete RDP Server \"" + element->Name + "\"?";
    if (prompts().message("Confirm delete", question, Prompts::Icon::None, Prompts::Yes | Prompts::No) !=
        Prompts::Yes)
        return;
    // The question's loop may have seen a refresh or a termination: look the server up again.
    element = m_terminating ? nullptr : m_catalogue->FindByFile(fileName);
    if (!element)
        return;
    QFile file(fileName);
    if (!file.remove()) {
        prompts().message("Error deleting file",
                          "Error deleting file \"" + QDir::toNativeSeparators(fileName) +
                              "\"! Check file rights and file attributes.",
                          Prompts::Icon::Error, Prompts::Ok);
        if (!m_terminating)
            acReadConnectionsExecute();
        return;
    }
    DropPasswords({fileName});
    // The server goes at once, with its session, its favourite and its MRU row: none of them may
    // stay behind pointing at nothing, or at whatever the tree selects next.
    QList<FavoriteEntry> favorites = m_catalogue->Favorites();
    favorites.removeIf([&](const FavoriteEntry& favorite) { return favorite.path == fileName; });
    m_catalogue->SetFavorites(favorites);
    m_catalogue->Remove(element);
    acReadConnectionsExecute();
    LinkFavorites();
    FillMRUList();
    SetMRUCaptions();
}

// ---- "Value to clipboard" -------------------------------------------------------------------------

namespace {

void ToClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace

void TFormMain::Adress1Click()
{
    if (const TQVRDElement* element = GetSelectedElement())
        ToClipboard(element->RDPFile->FullAddress);
}

void TFormMain::Caption1Click()
{
    if (QTreeWidgetItem* node = TreeViewRDP->currentItem(); node && isVisible())
        ToClipboard(node->text(0));
}

void TFormMain::Description1Click()
{
    if (const TQVRDElement* element = GetSelectedElement())
        ToClipboard(element->RDPFile->Description);
}

void TFormMain::Domain1Click()
{
    if (const TQVRDElement* element = GetSelectedElement())
        ToClipboard(element->RDPFile->Domain);
}

void TFormMain::Name1Click()
{
    if (const TQVRDElement* element = GetSelectedElement())
        ToClipboard(element->Name);
}

void TFormMain::Username1Click()
{
    if (const TQVRDElement* element = GetSelectedElement())
        ToClipboard(element->RDPFile->UserName);
}
