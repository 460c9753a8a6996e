// The session's threads against a real server: sessions are connected, disconnected and deleted
// at every stage, over and over. Built with ThreadSanitizer too (scripts/test --tsan): the GUI
// thread must never touch what the worker frees.
#include "RdpTestServer.h"
#include "ScriptedPrompts.h"
#include "session/FreeRdpClientControl.h"
#include "session/RdpThreadPool.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

class TestSessionThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A non-empty result lists the programs the server needs that are missing, and the whole
        // test case fails with that list.
        const QString missing = RdpTestServer::missingPrograms();
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("the RDP test server needs ") + missing));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QString error;
        // The server starts once and serves this plain 640x480 picture to every round of every
        // stage.
        QVERIFY2(m_server.start(picture, &error), qPrintable(error));
    }

    void connectDisconnectDelete_data()
    {
        // Stage 0 destroys the control right after Connect, stage 1 disconnects while connecting,
        // stage 2 disconnects once connected, and stage 3 destroys the control while still
        // connected.
        QTest::addColumn<int>("stage");
        QTest::newRow("deleted as it starts") << 0;
        QTest::newRow("disconnected while connecting, deleted") << 1;
        QTest::newRow("connected, disconnected, deleted at once") << 2;
        QTest::newRow("deleted while connected") << 3;
    }
    void connectDisconnectDelete()
    {
        QFETCH(int, stage);
        QTemporaryDir config;
        ScriptedPrompts prompts;
        // Forty Trust answers are more than the eight rounds can ask for.
        prompts.certificateAnswers = QList<Prompts::CertificateAnswer>(40, Prompts::CertificateAnswer::Trust);
        for (int round = 0; round < 8; ++round) {
            auto control = std::make_unique<FreeRdpClientControl>(prompts);
            TRdpClientSettings& s = control->Settings();
            s.Server = QStringLiteral("127.0.0.1");
            s.RDPPort = m_server.port();
            s.ConfigPath = config.path();
            s.DesktopWidth = 640;
            s.DesktopHeight = 480;
            s.EnableAutoReconnect = false;
            s.AudioRedirectionMode = 2;
            QSignalSpy connected(control.get(), &TRdpClientControl::OnConnected);
            QSignalSpy disconnected(control.get(), &TRdpClientControl::OnDisconnected);
            QVERIFY(control->Connect());
            if (stage == 1) {
                // The delay grows by 10 ms per round, from 0 to 70 ms, so the disconnect hits the
                // connect at different points.
                QTest::qWait(round * 10);
                control->Disconnect();
            } else if (stage >= 2) {
                // Waits up to 20 s for either signal; if the disconnect comes first, the server
                // log is printed.
                QTRY_VERIFY_WITH_TIMEOUT(!connected.isEmpty() || !disconnected.isEmpty(), 20000);
                QVERIFY2(!connected.isEmpty(), qPrintable(m_server.log()));
                // The codecs of every session share one pool of threads.
                QVERIFY(RdpThreadPool::Shared());
                if (stage == 2)
                    control->Disconnect();
            }
            control.reset();
        }
        // Every worker ends on its own, none waits for the window.
        QVERIFY(FreeRdpClientControl::JoinEndingSessions(std::chrono::seconds(30)));
    }

private:
    RdpTestServer m_server;
};

int main(int argc, char** argv)
{
    // A code of zero or more means this process ran as the picture client, and it exits with that
    // code.
    if (const int code = RdpTestServer::runPictureClient(argc, argv); code >= 0)
        return code;
    QApplication app(argc, argv);
    TestSessionThreads test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionthreads.moc"
