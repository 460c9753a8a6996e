// The "Server Tasks" menu: built from the task grid, running a task for the selected server through
// the shell seam, refusing unsafe addresses, and the grid's keys and buttons.
#include "Children.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "StoreFixture.h"
#include "app/TFormMain.h"
#include "views/ServerTaskGrid.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Lists the texts of the ServerTasks1 menu's actions in menu order; a '&' in a task name comes
// back doubled, as the menu holds it.
QStringList entries(const TFormMain& window)
{
    QStringList names;
    for (const QAction* action : child<QMenu>(window, "ServerTasks1")->actions())
        names << action->text();
    return names;
}

// Returns the first ServerTasks1 action whose text equals the given one exactly, with any doubled
// '&' included, or nullptr; callers trigger the result unchecked, so the text must be one the menu
// shows.
QAction* entry(const TFormMain& window, const QString& text)
{
    for (QAction* action : child<QMenu>(window, "ServerTasks1")->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The grid as "name=command" per row, empty rows as "=".
QString grid(const ServerTaskGrid* grid)
{
    // One "name=command" string per row, joined with '|'; a cell with no item reads as empty, so
    // the untouched spare row gives "=" and the default grid ends in "...%IP%|=".
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QTableWidgetItem* name = grid->item(row, 0);
        const QTableWidgetItem* command = grid->item(row, 1);
        rows << (name ? name->text() : QString()) + '=' + (command ? command->text() : QString());
    }
    return rows.join('|');
}

// Row 0 of ListViewLog is taken as the newest entry; columns 1 to 3 are joined with " / " and
// column 0 is left out. An empty log gives an empty string.
QString newestLog(const TFormMain& window)
{
    const QTreeWidget* log = child<QTreeWidget>(window, "ListViewLog");
    const QTreeWidgetItem* row = log->topLevelItem(0);
    return row ? row->text(1) + " / " + row->text(2) + " / " + row->text(3) : QString();
}

} // namespace

// Each test function opens its own window over a new StoreFixture holding one server, "srv", with
// prompts and a shell that only record what they are asked to do.
class TestServerTasks : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> fx;

    // A window over one server with address, selected in the tree.
    std::unique_ptr<TFormMain> open(ScriptedPrompts& prompts, RecordingShell& shell, const QString& address)
    {
        // Written before the window exists, so the catalogue the window reads holds only "srv";
        // the address follows "full address:s:" unchanged, so the refused addresses reach the
        // window as they are.
        fx->write("srv.rdp", ("full address:s:" + address + "\r\n").toUtf8());
        auto window = std::make_unique<TFormMain>(prompts, shell);
        window->show();
        // qFatal stops the whole run, because QVERIFY returns from the function it is in and
        // cannot be used in a helper that returns a window.
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window does not show");
        window->FormActivate(); // loads the rest of the settings, once
        QTreeWidget* tree = child<QTreeWidget>(*window, "TreeViewRDP");
        // Selecting "srv" makes it the server the menu entries act on.
        tree->setCurrentItem(StoreFixture::node(tree, "srv"));
        return window;
    }

private slots:
    // A new fixture for every test function and data row, dropped in cleanup, so no server file or
    // setting carries over.
    void init() { fx = std::make_unique<StoreFixture>(); }
    void cleanup() { fx.reset(); }

    void defaultsMakeTheMenu()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        const auto window = open(prompts, shell, "10.1.2.3");
        QCOMPARE(entries(*window), (QStringList{"Ping", "Ping Continuously (ping -t)", "Trace Route",
                                                "Pathping", "Terminal Session Info"}));
        // Six rows: the five named tasks and the empty spare row, which makes no menu entry.
        QCOMPARE(child<ServerTaskGrid>(*window, "StringGrid")->rowCount(), 6);
    }

    void runHandsProgramAndArgumentsToTheShell()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        const auto window = open(prompts, shell, "10.1.2.3:3390");
        entry(*window, "Terminal Session Info")->trigger();
        QCOMPARE(shell.calls.size(), 1);
        QCOMPARE(shell.calls[0].kind, QString("program"));
        QCOMPARE(shell.calls[0].target, QString("xterm"));
        QCOMPARE(shell.calls[0].arguments, (QStringList{"-hold", "-e", "nmap", "-Pn", "-p", "3389",
                                                        "--script", "rdp-ntlm-info", "10.1.2.3:3390"}));
        QVERIFY(prompts.messages().isEmpty());
    }

    void unsafeAddressIsRefused_data()
    {
        QTest::addColumn<QString>("address");
        // The address starts with '-', contains ';', contains a blank, or is empty; each row must
        // stop the task before the shell is called.
        QTest::newRow("option") << "-oN/home/u/.bashrc";
        QTest::newRow("second command") << "a;rm";
        QTest::newRow("blank") << "a b";
        QTest::newRow("empty") << "";
    }
    void unsafeAddressIsRefused()
    {
        QFETCH(QString, address);
        ScriptedPrompts prompts;
        RecordingShell shell;
        const auto window = open(prompts, shell, address);
        entry(*window, "Ping")->trigger();
        // Nothing reaches the shell: one message captioned "Server Tasks" names task and server,
        // and a log row says the task was not run.
        QVERIFY(shell.calls.isEmpty());
        const QList<ScriptedPrompts::Record> messages = prompts.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].caption, QString("Server Tasks"));
        QVERIFY2(messages[0].text.startsWith("The task \"Ping\" was not run for \"srv\"."),
                 qPrintable(messages[0].text));
        QVERIFY2(newestLog(*window).startsWith("srv / Server task \"Ping\" not run / "),
                 qPrintable(newestLog(*window)));
    }

    void programThatDoesNotStartIsLogged()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        // With the shell set to fail, the call is still recorded once, and the log row names the
        // task and then the program.
        shell.succeed = false;
        const auto window = open(prompts, shell, "10.1.2.3");
        entry(*window, "Trace Route")->trigger();
        QCOMPARE(shell.calls.size(), 1);
        QCOMPARE(
            newestLog(*window),
            QString(
                "srv / Server task \"Trace Route\" could not be started / \"xterm\" could not be started."));
    }

    // The menu follows every edit at once; rows without a name make no entry and are not kept.
    void menuFollowsTheGrid()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        const auto window = open(prompts, shell, "10.1.2.3");
        auto* tasks = child<ServerTaskGrid>(*window, "StringGrid");
        // Row 5 is the spare row; a command alone adds no entry, so the menu stays at five until
        // the row gets a name.
        tasks->setItem(5, 1, new QTableWidgetItem("echo %IP%"));
        QCOMPARE(entries(*window).size(), 5);
        tasks->setItem(5, 0, new QTableWidgetItem("Echo & more"));
        // The '&' is doubled in the menu text so it is shown instead of marking a shortcut key.
        QCOMPARE(entries(*window).last(), QString("Echo && more"));
        entry(*window, "Echo && more")->trigger();
        QCOMPARE(shell.calls.last().arguments, QStringList{"10.1.2.3"});
        tasks->item(0, 0)->setText(QString());
        QCOMPARE(entries(*window).first(), QString("Ping Continuously (ping -t)"));
        // Six named rows less the one just cleared leave five tasks in the settings.
        QCOMPARE(window->settings().ServerTasks.size(), 5);
    }

    void keys()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        const auto window = open(prompts, shell, "10.1.2.3");
        auto* tasks = child<ServerTaskGrid>(*window, "StringGrid");
        // Row 5 is the last row, so Down appends a row and moves onto it (seven rows, cursor on
        // 6); a second Down gives eight rows with the cursor on 7.
        tasks->setCurrentCell(5, 0); // the spare row
        QTest::keyClick(tasks, Qt::Key_Down);
        QCOMPARE(tasks->rowCount(), 7);
        QCOMPARE(tasks->currentRow(), 6);
        QTest::keyClick(tasks, Qt::Key_Down);
        QCOMPARE(tasks->rowCount(), 8);
        // Up over an empty row from an empty last row takes the last row away and stays.
        QTest::keyClick(tasks, Qt::Key_Up);
        QCOMPARE(tasks->currentRow(), 6);
        QTest::keyClick(tasks, Qt::Key_Up);
        QCOMPARE(tasks->rowCount(), 7);
        // After the two Up presses one empty row is gone, seven remain, and the cursor stays on
        // row 6 instead of moving to the empty row 5.
        QCOMPARE(tasks->currentRow(), 6);
        // A task typed into the last row below an empty row stays.
        QTest::keyClick(tasks, Qt::Key_Down);
        // Rows 0 to 7 exist again and row 7 gets a name; with a named last row, two Up presses
        // reach row 5 and all eight rows stay.
        tasks->setItem(7, 0, new QTableWidgetItem("Last"));
        tasks->setCurrentCell(7, 0);
        QTest::keyClick(tasks, Qt::Key_Up);
        QCOMPARE(tasks->currentRow(), 6);
        QTest::keyClick(tasks, Qt::Key_Up);
        QCOMPARE(tasks->rowCount(), 8);
        QCOMPARE(tasks->currentRow(), 5);
    }

    void upAndDownButtons()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        const auto window = open(prompts, shell, "10.1.2.3");
        auto* tasks = child<ServerTaskGrid>(*window, "StringGrid");
        auto* up = child<QToolButton>(*window, "spbServerTaskUp");
        auto* down = child<QToolButton>(*window, "spbServerTaskDown");
        tasks->setCurrentCell(0, 0);
        // Up on row 0 changes nothing; Down then swaps rows 0 and 1 with the cursor following the
        // task, and Up swaps them back.
        up->click(); // the first row has nothing above it
        QCOMPARE(entries(*window).first(), QString("Ping"));
        down->click();
        QCOMPARE(tasks->currentRow(), 1);
        QCOMPARE(entries(*window).mid(0, 2), (QStringList{"Ping Continuously (ping -t)", "Ping"}));
        up->click();
        QCOMPARE(tasks->currentRow(), 0);
        QCOMPARE(entries(*window).first(), QString("Ping"));
        tasks->setCurrentCell(4, 0);
        down->click(); // the row below has no name
        // The cursor stays on row 4 and the grid still ends with the terminal task and the spare
        // row "=": a task is never swapped with the unnamed spare row.
        QCOMPARE(tasks->currentRow(), 4);
        QVERIFY(grid(tasks).endsWith("Terminal Session Info=xterm -hold -e nmap -Pn -p 3389 --script "
                                     "rdp-ntlm-info %IP%|="));
        child<QPushButton>(*window, "ButtonReadServerTasks")->click();
        QCOMPARE(entries(*window).size(), 5);
    }
};

// QTEST_MAIN supplies main() with the application object the widgets need and runs every private
// slot, with init and cleanup around each one; the .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestServerTasks)
#include "tst_servertasks.moc"
