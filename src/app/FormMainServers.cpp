// Servers made and changed in the program: add, edit and save (with rename), edit several at once,
// duplicate, delete, and the "Value to clipboard" entries.
#include "app/TFormMain.h"

#include "app/ServerCommands.h"
#include "app/TFormFolder.h"
#include "app/TreeNode.h"
#include "core/Catalogue.h"
#include "editing/TFormServerAdd.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "model/TRDPFile.h"
#include "views/ServerListPanel.h"
#include "views/TFrameOverview.h"
#include "views/TOverviewModel.h"

#include <QAction>
#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

void TFormMain::WireServers()
{
    ServerCommands::Window window{[this]() -> TFormFolder& { return FormFolder(); },
                                  [this]() -> TFormServerAdd& { return FormServerAdd(); },
                                  [this] { return windowTitle(); }, [this] { return m_terminating; }};
    m_commands = new ServerCommands(*m_catalogue, *m_sessions, m_settings, prompts(), shell(),
                                    std::move(window), this);
    connect(m_commands, &ServerCommands::catalogueChanged, this, &TFormMain::acReadConnectionsExecute);
    connect(m_commands, &ServerCommands::elementPlaced, this, [this](const QString& path) {
        if (TQVRDElement* element = m_catalogue->FindByFile(path))
            UpdateServerNode(element, true, nullptr, -1, -1);
    });
    connect(m_commands, &ServerCommands::elementSaved, this, [this](const QString& path) {
        if (TQVRDElement* element = m_catalogue->FindByFile(path))
            FrameOverview->OverviewModel->RowChanged(element);
        SetServerListCaption();
    });
    connect(m_commands, &ServerCommands::elementRenamed, this, &TFormMain::ServerRenamed);
    // The panel shows what the files hold now: its Save must not write the old values back.
    connect(m_commands, &ServerCommands::elementsEdited, this, &TFormMain::ReshowSettingsPanel);
    connect(m_commands, &ServerCommands::elementDeleted, this, [this] {
        LinkFavorites();
        FillMRUList();
        SetMRUCaptions();
    });
    connect(m_commands, &ServerCommands::pathMoved, this, &TFormMain::CarryPasswords);
    connect(m_commands, &ServerCommands::filesDeleted, this, &TFormMain::DropPasswords);
    connect(m_commands, &ServerCommands::logged, this, &TFormMain::AddLogEntry);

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
    // A selected server puts the new one beside it: the folder named is the server's own folder.
    QTreeWidgetItem* folderNode = TreeNode::Element(node) ? node->parent() : node;
    m_commands->addServer(GetNodeFolder(node), GetNodePath(folderNode));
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
    const TQVRDElement* element = FrameServer->ShownElement();
    if (!element)
        return;
    m_commands->saveServer(element->FileName, FrameServer->EditName->toolTip(), FrameServer->EditName->text(),
                           [this](TQVRDElement* shown) { FrameServer->StoreToElement(shown, false); });
}

void TFormMain::ServerRenamed(const QString& oldFileName, const QString& newFileName)
{
    const TQVRDElement* element = m_catalogue->FindByFile(newFileName);
    if (!element)
        return;
    for (ServerListPanel* list : {m_favorites, m_mruList})
        list->renameFile(oldFileName, element->FileName, element->Name);
    for (QString& path : m_settings.LastUsed)
        if (path == oldFileName)
            path = element->FileName;
    CarryPasswords(oldFileName, element->FileName);
    FillLastUsedMenu();
    SetServerListCaption();
    if (FrameServer->ShownElement() == element) {
        FrameServer->EditName->setToolTip(element->Name);
        LabelName->setText(element->Name);
    }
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
    QList<int> order;
    for (const QModelIndex& index : rows)
        order.append(index.row());
    std::sort(order.begin(), order.end());
    QStringList files;
    for (const int row : order)
        if (const TQVRDElement* element = FrameOverview->OverviewModel->Element(row))
            files.append(element->FileName);
    m_commands->editServers(files);
}

void TFormMain::acServerDuplicateExecute()
{
    if (const TQVRDElement* element = GetSelectedElement())
        m_commands->duplicateServer(element->FileName);
}

void TFormMain::acServerDelExecute()
{
    if (const TQVRDElement* element = GetSelectedElement())
        m_commands->deleteServer(element->FileName);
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
