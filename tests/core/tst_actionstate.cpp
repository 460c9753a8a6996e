/*
 * Checks ActionState::compute as a table of cases. Each row builds an Input from six things: the
 * tree selection, the selected server's session, its favourite flag, the session Disconnect would
 * end, whether a session page is in front, and how many sessions are connected. The helper input
 * fills an Input field by field, with defaults for everything after the selection. enabledActions
 * turns the resulting flags back into their action names. The test compares that sorted list with
 * the row's list and checks trayCycling on its own.
 */
#include "core/ActionState.h"

#include <QStringList>
#include <QTest>

#include <utility>

using Selection = ActionState::Selection;
using Session = ActionState::Session;

namespace {

// The defaults describe an idle window: no session, not a favourite, nothing to disconnect, no
// session page in front and zero connected sessions. Rows pass only as many trailing arguments as
// they need, so a new parameter must go at the end or every row shifts its meaning.
ActionState::Input input(Selection selection, Session selectedSession = Session::None, bool favorite = false,
                         Session disconnectTarget = Session::None, bool sessionInFront = false,
                         int connectedSessions = 0)
{
    ActionState::Input in;
    in.selection = selection;
    in.selectedSession = selectedSession;
    in.selectedIsFavorite = favorite;
    in.disconnectTarget = disconnectTarget;
    in.sessionInFront = sessionInFront;
    in.connectedSessions = connectedSessions;
    return in;
}

// The enabled actions by objectName, so a row reads as the set a user would see.
QStringList enabledActions(const ActionState& state)
{
    // Each flag is paired with the name its action has in the window. A new ActionState flag must
    // be listed here too, or no row can ever expect it enabled.
    const std::pair<const char*, bool> actions[] = {
        {"acServerConnect", state.acServerConnect},
        {"acServerDisconnect", state.acServerDisconnect},
        {"acServerDel", state.acServerDel},
        {"acServerEdit", state.acServerEdit},
        {"acServerDuplicate", state.acServerDuplicate},
        {"acGroupDel", state.acGroupDel},
        {"acGroupRen", state.acGroupRen},
        {"acFavRemove", state.acFavRemove},
        {"acFavAdd", state.acFavAdd},
        {"acFullscreen", state.acFullscreen},
        {"acAjustClientArea", state.acAjustClientArea},
    };
    QStringList names;
    for (const auto& [name, on] : actions)
        if (on)
            names << QString::fromLatin1(name);
    // The names come back sorted, so the order of the table above does not matter; the expected
    // list is sorted the same way before the comparison.
    names.sort();
    return names;
}

} // namespace

// Registers Input with Qt's meta-type system so it can serve as a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(ActionState::Input)

// Which actions the window offers for each selection and session state.
class TestActionState : public QObject
{
    Q_OBJECT

private slots:
    // trayCycling is checked apart from the action list; in every row here it is true exactly when
    // connectedSessions is above zero.
    void enabledActionsFollowSelectionAndSessions_data()
    {
        QTest::addColumn<ActionState::Input>("in");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<bool>("trayCycling");

        // The three server commands appear in every row with a server selected, and the two
        // in-front actions in every row with sessionInFront set.
        const QStringList serverCommands{"acServerDel", "acServerEdit", "acServerDuplicate"};
        const QStringList inFront{"acFullscreen", "acAjustClientArea"};

        // acGroupRen is expected whenever no server is selected, even with nothing selected at
        // all; acGroupDel appears only for an empty folder.
        QTest::newRow("nothing selected") << input(Selection::Nothing) << QStringList{"acGroupRen"} << false;
        QTest::newRow("empty folder")
            << input(Selection::EmptyFolder) << QStringList{"acGroupDel", "acGroupRen"} << false;
        QTest::newRow("folder with children")
            << input(Selection::Folder) << QStringList{"acGroupRen"} << false;
        // An idle server offers Connect but not Disconnect. The favourite flag alone chooses
        // between acFavAdd and acFavRemove, as the next row shows.
        QTest::newRow("server idle") << input(Selection::Server)
                                     << serverCommands + QStringList{"acServerConnect", "acFavAdd"} << false;
        QTest::newRow("server idle, favourite")
            << input(Selection::Server, Session::None, true)
            << serverCommands + QStringList{"acServerConnect", "acFavRemove"} << false;
        // A hanging connect can be ended, but there is no desktop yet to show full screen.
        QTest::newRow("server connecting, its tab in front")
            << input(Selection::Server, Session::Connecting, false, Session::Connecting)
            << serverCommands + QStringList{"acServerDisconnect", "acFavAdd"} << false;
        // Connected with its page in front and one session counted: Disconnect, both in-front
        // actions and tray cycling are all expected.
        QTest::newRow("server connected, its tab in front")
            << input(Selection::Server, Session::Connected, false, Session::Connected, true, 1)
            << serverCommands + inFront + QStringList{"acServerDisconnect", "acFavAdd"} << true;
        // The same session with sessionInFront false: the in-front actions drop out while
        // Disconnect stays, because disconnectTarget is still Connected.
        QTest::newRow("favourite connected, another page in front")
            << input(Selection::Server, Session::Connected, true, Session::Connected, false, 1)
            << serverCommands + QStringList{"acServerDisconnect", "acFavRemove"} << true;
        QTest::newRow("folder selected, a listed session in front")
            << input(Selection::Folder, Session::None, false, Session::None, true, 1)
            << inFront + QStringList{"acGroupRen"} << true;
        // Three connected sessions with no disconnect target and none in front change only
        // trayCycling, not the action list.
        QTest::newRow("nothing selected, sessions behind other pages")
            << input(Selection::Nothing, Session::None, false, Session::None, false, 3)
            << QStringList{"acGroupRen"} << true;
        // A session whose file vanished has no node: Disconnect ends it from its own tab.
        QTest::newRow("vanished-file session in front")
            << input(Selection::Nothing, Session::None, false, Session::Connected, true, 1)
            << inFront + QStringList{"acServerDisconnect", "acGroupRen"} << true;
        // A connecting target with nothing in front and zero connected sessions still enables
        // Disconnect, but neither the in-front actions nor tray cycling.
        QTest::newRow("vanished-file session connecting in front")
            << input(Selection::Nothing, Session::None, false, Session::Connecting)
            << QStringList{"acServerDisconnect", "acGroupRen"} << false;
        // Connect goes to the selected server, Disconnect to the session in front.
        QTest::newRow("idle server selected, vanished-file session in front")
            << input(Selection::Server, Session::None, false, Session::Connected, true, 1)
            << serverCommands + inFront + QStringList{"acServerConnect", "acServerDisconnect", "acFavAdd"}
            << true;
        // Left over from a server selected before: without a server they mean nothing.
        QTest::newRow("empty folder, stale server fields")
            << input(Selection::EmptyFolder, Session::Connected, true)
            << QStringList{"acGroupDel", "acGroupRen"} << false;
    }
    // The expected list is sorted in place because rows build it by concatenating sets in no fixed
    // order, while enabledActions returns its list sorted.
    void enabledActionsFollowSelectionAndSessions()
    {
        QFETCH(ActionState::Input, in);
        QFETCH(QStringList, enabled);
        QFETCH(bool, trayCycling);
        const ActionState state = ActionState::compute(in);
        enabled.sort();
        QCOMPARE(enabledActions(state), enabled);
        QCOMPARE(state.trayCycling, trayCycling);
    }
};

QTEST_GUILESS_MAIN(TestActionState)
#include "tst_actionstate.moc"
