// Servers made and changed in the program: the window's side of add, edit and save (with rename),
// edit several at once, duplicate and delete; the file operations are ServerCommands'.
#include "app/TFormMain.h"

#include "app/CatalogueFollower.h"
#include "app/MainActions.h"
#include "app/PasswordKeeper.h"
#include "app/ServerCommands.h"
#include "app/ServerLists.h"
#include "app/SettingsFiles.h"
#include "app/TFormFolder.h"
#include "app/TreeNode.h"
#include "core/Catalogue.h"
#include "editing/TFormServerAdd.h"
#include "model/TQVRDElement.h"
#include "views/OverviewPage.h"
#include "views/ServerListPanel.h"
#include "views/ServerSettingsPanel.h"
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
    const auto formFolder = [this]() -> TFormFolder& {
        if (!m_formFolder)
            m_formFolder = new TFormFolder(this);
        return *m_formFolder;
    };
    ServerCommands::Window window{formFolder, [this]() -> TFormServerAdd& { return FormServerAdd(); },
                                  [this] { return windowTitle(); }, [this] { return m_terminating; }};
    m_commands = new ServerCommands(*m_catalogue, *m_sessions, m_settings, prompts(), shell(),
                                    std::move(window), this);
    connect(m_commands, &ServerCommands::catalogueChanged, this, &TFormMain::acReadConnectionsExecute);
    connect(m_commands, &ServerCommands::elementPlaced, this, [this](const QString& path) {
        if (TQVRDElement* element = m_catalogue->FindByFile(path))
            UpdateServerNode(element, true, nullptr, -1, -1);
    });
    connect(m_commands, &ServerCommands::elementSaved, m_follower, &CatalogueFollower::fileChanged);
    connect(m_commands, &ServerCommands::elementRenamed, m_follower, &CatalogueFollower::followRename);
    // The panel shows what the files hold now: its Save must not write the old values back.
    connect(m_commands, &ServerCommands::elementsEdited, m_serverSettings, &ServerSettingsPanel::reshow);
    connect(m_commands, &ServerCommands::elementDeleted, m_lists, &ServerLists::showAll);
    connect(m_commands, &ServerCommands::pathMoved, m_passwords, &PasswordKeeper::carry);
    connect(m_commands, &ServerCommands::filesDeleted, m_passwords, &PasswordKeeper::drop);
    connect(m_commands, &ServerCommands::logged, this, &TFormMain::AddLogEntry);
    connect(
        m_commands, &ServerCommands::changeRefused, m_follower, [this] { m_follower->applyChange(); },
        Qt::QueuedConnection);

    connect(m_actions->addServer(), &QAction::triggered, this, [this] {
        QTreeWidgetItem* node = m_serverTree->currentNode();
        // A selected server puts the new one beside it: the folder named is the server's own folder.
        QTreeWidgetItem* folderNode = TreeNode::Element(node) ? node->parent() : node;
        m_commands->addServer(GetNodeFolder(node), TreeNode::Path(folderNode));
    });
    connect(m_actions->editServer(), &QAction::triggered, this, &TFormMain::acServerEditExecute);
    connect(m_actions->deleteServer(), &QAction::triggered, this, [this] {
        if (const TQVRDElement* element = GetSelectedElement())
            m_commands->deleteServer(element->FileName);
    });
    connect(m_actions->duplicateServer(), &QAction::triggered, this, [this] {
        if (const TQVRDElement* element = GetSelectedElement())
            m_commands->duplicateServer(element->FileName);
    });
    connect(m_serverSettings, &ServerSettingsPanel::saveRequested, this, &TFormMain::saveShownServer);
    connect(m_serverSettings, &ServerSettingsPanel::forgetPasswordRequested, m_passwords,
            &PasswordKeeper::forget);
    // Nobody keeps an element the catalogue drops.
    connect(m_catalogue.get(), &Catalogue::elementRemoving, this, [this](TQVRDElement* element) {
        m_serverSettings->forgetElement(element);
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

void TFormMain::acServerEditExecute()
{
    if (!GetSelectedElement())
        return;
    DockPanelConnectionSettings->show();
    DockPanelConnectionSettings->raise();
    m_serverSettings->startEditing();
}

void TFormMain::saveShownServer(const QString& fileName, const QString& oldName, const QString& newName)
{
    m_commands->saveServer(fileName, oldName, newName,
                           [this](TQVRDElement* shown) { m_serverSettings->storeTo(shown); });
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
