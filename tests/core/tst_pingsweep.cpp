// The keep-alive ping's engine over loopback and, as root, over addresses of a private network
// namespace that never answer; each backend where the test can have it.
#include "PrivateNetwork.h"
#include "core/PingSweep.h"
#include "core/PingTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSignalSpy>
#include <QTest>

namespace {

using State = PingSweep::State;

// What a sweep reported, by key.
struct Outcome
{
    explicit Outcome(PingSweep& sweep)
    {
        QObject::connect(&sweep, &PingSweep::serverChanged, &context,
                         [this](const QString& key, State state, const QString& detail) {
                             states[key] = state;
                             details[key] = detail;
                             if (state != State::UnderWay)
                                 ++ends[key];
                         });
        QObject::connect(&sweep, &PingSweep::finished, &context, [this] { ++finished; });
    }
    QObject context;
    QHash<QString, State> states;
    QHash<QString, QString> details;
    QHash<QString, int> ends;
    int finished = 0;
};

QString stateName(State state)
{
    switch (state) {
    case State::UnderWay:
        return "under way";
    case State::Answered:
        return "answered";
    case State::NotAnswered:
        return "not answered";
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(PingSweep::Backend)

class TestPingSweep : public QObject
{
    Q_OBJECT

    bool m_silent = false; // the private namespace with its silent addresses is set up

private slots:
    void initTestCase() { m_silent = PrivateNetwork::setUp(); }

    void targets_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << ""
                               << ""
                               << "" << true;
        QTest::newRow("blanks only") << "  "
                                     << ""
                                     << "" << true;
        QTest::newRow("zero") << "0"
                              << "0"
                              << "0.0.0.0" << true;
        QTest::newRow("any") << "0.0.0.0"
                             << "0.0.0.0"
                             << "0.0.0.0" << true;
        QTest::newRow("broadcast") << "255.255.255.255"
                                   << "255.255.255.255"
                                   << "255.255.255.255" << true;
        QTest::newRow("multicast") << "224.0.0.1"
                                   << "224.0.0.1"
                                   << "224.0.0.1" << true;
        QTest::newRow("IPv6 multicast") << "ff02::1"
                                        << "ff02::1"
                                        << "ff02::1" << true;
        QTest::newRow("IPv6 any") << "[::]:3389"
                                  << "::"
                                  << "::" << true;
        QTest::newRow("IPv4 with port") << "127.0.0.1:3390"
                                        << "127.0.0.1"
                                        << "127.0.0.1" << false;
        QTest::newRow("IPv6 with port") << "[::1]:3391"
                                        << "::1"
                                        << "::1" << false;
        QTest::newRow("name with port") << "server.lan:3390"
                                        << "server.lan"
                                        << "" << false;
        QTest::newRow("name") << "server.lan"
                              << "server.lan"
                              << "" << false;
    }
    void targets()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(QString, literal);
        QFETCH(bool, refused);
        const PingTarget target = PingTarget::FromAddress(address);
        QCOMPARE(target.host, host);
        QCOMPARE(target.literal.isNull() ? QString() : target.literal.toString(), literal);
        QCOMPARE(!target.refusal.isEmpty(), refused);
    }

    // Loopback answers, bad targets are not answered without holding up the rest, and every
    // server ends exactly once, known by its key.
    void loopbackAndBadTargets()
    {
        PingSweep sweep;
        sweep.options.timeoutMs = 2000;
        Outcome outcome(sweep);
        const QList<PingSweep::Server> servers{
            {"/a.rdp", "127.0.0.1"},  {"/b.rdp", "127.0.0.2:3390"},
            {"/c.rdp", "[::1]:3389"}, {"/d.rdp", "localhost"},
            {"/e.rdp", ""},           {"/f.rdp", "0.0.0.0"},
            {"/g.rdp", "0"},          {"/h.rdp", "224.0.0.1"},
            {"/i.rdp", "127.0.0.1"},
        };
        QString error;
        QVERIFY2(sweep.start(servers, &error), qPrintable(error));
        QVERIFY(sweep.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finished, 1, 5000);
        QVERIFY(!sweep.isRunning());
        const QHash<QString, State> expected{
            {"/a.rdp", State::Answered},    {"/b.rdp", State::Answered},    {"/c.rdp", State::Answered},
            {"/d.rdp", State::Answered},    {"/e.rdp", State::NotAnswered}, {"/f.rdp", State::NotAnswered},
            {"/g.rdp", State::NotAnswered}, {"/h.rdp", State::NotAnswered}, {"/i.rdp", State::Answered},
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(stateName(outcome.states.value(it.key())), stateName(it.value()));
            QCOMPARE(outcome.ends.value(it.key()), 1);
        }
        QCOMPARE(outcome.details["/b.rdp"], QString("127.0.0.2"));
        QCOMPARE(outcome.details["/e.rdp"], QString("The server has no address."));
        QVERIFY(outcome.details["/h.rdp"].contains("multicast"));
    }

    void eachBackend_data()
    {
        QTest::addColumn<PingSweep::Backend>("backend");
        QTest::addColumn<QString>("name");
        QTest::newRow("datagram") << PingSweep::Backend::Datagram << "ICMP datagram socket";
        QTest::newRow("raw") << PingSweep::Backend::Raw << "raw ICMP socket";
        QTest::newRow("fping") << PingSweep::Backend::Fping << "fping";
    }
    // Each backend for real: loopback answered, the silent address not, the name that does not
    // resolve not.
    void eachBackend()
    {
        QFETCH(PingSweep::Backend, backend);
        QFETCH(QString, name);
        if (!m_silent)
            QSKIP("needs root for a private network namespace");
        if (backend == PingSweep::Backend::Datagram)
            QVERIFY(PrivateNetwork::allowDatagramPing(true));
        const auto restore = qScopeGuard([] { PrivateNetwork::allowDatagramPing(false); });
        PingSweep sweep;
        sweep.options.backend = backend;
        sweep.options.timeoutMs = 1000;
        Outcome outcome(sweep);
        QString error;
        QVERIFY2(sweep.start({{"loop", "127.0.0.3"},
                              {"silent", PrivateNetwork::silentAddress()},
                              {"v6", "::1"},
                              {"unknown", "no-such-host.invalid"}},
                             &error),
                 qPrintable(error));
        QCOMPARE(sweep.backendName(), name);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finished, 1, 10000);
        QCOMPARE(stateName(outcome.states["loop"]), QString("answered"));
        QCOMPARE(stateName(outcome.states["v6"]), QString("answered"));
        QCOMPARE(stateName(outcome.states["silent"]), QString("not answered"));
        QCOMPARE(stateName(outcome.states["unknown"]), QString("not answered"));
        QVERIFY2(outcome.details["unknown"].startsWith("The name could not be resolved"),
                 qPrintable(outcome.details["unknown"]));
    }

    // Automatic choice: with datagram sockets closed to everyone, root gets the raw socket.
    void automaticFallsBackToRaw()
    {
        if (!m_silent)
            QSKIP("needs root for a private network namespace");
        QVERIFY(PrivateNetwork::allowDatagramPing(false));
        PingSweep sweep;
        QString error;
        QVERIFY(sweep.start({{"loop", "127.0.0.1"}}, &error));
        QCOMPARE(sweep.backendName(), QString("raw ICMP socket"));
    }

    // A silent server is given up after the full five seconds, not before.
    void silentServerWaitsTheTimeout()
    {
        if (!m_silent)
            QSKIP("needs root for a private network namespace");
        PingSweep sweep;
        Outcome outcome(sweep);
        QElapsedTimer clock;
        clock.start();
        QString error;
        QVERIFY(sweep.start({{"silent", PrivateNetwork::silentAddress(23)}, {"loop", "127.0.0.1"}}, &error));
        QTRY_COMPARE_WITH_TIMEOUT(stateName(outcome.states["loop"]), QString("answered"), 2000);
        QCOMPARE(stateName(outcome.states["silent"]), QString("under way"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finished, 1, 8000);
        QVERIFY(clock.elapsed() >= 4900);
        QCOMPARE(stateName(outcome.states["silent"]), QString("not answered"));
        QCOMPARE(outcome.details["silent"], QString("No answer within 5000 ms."));
    }

    // Cancel stops at once: nothing more is reported and fping does not live on.
    void cancelStopsEverything_data() { eachBackend_data(); }
    void cancelStopsEverything()
    {
        QFETCH(PingSweep::Backend, backend);
        if (!m_silent)
            QSKIP("needs root for a private network namespace");
        if (backend == PingSweep::Backend::Datagram)
            QVERIFY(PrivateNetwork::allowDatagramPing(true));
        const auto restore = qScopeGuard([] { PrivateNetwork::allowDatagramPing(false); });
        PingSweep sweep;
        sweep.options.backend = backend;
        Outcome outcome(sweep);
        QString error;
        QVERIFY(sweep.start({{"silent", PrivateNetwork::silentAddress()}, {"loop", "127.0.0.1"}}, &error));
        QTest::qWait(200);
        sweep.cancel();
        QVERIFY(!sweep.isRunning());
        const QHash<QString, State> before = outcome.states;
        QTest::qWait(300);
        QCOMPARE(outcome.states, before);
        QCOMPARE(outcome.finished, 0);
    }

    void noBackendSaysSo()
    {
        PingSweep sweep;
        sweep.options.backend = PingSweep::Backend::Fping;
        sweep.options.fpingProgram = "/nonexistent/fping";
        QString error;
        QVERIFY(!sweep.start({{"loop", "127.0.0.1"}}, &error));
        QVERIFY2(error.contains("/nonexistent/fping is not installed"), qPrintable(error));
        QVERIFY(!sweep.isRunning());
    }

    void emptySweepFinishes()
    {
        PingSweep sweep;
        Outcome outcome(sweep);
        QString error;
        QVERIFY(sweep.start({}, &error));
        QTRY_COMPARE(outcome.finished, 1);
    }
};

int main(int argc, char** argv)
{
    PrivateNetwork::enter(argc, argv);
    QCoreApplication app(argc, argv);
    TestPingSweep test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pingsweep.moc"
