// One catalogue window per start folder: a later start on the same folder brings the running one
// to the front instead of writing its settings over the other's at the close.
#include "core/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    // The sockets go to a runtime folder of the test's own.
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QVERIFY(
            QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void secondStartActivatesTheFirst()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path());
        QVERIFY(first.Claim());
        QSignalSpy activated(&first, &SingleInstance::activationRequested);

        // The second start asks from a thread of its own, as another process would, while the
        // first one's loop answers.
        bool claimed = true;
        QThread* second = QThread::create([&] {
            SingleInstance other(folder.path() + "/."); // another spelling of the same folder
            claimed = other.Claim(5000);
        });
        second->start();
        QTRY_VERIFY(second->isFinished());
        delete second;
        QVERIFY(!claimed);
        QCOMPARE(activated.size(), 1);
    }

    void otherFoldersRunSideBySide()
    {
        QTemporaryDir a, b;
        SingleInstance first(a.path()), second(b.path());
        QVERIFY(first.Claim());
        QVERIFY(second.Claim());
        QVERIFY(SingleInstance::ServerName(a.path()) != SingleInstance::ServerName(b.path()));
    }

    // The socket is the user's alone, and an instance that ended frees the folder.
    void socketIsPrivateAndFreedAtTheEnd()
    {
        QTemporaryDir folder;
        const QString name = SingleInstance::ServerName(folder.path());
        {
            SingleInstance first(folder.path());
            QVERIFY(first.Claim());
            struct stat info = {};
            QCOMPARE(::stat(QFile::encodeName(name).constData(), &info), 0);
            QCOMPARE(info.st_mode & 077, 0u);
        }
        SingleInstance next(folder.path());
        QVERIFY(next.Claim());
    }

    // A socket file left by an instance that was killed does not stop the next start.
    void staleSocketIsTakenOver()
    {
        QTemporaryDir folder;
        const QString name = SingleInstance::ServerName(folder.path());
        QFile stale(name);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        SingleInstance instance(folder.path());
        QVERIFY(instance.Claim(500));
    }

private:
    QTemporaryDir m_runtime;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
