#pragma once

// Which of the window's actions are enabled, worked out from what the tree has selected and the
// state of the sessions, without a window. UpdateStatus fills an Input from the window, calls
// compute() and applies the result; each field is named after the objectName of its action.
struct ActionState
{
    enum class Selection
    {
        Nothing,
        EmptyFolder,
        Folder,
        Server
    };
    enum class Session
    {
        None,
        Connecting,
        Connected
    };

    struct Input
    {
        Selection selection = Selection::Nothing;
        // Only read when a server is selected.
        Session selectedSession = Session::None;
        bool selectedIsFavorite = false;
        // The session Disconnect would end: the selected server's, or the one in front whose file
        // vanished (it has no node left to select).
        Session disconnectTarget = Session::None;
        // A connected session's tab is the page in front.
        bool sessionInFront = false;
        int connectedSessions = 0;
    };

    bool acServerConnect = false;
    bool acServerDisconnect = false;
    bool acServerDel = false;
    bool acServerEdit = false;
    bool acServerDuplicate = false;
    bool acGroupDel = false;
    bool acGroupRen = false;
    bool acFavRemove = false;
    bool acFavAdd = false;
    bool acFullscreen = false;
    bool acAjustClientArea = false;
    // The tray icon cycles while any session is connected.
    bool trayCycling = false;

    static ActionState compute(const Input& input);
};
