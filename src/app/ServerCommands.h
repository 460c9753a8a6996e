#pragma once

#include "core/LogType.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

struct AppSettings;
class Catalogue;
class Prompts;
class SessionManager;
class Shell;
class TFormFolder;
class TFormServerAdd;
class TQVRDElement;

// The file operations behind the server and folder commands: add, save and rename, edit several,
// duplicate and delete servers; add, rename and delete folders; move a server or folder; run a
// server task. Commands name servers and folders by path and ask through Prompts. A prompt runs an
// event loop in which a refresh or a termination may change the catalogue, so after every prompt
// a command looks its server up again by path and never uses an element it held before. The views
// follow through the signals; the commands own no widget (the window owns the dialogs and hands
// them in). Paths are taken by value: a caller's string may belong to an element that the command
// renames or drops. GUI thread only.
class ServerCommands : public QObject
{
    Q_OBJECT

public:
    // What the commands take from the window that owns them.
    struct Window
    {
        // The folder and server dialogs, made when first needed.
        std::function<TFormFolder&()> folderDialog;
        std::function<TFormServerAdd&()> serverDialog;
        // The caption of error boxes.
        std::function<QString()> title;
        // True once the window is closing for a termination: a command stops after its prompt.
        std::function<bool()> terminating;
    };
    // Writes the settings a panel or dialog shows into a server.
    using Store = std::function<void(TQVRDElement*)>;

    ServerCommands(Catalogue& catalogue, const SessionManager& sessions, const AppSettings& settings,
                   Prompts& prompts, Shell& shell, Window window, QObject* parent = nullptr);

    // Asks for a new server in folder (shownFolder: how the dialog names it) and writes its file.
    void addServer(QString folder, QString shownFolder);
    // Writes what store puts into the server of path into its file. A newName other than the
    // shownName the settings were shown under renames the file first, never replacing another.
    void saveServer(QString path, QString shownName, QString newName, const Store& store);
    // Asks for settings to give all these servers and writes them into each file.
    void editServers(QStringList paths);
    void duplicateServer(QString path);
    // Asks, then deletes the server's file; the server leaves the catalogue and the favourites.
    void deleteServer(QString path);

    // Asks for a folder name and makes the folder below parentFolder, or below rootFolder when the
    // user ticks "Create root folder" or no folder is given.
    void addFolder(QString rootFolder, QString parentFolder);
    // Asks for a new name of folder, which lies in parentFolder.
    void renameFolder(QString folder, QString parentFolder);
    void deleteFolder(QString folder);
    // Asks, then moves a server file or a folder into targetFolder; the shown paths name both.
    void move(QString source, QString shownSource, QString targetFolder, QString shownTarget);

    // Starts the server task of that name for the server of path.
    void runServerTask(QString path, QString name);

signals:
    // Files or folders below the root changed: the catalogue is to be read again.
    void catalogueChanged();
    // The file of a server holds new values: what shows it follows.
    void elementSaved(const QString& path);
    // A server's file has a new name; favourites, lists and remembered paths follow.
    void elementRenamed(const QString& oldPath, const QString& newPath);
    // A new or renamed server, to be selected once the catalogue has been read again.
    void elementPlaced(const QString& path);
    // Several servers were given new settings at once.
    void elementsEdited();
    // A server was deleted and has left the catalogue and the favourites.
    void elementDeleted(const QString& path);
    // A server file, or a folder of them, moved; what is kept per server path follows.
    void pathMoved(const QString& source, const QString& target);
    // These server files are gone.
    void filesDeleted(const QStringList& paths);
    // A move or rename failed, mostly because someone else moved the file or took the name first:
    // the tree is to show what is there now.
    void changeRefused();
    void logged(const QString& server, const QString& message, LogType type, const QString& details);

private:
    // The server of path; none once the window is closing for a termination.
    TQVRDElement* find(const QString& path) const;
    void renameServer(QString path, QString newName, const Store& store);
    void error(const QString& text) const;
    // True once the window is closing for a termination: a command stops after its prompt.
    bool terminating() const;
    // What folder add and rename share once the user has answered: the name must be plain, then
    // change runs (false with the reason; none when nothing is to be made or moved) and a failure is
    // told with failure naming folder. Then result, the folder as it is now, gets colourTag when it
    // has another. A change made means the catalogue changed.
    void changeFolder(const QString& name, const QString& colourTag, const QString& folder,
                      const QString& result, const QString& failure,
                      const std::function<bool(QString* error)>& change);
    bool moveFileOrFolder(const QString& source, const QString& target, QString* error);

    Catalogue& m_catalogue;
    const SessionManager& m_sessions;
    const AppSettings& m_settings;
    Prompts& m_prompts;
    Shell& m_shell;
    Window m_window;
};
