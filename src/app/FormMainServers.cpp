// Servers made and changed in the program: the window's side of add, edit and save (with rename),
// edit several at once, duplicate and delete; the file operations are ServerCommands'.
#include "app/TFormMain.h"

#include "app/MainActions.h"
#include "app/ServerCommands.h"
#include "app/TFormFolder.h"
#include "app/TreeNode.h"
#include "core/Catalogue.h"
#include "editing/TFormServerAdd.h"
#include "editing/TFrameServer.h"
#include "model/TQVRDElement.h"
#include "views/OverviewPage.h"
#include "views/ServerListPanel.h"
#include "views/ServerTreePanel.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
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
            m_overview->rowChanged(element);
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
    connect(m_commands, &ServerCommands::changeRefused, this, &TFormMain::ApplyCatalogueChange,
            Qt::QueuedConnection);

    connect(m_actions->addServer(), &QAction::triggered, this, &TFormMain::acServerAddExecute);
    connect(m_actions->editServer(), &QAction::triggered, this, &TFormMain::acServerEditExecute);
    connect(m_actions->deleteServer(), &QAction::triggered, this, &TFormMain::acServerDelExecute);
    connect(m_actions->duplicateServer(), &QAction::triggered, this, &TFormMain::acServerDuplicateExecute);
    connect(BitBtnSaveConnSettings, &QPushButton::clicked, this, &TFormMain::BitBtnSaveConnSettingsClick);
    // Nobody keeps an element the catalogue drops.
    connect(m_catalogue.get(), &Catalogue::elementRemoving, this, [this](TQVRDElement* element) {
        FrameServer->ForgetElement(element);
        m_overview->removeRow(element);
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
    QTreeWidgetItem* node = m_serverTree->currentNode();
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

void TFormMain::editSelectedServers()
{
    // Each row's own file, taken now: the dialog may outlive a rebuild of the table.
    const QList<TQVRDElement*> elements = m_overview->selectedElements();
    if (elements.isEmpty())
        return;
    if (elements.size() == 1) {
        acServerEditExecute();
        return;
    }
    QStringList files;
    for (const TQVRDElement* element : elements)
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
