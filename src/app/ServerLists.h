#pragma once

// The favourites and the most-recently-used list as the catalogue has them: what their two panels
// show, what the user's edits of them change, and the captions of their rows and of the tree's
// servers. It has no widgets of its own; the window owns the panels and wires them to it.
//
//   design name                          member
//   LoadFavorites, LinkFavorites         loadFavorites(), showFavorites()
//   LoadMRU, FillMRUList                 loadMostRecentlyUsed(), showMostRecentlyUsed()
//   SetServerListCaption, SetMRUCaptions relabel(), relabelMostRecentlyUsed()
//   acFavAdd, a drop on ListViewFav      addSelectedToFavorites()
//
// GUI thread only.

#include <QObject>
#include <QString>

#include <functional>

class AppSettings;
class Catalogue;
class OptionsPage;
class ServerListPanel;
class ServerTreePanel;

class ServerLists : public QObject
{
    Q_OBJECT

public:
    // The panels it drives and reads; all belong to the window.
    struct Panels
    {
        ServerListPanel& favorites;
        ServerListPanel& mostRecentlyUsed;
        ServerTreePanel& tree;
        OptionsPage& options;
    };
    // The window's state it follows: captions wait for the end of the start-up, and nothing is
    // selected once the window closes.
    struct Window
    {
        std::function<bool()> started;
        std::function<bool()> closing;
    };
    ServerLists(Catalogue& catalogue, AppSettings& settings, Panels panels, Window window, QObject* parent);

    // The stored favourites into the catalogue (start-up).
    void loadFavorites();
    // The favourites' rows from the catalogue, each with its server's picture.
    void showFavorites();
    // The stored counts in their stored order (start-up).
    void loadMostRecentlyUsed();
    // The ranked servers' rows from the catalogue, with their captions.
    void showMostRecentlyUsed();
    // Both lists again, after a server went.
    void showAll();
    // The caption templates applied to the tree's servers and to both lists.
    void relabel();
    void relabelMostRecentlyUsed();
    // The favourites and the ranked servers' counts into the settings, for the close step.
    void storeInSettings();
    // A server's file was renamed: its rows follow it.
    void followRename(const QString& oldFileName, const QString& newFileName, const QString& newName);
    // Another root folder: both lists start empty.
    void clear();
    void setDetailsShown(bool shown);
    void fitFirstColumns();

public slots:
    void addSelectedToFavorites();
    // Reads the favourites' order from their rows.
    void storeFavoriteOrder();
    // A row of a list or the overview was chosen: its server is selected in the tree, when the
    // options say so.
    void selectInTree(const QString& fileName);

signals:
    // A server became a favourite or stopped being one.
    void favoritesChanged();

private:
    Catalogue& m_catalogue;
    AppSettings& m_settings;
    Panels m_panels;
    Window m_window;
};
