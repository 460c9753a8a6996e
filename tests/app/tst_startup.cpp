/*
 * Tests what TFormMain does at start and at close when its start folder is a fresh temporary
 * directory. On a first start it creates the Connections folder, logs one start row, and leaves
 * qvrd.ini and qvrdps.ini behind once the window is gone. With servers on disk it selects the
 * first tree node. Closing while an element is marked connected asks first and can be refused. A
 * root folder that cannot be created gives one error, and the favourites and MRU lists in qvrd.ini
 * survive.
 */
#include "Children.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "app/TFormMain.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Missing parent folders are created first, so nested paths such as "Connections/Alpha/web.rdp"
// can be written in one call; a failed open ends only this helper, and QTest still records the
// failure.
void WriteFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Every test points the start folder at its own temporary directory, so the ini files and
        // the default Connections folder land there; cleanup clears the override again.
        TQVAppInfo::SetStartDirOverride(m_dir->path());
    }
    void cleanup() { TQVAppInfo::SetStartDirOverride(QString()); }

    void firstStartCreatesTheRootFolderAndLogsTheStart()
    {
        ScriptedPrompts prompts;
        RecordingShell shell;
        {
            TFormMain window(prompts, shell);
            QVERIFY(QDir(m_dir->filePath("Connections")).exists());
            QCOMPARE(child<QLineEdit>(window, "EditConnectionRootFolder")->text(), QString("\\Connections"));
            QCOMPARE(child<QTreeWidget>(window, "TreeViewRDP")->topLevelItemCount(), 0);
            QVERIFY(!child<QTreeWidget>(window, "TreeViewRDP")->currentItem());
            // On an empty store the log holds exactly one row, the start entry, whose message is
            // in column 2.
            QCOMPARE(child<QTreeWidget>(window, "ListViewLog")->topLevelItemCount(), 1);
            QCOMPARE(child<QTreeWidget>(window, "ListViewLog")->topLevelItem(0)->text(2),
                     QString("Application Start"));
            QVERIFY(window.Initialized);
            QCOMPARE(window.windowTitle(), QString("DIZovudiDaraved"));
            window.close();
        }
        QVERIFY(prompts.messages().isEmpty());
        QVERIFY(QFile::exists(m_dir->filePath("qvrd.ini")));
        QVERIFY(QFile::exists(m_dir->filePath("qvrdps.ini")));
    }

    void firstNodeIsSelected()
    {
        WriteFile(m_dir->filePath("Connections/Alpha/web.rdp"), "full address:s:web.lan\r\n");
        WriteFile(m_dir->filePath("Connections/db.rdp"), "full address:s:db.lan\r\n");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        // Alpha is a folder and db.rdp a top-level server, yet Alpha is item 0, so folders come
        // before servers.
        QCOMPARE(child<QTreeWidget>(window, "TreeViewRDP")->currentItem(),
                 child<QTreeWidget>(window, "TreeViewRDP")->topLevelItem(0));
        QCOMPARE(child<QTreeWidget>(window, "TreeViewRDP")->currentItem()->text(0), QString("Alpha"));
        // Two elements: the nested web.rdp counts as well as db.rdp.
        QCOMPARE(window.catalogue().Elements().Count(), 2);
    }

    void closeWithAnOpenSessionAsks()
    {
        WriteFile(m_dir->filePath("Connections/db.rdp"), "full address:s:db.lan\r\n");
        ScriptedPrompts prompts;
        RecordingShell shell;
        TFormMain window(prompts, shell);
        window.show();
        // Setting Connected directly makes the close check see an open session without connecting.
        window.catalogue().Elements().Items(0)->Connected = true;

        // A scripted No makes close() return false: the window stays visible, Closing stays false
        // and Initialized is untouched.
        prompts.buttonAnswers = {Prompts::No};
        QVERIFY(!window.close());
        QCOMPARE(prompts.messages().size(), 1);
        const auto question = prompts.messages().first();
        QCOMPARE(question.caption, QString("Confirm Application Close"));
        QCOMPARE(question.text,
                 QString("You have open RDP Sessions. Do you realy want to close the application?"));
        QCOMPARE(question.icon, Prompts::Icon::Error);
        QCOMPARE(question.buttons, Prompts::Buttons(Prompts::Yes | Prompts::No));
        QVERIFY(window.isVisible());
        QVERIFY(!window.Closing);
        QVERIFY(window.Initialized);

        // qvrd.ini is removed so that its reappearance proves the accepted close wrote the
        // settings.
        QFile::remove(m_dir->filePath("qvrd.ini"));
        window.catalogue().Elements().Items(0)->Connected = true;
        prompts.buttonAnswers = {Prompts::Yes};
        QVERIFY(window.close());
        QVERIFY(window.Closing);
        QVERIFY(QFile::exists(m_dir->filePath("qvrd.ini")));
    }

    void unusableRootFolderKeepsStoredLists()
    {
        // The root folder option names a folder whose parent is a file: it cannot be created.
        WriteFile(m_dir->filePath("blocker"), "not a folder");
        ScriptedPrompts prompts;
        RecordingShell shell;
        {
            TFormMain window(prompts, shell);
            // The first window keeps this path as its root folder option and stores it when it
            // goes.
            child<QLineEdit>(window, "EditConnectionRootFolder")
                ->setText(m_dir->filePath("blocker/Connections"));
        }
        // Written after the first window is gone, so these favourites and MRU lines are what the
        // second window reads at start.
        WriteFile(m_dir->filePath("qvrd.ini"), "[FAVORITES]\r\nweb=/srv/web.rdp\r\n[MRU]\r\nweb=4\r\n");
        {
            TFormMain window(prompts, shell);
            QCOMPARE(child<QLineEdit>(window, "EditConnectionRootFolder")->text(),
                     m_dir->filePath("blocker/Connections"));
            QCOMPARE(child<QTreeWidget>(window, "TreeViewRDP")->topLevelItemCount(), 0);
            QVERIFY(window.Initialized);
            QCOMPARE(child<QTreeWidget>(window, "ListViewLog")->topLevelItem(0)->text(2),
                     QString("Application Start"));
            window.close();
        }
        // Over both windows there is exactly one prompt, the error naming the folder that could
        // not be created.
        const auto errors = prompts.messages();
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().text.contains(m_dir->filePath("blocker/Connections")));
        QVERIFY(errors.first().text.contains("Not a directory"));
        QFile ini(m_dir->filePath("qvrd.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        // After the second window has closed, the stored favourites and MRU entries are still in
        // the file.
        QVERIFY(text.contains("web=/srv/web.rdp"));
        QVERIFY(text.contains("web=4"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
