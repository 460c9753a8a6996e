// Servers and folders made and changed in the program: the window's side of add, edit and save
// (with rename), edit several at once, duplicate and delete, and of the folder commands and moves the
// tree asks for; the file operations are ServerCommands'.
#include "app/TFormMain.h"

#include "app/CatalogueFollower.h"
#include "app/MainActions.h"
#include "app/PasswordKeeper.h"
#include "app/ServerCommands.h"
#include "app/ServerLists.h"
#include "app/SettingsFiles.h"
#include "app/TFormFolder.h"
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

// Creates ServerCommands and connects its signals to the window, follower, password keeper, lists
// and panels, then routes the menu actions and the tree's requests to it. Every object it connects
// or dereferences must already exist when this runs.
void TFormMain::WireServers()
{
    // The dialogs, made when first needed.
    const auto formFolder = [this]() -> TFormFolder& {
        // The first call creates the dialog as a child of the window, so Qt deletes it with the
        // window; later calls return the same instance.
        if (!m_formFolder)
            m_formFolder = new TFormFolder(this);
        return *m_formFolder;
    };
    const auto formServerAdd = [this]() -> TFormServerAdd& {
        if (!m_formServerAdd)
            m_formServerAdd = new TFormServerAdd(this);
        return *m_formServerAdd;
    };
    // The title and the terminating flag are read when ServerCommands calls these functions, not
    // when it is constructed.
    ServerCommands::Window window{formFolder, formServerAdd, [this] { return windowTitle(); },
                                  [this] { return m_terminating; }};
    m_commands = new ServerCommands(*m_catalogue, *m_sessions, m_settings, prompts(), shell(),
                                    std::move(window), this);
    connect(m_commands, &ServerCommands::catalogueChanged, this, &TFormMain::acReadConnectionsExecute);
    // The path is looked up again when the signal arrives; a path that is no longer in the
    // catalogue is ignored.
    connect(m_commands, &ServerCommands::elementPlaced, this, [this](const QString& path) {
        if (TQVRDElement* element = m_catalogue->FindByFile(path))
            m_serverTree->updateServer(element, true, nullptr, -1, -1);
    });
    connect(m_commands, &ServerCommands::elementSaved, m_follower, &CatalogueFollower::fileChanged);
    connect(m_commands, &ServerCommands::elementRenamed, m_follower, &CatalogueFollower::followRename);
    // The panel shows what the files hold now: its Save must not write the old values back.
    connect(m_commands, &ServerCommands::elementsEdited, m_serverSettings, &ServerSettingsPanel::reshow);
    connect(m_commands, &ServerCommands::elementDeleted, m_lists, &ServerLists::showAll);
    connect(m_commands, &ServerCommands::pathMoved, m_follower, &CatalogueFollower::followMove);
    connect(m_commands, &ServerCommands::pathMoved, m_passwords, &PasswordKeeper::carry);
    connect(m_commands, &ServerCommands::filesDeleted, m_passwords, &PasswordKeeper::drop);
    connect(m_commands, &ServerCommands::logged, this, &TFormMain::AddLogEntry);
    // Queued, so applyChange runs from the event loop after the slot that emitted changeRefused
    // has returned.
    connect(
        m_commands, &ServerCommands::changeRefused, m_follower, [this] { m_follower->applyChange(); },
        Qt::QueuedConnection);

    // What the tree's selection asks for, with the folders on disk it names.
    connect(m_actions->addServer(), &QAction::triggered, m_serverTree, &ServerTreePanel::requestAddServer);
    connect(m_actions->addFolder(), &QAction::triggered, m_serverTree, &ServerTreePanel::requestAddFolder);
    connect(m_actions->renameFolder(), &QAction::triggered, m_serverTree,
            &ServerTreePanel::requestRenameFolder);
    connect(m_actions->deleteFolder(), &QAction::triggered, m_serverTree,
            &ServerTreePanel::requestDeleteFolder);
    // The tree's requests go straight to ServerCommands, which carries out the file and folder
    // operations.
    connect(m_serverTree, &ServerTreePanel::addServerRequested, m_commands, &ServerCommands::addServer);
    connect(m_serverTree, &ServerTreePanel::addFolderRequested, m_commands, &ServerCommands::addFolder);
    connect(m_serverTree, &ServerTreePanel::renameFolderRequested, m_commands, &ServerCommands::renameFolder);
    connect(m_serverTree, &ServerTreePanel::deleteFolderRequested, m_commands, &ServerCommands::deleteFolder);
    connect(m_serverTree, &ServerTreePanel::moveRequested, m_commands, &ServerCommands::move);
    connect(m_serverTree, &ServerTreePanel::serverTaskChosen, m_commands, &ServerCommands::runServerTask);
    connect(m_actions->editServer(), &QAction::triggered, this, &TFormMain::acServerEditExecute);
    // Delete and duplicate act on the selected element's file name; with nothing selected they do
    // nothing.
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

// With no selected server nothing opens; otherwise the settings dock is shown, raised and switched
// to editing whatever it currently shows.
void TFormMain::acServerEditExecute()
{
    if (!GetSelectedElement())
        return;
    DockPanelConnectionSettings->show();
    DockPanelConnectionSettings->raise();
    m_serverSettings->startEditing();
}

// saveServer decides which element the panel shows; the callback has the panel write its fields
// into that element.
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
    // A single row opens the panel editor, as Edit does, instead of the dialog for several
    // servers.
    if (elements.size() == 1) {
        acServerEditExecute();
        return;
    }
    QStringList files;
    for (const TQVRDElement* element : elements)
        files.append(element->FileName);
    // For example, three selected rows pass three file names, in the overview's selection order.
    m_commands->editServers(files);
}
