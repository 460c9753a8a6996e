#pragma once

// A catalogue shared with others: what they change below the root folder shows up on its own,
// keeping what the user looks at, and a save that meets someone else's change asks through the
// prompts. It also carries a server's new file name to everything that names it, and drops a
// server whose file vanished while its session ran.
//
//   design name                              member
//   ApplyCatalogueChange, ServerFileChanged  applyChange(), fileChanged()
//   ServerRenamed, DropVanishedServerLater   followRename(), dropVanishedLater()
//   (a move in the program)                  followMove()
//
// The window owns it and calls it; GUI thread only.

#include <QObject>
#include <QStringList>

#include <memory>

class Catalogue;
class CatalogueWatcher;
class ConcurrentEditScope;
class OptionsPage;
class OverviewPage;
class PasswordKeeper;
class Prompts;
class ServerLists;
class ServerSettingsPanel;
class ServerTreePanel;
class SettingsFiles;
class TFormMain;
class TQVRDElement;

class CatalogueFollower : public QObject
{
    Q_OBJECT

public:
    // What shows servers and names them by file; all belong to the window.
    struct Panels
    {
        ServerTreePanel& tree;
        ServerSettingsPanel& settings;
        OverviewPage& overview;
        OptionsPage& options;
        ServerLists& lists;
        SettingsFiles& settingsFiles;
        PasswordKeeper& passwords;
    };
    // catalogue: the window's, empty once the window has closed.
    CatalogueFollower(TFormMain& window, const std::unique_ptr<Catalogue>& catalogue, Panels panels,
                      Prompts& prompts);
    ~CatalogueFollower() override;

    // Once the settings are read: saves that meet someone else's change ask the user, and the
    // root folder the options name is watched.
    void startFollowing();

    // Follows a change made elsewhere (paths as the watcher found them; none: unknown): servers
    // whose files were only edited are read again in place; otherwise the catalogue is read again,
    // keeping selection, open folders and scroll place. Also after a move that someone else's
    // change made fail.
    void applyChange(const QStringList& paths = {});
    // What shows a server follows its file's new values.
    void fileChanged(const QString& path);
    // The rows, menus and settings that name a server by its file follow a rename.
    void followRename(const QString& oldFileName, const QString& newFileName);
    // A file or folder moved in the program: its servers stay the same servers, with their
    // sessions, counts and favourites, and whatever names them follows (their passwords follow
    // through the password keeper).
    void followMove(const QString& source, const QString& target);
    // A server whose session ended and whose file is gone leaves the catalogue, once the session's
    // own event has returned.
    void dropVanishedLater(const QString& fileName);

private:
    void followPath(const QString& oldFileName, const TQVRDElement* element);

    TFormMain& m_window;
    const std::unique_ptr<Catalogue>& m_catalogue;
    Panels m_panels;
    Prompts& m_prompts;
    std::unique_ptr<ConcurrentEditScope> m_editScope;
    CatalogueWatcher* m_watcher = nullptr;
};
