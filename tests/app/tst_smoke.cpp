#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// Starts the built program as a user would, in a folder of its own under a private X server.
class TestSmoke : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A machine without them fails here rather than pass the test unseen.
        for (const char* program : {"Xvfb", "xwininfo", "xprop"})
            QVERIFY2(!QStandardPaths::findExecutable(program).isEmpty(),
                     qPrintable(QString("%1 is missing; scripts/install-deps installs it").arg(program)));
    }

    void startsShowsItsWindowAndSavesOnClose()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath("DIZovudiDaraved");
        QVERIFY(QFile::copy(DIZO_PROGRAM, program));

        QProcess xvfb;
        xvfb.setProgram("Xvfb");
        xvfb.setArguments({"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        xvfb.start();
        QVERIFY(xvfb.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine(), 10000);
        const QString display = ":" + QString::fromLatin1(xvfb.readLine()).trimmed();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start(program, {});
        QVERIFY(app.waitForStarted());

        const auto output = [&](const QString& tool, const QStringList& arguments) {
            QProcess process;
            process.setProcessEnvironment(env);
            process.start(tool, arguments);
            process.waitForFinished();
            return process.readAllStandardOutput();
        };
        // The splash screen comes first, so the main window is the program's window whose own
        // type is the normal one. Only then is the program ready for SIGTERM.
        const auto mainWindowShown = [&] {
            const QList<QByteArray> windows = output("xwininfo", {"-root", "-tree"}).split('\n');
            for (const QByteArray& window : windows) {
                if (!window.contains("(\"DIZovudiDaraved\" \"DIZovudiDaraved\")"))
                    continue;
                const QString id = QString::fromLatin1(window.trimmed().split(' ').value(0));
                if (output("xprop", {"-id", id, "_NET_WM_WINDOW_TYPE"})
                        .contains("= _NET_WM_WINDOW_TYPE_NORMAL"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(mainWindowShown(), 30000);
        QVERIFY(QDir(dir.filePath("Connections")).exists());

        app.terminate(); // SIGTERM: the program closes the normal way
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(QFile::exists(dir.filePath("qvrd.ini")));
        QVERIFY(QFile::exists(dir.filePath("qvrdps.ini")));

        xvfb.terminate();
        xvfb.waitForFinished();
    }

    // Help and version answer in a shell without any display, as over ssh.
    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        QTest::newRow("help") << "--help"
                              << "[file]";
        QTest::newRow("version") << "--version"
                                 << "DIZovudiDaraved ";
    }
    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QString, expected);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(DIZO_PROGRAM, {option});
        QVERIFY(app.waitForFinished(30000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(app.readAllStandardOutput());
        QVERIFY2(out.contains(expected), qPrintable(out + app.readAllStandardError()));
    }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_smoke.moc"
