#include "core/ActionState.h"

ActionState ActionState::compute(const Input& input)
{
    const bool server = input.selection == Selection::Server;
    const bool favorite = server && input.selectedIsFavorite;
    ActionState state;
    state.acServerConnect = server && input.selectedSession == Session::None;
    // A connect that hangs can be ended like a session.
    state.acServerDisconnect = input.disconnectTarget != Session::None;
    state.acServerDel = server;
    state.acServerEdit = server;
    state.acServerDuplicate = server;
    state.acGroupDel = input.selection == Selection::EmptyFolder;
    // With nothing selected a rename is offered too; it then has nothing to act on and does nothing.
    state.acGroupRen = !server;
    state.acFavRemove = favorite;
    state.acFavAdd = server && !favorite;
    // Both act on the session in front: there is nothing to show full screen or fit without one.
    state.acFullscreen = input.sessionInFront;
    state.acAjustClientArea = input.sessionInFront;
    state.trayCycling = input.connectedSessions > 0;
    return state;
}
