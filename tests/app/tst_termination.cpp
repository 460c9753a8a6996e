// A termination signal (a logout, kill) while a dialog is open: the handler that opened the dialog
// returns to a whole window, does nothing more, and the settings are saved when the window goes.
#include "Children.h"
#include "FileSizeLimit.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "StoreFixture.h"
#include "TestFiles.h"
#include "app/TFormMain.h"
#include "core/TIniFile.h"
#include "platform/Prompts.h"
#include "views/ServerTreePanel.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

Q_DECLARE_METATYPE(std::function<void(TFormMain&)>)

class TestTermination : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fx = std::make_unique<StoreFixture>();
        fx->write("db.rdp", "full address:s:db.lan\r\n");
        fx->write("bad.rdp", "full address:s:db.lan;reboot\r\n");
        prompts = std::make_unique<ScriptedPrompts>();
        shell = std::make_unique<RecordingShell>();
        window = std::make_unique<TFormMain>(*prompts, *shell);
        window->show();
    }
    void cleanup()
    {
        window.reset();
        shell.reset();
        prompts.reset();
        fx.reset();
    }

    void dialogOpenAtTermination_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<std::function<void(TFormMain&)>>("command");
        QTest::addColumn<QString>("promptKind");

        QTest::newRow("import wizard") << "db" << std::function<void(TFormMain&)>([](TFormMain& w) {
            child<QAction>(w, "acImport")->trigger();
        }) << "dialog";
        QTest::newRow("refused server task") << "bad" << std::function<void(TFormMain&)>([](TFormMain& w) {
            w.settings().ServerTasks = {{"Ping", "ping %IP%"}};
            w.showServerTasks();
            w.findChild<ServerTreePanel*>()->requestServerTask("Ping");
        }) << "message";
        QTest::newRow("delete question, answered yes")
            << "db" << std::function<void(TFormMain&)>([](TFormMain& w) {
                   child<QAction>(w, "acServerDel")->trigger();
               })
            << "message";
    }
    void dialogOpenAtTermination()
    {
        QFETCH(QString, server);
        QFETCH(std::function<void(TFormMain&)>, command);
        QFETCH(QString, promptKind);

        auto* tree = child<QTreeWidget>(*window, "TreeViewRDP");
        tree->setCurrentItem(StoreFixture::node(tree, server));
        const QStringList before = fx->disk();
        int terminations = 0;
        prompts->buttonAnswers = {Prompts::Yes};
        prompts->whileOpen = [&](const ScriptedPrompts::Record& record) {
            if (record.kind != promptKind)
                return;
            ++terminations;
            window->CloseForTermination();
            window->CloseForTermination(); // a second signal changes nothing
        };
        command(*window);
        QCOMPARE(terminations, 1);
        QVERIFY(window->Terminating());
        // Nothing more was done on behalf of the handler: no file removed, no program started.
        QCOMPARE(fx->disk(), before);
        QVERIFY(shell->calls.isEmpty());

        window.reset();
        QVERIFY(QFileInfo::exists(fx->startDir() + "/qvrd.ini"));
        QVERIFY(QFileInfo::exists(fx->startDir() + "/qvrdps.ini"));
        QVERIFY(TIniFile(fx->startDir() + "/qvrd.ini").SectionExists("Main"));
    }

    // A real dialog open in its own loop is closed by the termination, and its loop returns.
    void openDialogIsClosed()
    {
        QDialog dialog(window.get());
        QTimer::singleShot(0, window.get(), [this] { window->CloseForTermination(); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    // A disk that refuses the settings at a termination: the reason goes to the log, and no box
    // waits for a user who is gone.
    void fullDiskAtTerminationAsksNothing()
    {
        window->CloseForTermination();
        const qsizetype before = prompts->records.size();
        {
            FileSizeLimit full(0);
            QVERIFY(full.active());
            window.reset();
        }
        QCOMPARE(prompts->records.size(), before);
    }

private:
    std::unique_ptr<StoreFixture> fx;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<RecordingShell> shell;
    std::unique_ptr<TFormMain> window;
};

QTEST_MAIN(TestTermination)
#include "tst_termination.moc"
