// The keep-alive ping's engine over loopback and, as root, over addresses of a private network
// namespace that never answer; each backend where the test can have it.
#include "PrivateNetwork.h"
#include "core/PingSweep.h"
#include "core/PingTarget.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtEndian>
#include <QElapsedTimer>
#include <QProcess>
#include <QHash>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using State = PingSweep::State;

// What a sweep reported, by key.
struct Outcome
{
    // Every report lands in the hashes under its key, so a later report for the same key
    // overwrites the earlier one; the last state and detail are what the tests read.
    explicit Outcome(PingSweep& sweep)
    {
        // Tying the connection to context rather than to the Outcome itself means it is dropped
        // when this Outcome is destroyed, so a sweep that outlives it cannot write into freed
        // hashes.
        QObject::connect(&sweep, &PingSweep::serverChanged, &context,
                         [this](const QString& key, State state, const QString& detail) {
                             states[key] = state;
                             details[key] = detail;
                             // Any state other than UnderWay is an end, so ends[key] counts how
                             // often a server was settled; the tests expect exactly 1 per key.
                             if (state != State::UnderWay)
                                 ++ends[key];
                         });
        QObject::connect(&sweep, &PingSweep::finished, &context, [this] { ++finished; });
    }
    // Only a receiver for the connections; it holds no state.
    QObject context;
    QHash<QString, State> states;
    QHash<QString, QString> details;
    QHash<QString, int> ends;
    int finished = 0;
};

// Lets QCOMPARE print a readable name instead of a bare enum value when a state comparison fails.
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
    // Reached only for a value outside the three enumerators.
    return {};
}

// The internet checksum: a ones' complement sum of big-endian 16-bit words, with an odd last byte
// padded by a zero low byte, carries folded back in, and the result inverted. For example, two
// words 0xffff sum to 0x1fffe, fold to 0xfffe + 1 = 0xffff, and invert to 0x0000.
quint16 checksum(const uchar* data, int size)
{
    quint32 sum = 0;
    for (int i = 0; i + 1 < size; i += 2)
        sum += quint32(data[i]) << 8 | data[i + 1];
    if (size % 2)
        sum += quint32(data[size - 1]) << 8;
    // A single fold can carry again (0x1ffff folds to 0x10000), hence the loop rather than one
    // step.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// Reads the echo requests routed to the silent network and answers some of them the way a
// confused or hostile network might: from another address, with another sequence number, or with
// a router's "destination unreachable". Only the one answer that is right may count.
class Responder
{
public:
    // Opens a TUN device named silent0 so that packets routed to it come up here instead of
    // vanishing; if either the open or the ioctl fails, m_fd stays -1 and isOpen() reports it.
    Responder()
    {
        m_fd = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ifreq request{};
        // IFF_NO_PI leaves out the 4-byte packet-information prefix, so each read starts at the
        // IPv4 header that the offsets in read() assume.
        request.ifr_flags = IFF_TUN | IFF_NO_PI;
        std::strncpy(request.ifr_name, "silent0", IFNAMSIZ - 1);
        if (m_fd >= 0 && ::ioctl(m_fd, TUNSETIFF, &request) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd >= 0) {
            // read() then runs from the event loop, so replies go out only while the test is
            // waiting inside a QTRY or qWait.
            m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { read(); });
        }
    }
    ~Responder()
    {
        // The notifier goes before the descriptor is closed, so it never watches a closed or
        // reused descriptor.
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd); // the device has no reader again: silent
    }
    bool isOpen() const { return m_fd >= 0; }
    // The kernel starts sending through the device a moment after it got its reader.
    static bool isUp()
    {
        QProcess ip;
        ip.start("ip", {"-o", "link", "show", "dev", "silent0"});
        // ip -o prints the link on one line; " state UP " appears only once the interface is
        // running. Returns false when ip does not finish within 5 seconds.
        return ip.waitForFinished(5000) && ip.readAllStandardOutput().contains(" state UP ");
    }

private:
    void read()
    {
        // 2048 bytes is more than any echo request a sweep sends.
        uchar packet[2048];
        ssize_t size;
        // The descriptor is non-blocking, so the loop drains every queued packet and ends when
        // read returns -1 on an empty queue.
        while ((size = ::read(m_fd, packet, sizeof packet)) > 0) {
            const int ihl = (packet[0] & 0x0f) * 4;
            // Keeps only IPv4 (version 4) ICMP (protocol 1) packets long enough for an 8-byte ICMP
            // header and of type 8, an echo request; everything else is ignored.
            if ((packet[0] >> 4) != 4 || packet[9] != 1 || size < ihl + 8 || packet[ihl] != 8)
                continue;
            static const uchar elsewhere[4] = {198, 18, 0, 99};
            // Bytes 16 to 19 are the destination address, so byte 19 is its last byte; any last
            // byte other than 20 to 23 gets no answer at all.
            const int last = packet[19]; // the target's last byte picks the answer
            if (last == 20)              // the right answer
                reply(packet, int(size), packet + 16, [](uchar*) {});
            else if (last == 21) // from another address
                reply(packet, int(size), elsewhere, [](uchar*) {});
            else if (last == 22) // another sequence number
                reply(packet, int(size), packet + 16, [](uchar* icmp) {
                    // Bytes 6 and 7 of an echo header hold the sequence number big-endian, so
                    // flipping the low bit of byte 6 moves it by 256: sequence 1 becomes 257.
                    icmp[6] ^= 1; /* a sequence number no request has */
                });
            else if (last == 23) // a router's "destination unreachable"
                unreachable(packet, ihl);
        }
    }

    // An echo reply to request, from source, changed by change before it is summed.
    template <typename Change> void reply(const uchar* request, int size, const void* source, Change change)
    {
        // Starts from a copy of the request, so the identifier, sequence and payload come back
        // unchanged unless change alters them.
        QByteArray out(reinterpret_cast<const char*>(request), size);
        auto* p = reinterpret_cast<uchar*>(out.data());
        const int ihl = (p[0] & 0x0f) * 4;
        // Destination becomes the request's source (bytes 12 to 15); the source becomes the given
        // address.
        std::memcpy(p + 16, request + 12, 4); // back to the sender
        std::memcpy(p + 12, source, 4);
        uchar* icmp = p + ihl;
        // Type 0 is an echo reply; change runs after this and before send() recomputes both
        // checksums, so a changed field still carries a valid sum.
        icmp[0] = 0;
        change(icmp);
        send(out, ihl);
    }

    // Builds a fresh 20-byte IPv4 header followed by an ICMP error that quotes the request's IP
    // header and the first 8 bytes after it; with a 20-byte request header the packet is 20 + 8 +
    // 20 + 8 = 56 bytes.
    void unreachable(const uchar* request, int ihl)
    {
        QByteArray out(20 + 8 + ihl + 8, '\0');
        auto* p = reinterpret_cast<uchar*>(out.data());
        // 0x45 means version 4 with a 5-word, 20-byte header; byte 8 is the TTL and byte 9
        // protocol 1, ICMP.
        p[0] = 0x45;
        p[8] = 64;
        p[9] = 1;
        const uchar router[4] = {198, 18, 0, 254};
        std::memcpy(p + 12, router, 4);
        std::memcpy(p + 16, request + 12, 4);
        p[20] = 3;                                     // destination unreachable
        p[21] = 1;                                     // host unreachable
        // The quoted 8 bytes are the request's echo header, identifier and sequence included, so
        // only a check of the ICMP type keeps this report from looking like a match.
        std::memcpy(p + 28, request, size_t(ihl + 8)); // the request's header and first bytes
        // The new header has no options, so the ICMP part starts at 20 whatever the request's
        // header length was.
        send(out, 20);
    }

    // Finishes a packet in place: total length, then the header checksum over ihl bytes, then the
    // ICMP checksum over everything after the header.
    void send(QByteArray& out, int ihl)
    {
        auto* p = reinterpret_cast<uchar*>(out.data());
        qToBigEndian(quint16(out.size()), p + 2);
        // A checksum field must be zero while the sum is taken, or the old value would be summed
        // into the new one.
        p[10] = p[11] = 0;
        qToBigEndian(checksum(p, ihl), p + 10);
        uchar* icmp = p + ihl;
        icmp[2] = icmp[3] = 0;
        qToBigEndian(checksum(icmp, int(out.size()) - ihl), icmp + 2);
        (void)::write(m_fd, out.constData(), size_t(out.size()));
    }

    // -1 while no device is attached.
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace

// Lets a PingSweep::Backend be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(PingSweep::Backend)

class TestPingSweep : public QObject
{
    Q_OBJECT

    bool m_silent = false; // the private namespace with its silent addresses is set up

private slots:
    // When this is false, every test that needs the private namespace skips.
    void initTestCase() { m_silent = PrivateNetwork::setUp(); }

    // host is what the address names after brackets and any port are stripped; literal is the
    // parsed IP address, or empty for a name; refused says whether the target carries a refusal.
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
        // A bare "0" still parses as the all-zero address and is refused like 0.0.0.0.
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
        // Brackets and port are stripped before the check, so the IPv6 any address is refused just
        // as the IPv4 one is.
        QTest::newRow("IPv6 any") << "[::]:3389"
                                  << "::"
                                  << "::" << true;
        QTest::newRow("IPv4 with port") << "127.0.0.1:3390"
                                        << "127.0.0.1"
                                        << "127.0.0.1" << false;
        QTest::newRow("IPv6 with port") << "[::1]:3391"
                                        << "::1"
                                        << "::1" << false;
        // A name keeps its host but has no literal; it is not refused here, since it has not been
        // resolved yet.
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
        // A null literal is compared as an empty string, so rows for names can expect "".
        QCOMPARE(target.literal.isNull() ? QString() : target.literal.toString(), literal);
        QCOMPARE(!target.refusal.isEmpty(), refused);
    }

    // Loopback answers, bad targets are not answered without holding up the rest, and every
    // server ends exactly once, known by its key.
    void loopbackAndBadTargets()
    {
        // A 2-second ping limit well inside the 5-second wait below, so a silent server could not
        // make the wait run out.
        PingSweep sweep;
        sweep.options.timeoutMs = 2000;
        Outcome outcome(sweep);
        // /a.rdp and /i.rdp share an address, which checks that each key is reported on its own
        // even when the addresses repeat.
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
            // Exactly one end per key: no server is left under way or settled twice.
            QCOMPARE(outcome.ends.value(it.key()), 1);
        }
        // The detail of an answered server is its address with the port removed.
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
        // Whatever the row, the guard switches datagram pings off again once the test function
        // returns.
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
        // With a backend forced, start() must use exactly that one, not fall back to another.
        QCOMPARE(sweep.backendName(), name);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finished, 1, 10000);
        QCOMPARE(stateName(outcome.states["loop"]), QString("answered"));
        QCOMPARE(stateName(outcome.states["v6"]), QString("answered"));
        QCOMPARE(stateName(outcome.states["silent"]), QString("not answered"));
        QCOMPARE(stateName(outcome.states["unknown"]), QString("not answered"));
        QVERIFY2(outcome.details["unknown"].startsWith("The name could not be resolved"),
                 qPrintable(outcome.details["unknown"]));
    }

    // Only an echo reply from the target itself, with the request's identifier and sequence,
    // counts: not one from another address, not one with another sequence, not a router's report.
    void onlyTheTargetsOwnReplyCounts_data() { eachBackend_data(); }
    // The four silent addresses end in 20 to 23, which line up with the cases in Responder::read.
    void onlyTheTargetsOwnReplyCounts()
    {
        QFETCH(PingSweep::Backend, backend);
        if (!m_silent)
            QSKIP("needs root for a private network namespace");
        if (backend == PingSweep::Backend::Datagram)
            QVERIFY(PrivateNetwork::allowDatagramPing(true));
        const auto restore = qScopeGuard([] { PrivateNetwork::allowDatagramPing(false); });
        Responder responder;
        // Without the TUN device nothing would answer, and the "right" target would fail for the
        // wrong reason.
        QVERIFY(responder.isOpen());
        // The sweep must not start before the kernel delivers through the device, or its requests
        // would be lost and even the right one would go unanswered.
        QTRY_VERIFY_WITH_TIMEOUT(Responder::isUp(), 3000);
        PingSweep sweep;
        sweep.options.backend = backend;
        sweep.options.timeoutMs = 1500;
        Outcome outcome(sweep);
        QString error;
        QVERIFY(sweep.start({{"right", PrivateNetwork::silentAddress(20)},
                             {"other source", PrivateNetwork::silentAddress(21)},
                             {"other sequence", PrivateNetwork::silentAddress(22)},
                             {"unreachable", PrivateNetwork::silentAddress(23)}},
                            &error));
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finished, 1, 5000);
        // The request is sent to the target and answered from it, with its identifier and
        // sequence, so this one must count.
        QVERIFY2(outcome.states["right"] == State::Answered, qPrintable(outcome.details["right"]));
        // With Continue, only the next comparison is expected to fail for the fping row; the
        // checks after it still run and must pass.
        QEXPECT_FAIL("fping", "fping 5.1 takes an echo reply from any address for its target's", Continue);
        QCOMPARE(stateName(outcome.states["other source"]), QString("not answered"));
        QCOMPARE(stateName(outcome.states["other sequence"]), QString("not answered"));
        QCOMPARE(stateName(outcome.states["unreachable"]), QString("not answered"));
    }

    // Automatic choice: with datagram sockets closed to everyone, root gets the raw socket.
    void automaticFallsBackToRaw()
    {
        if (!m_silent)
            QSKIP("needs root for a private network namespace");
        // Turning datagram pings off makes that backend unusable, so the automatic choice has to
        // settle on the raw socket.
        QVERIFY(PrivateNetwork::allowDatagramPing(false));
        PingSweep sweep;
        QString error;
        QVERIFY(sweep.start({{"loop", "127.0.0.1"}}, &error));
        QCOMPARE(sweep.backendName(), QString("raw ICMP socket"));
    }

    // A silent server is given up after the full five seconds, not before.
    void silentServerWaitsTheTimeout()
    {
        // No timeout is set, so this runs with the default, which the detail below shows to be
        // 5000 ms.
        if (!m_silent)
            QSKIP("needs root for a private network namespace");
        PingSweep sweep;
        Outcome outcome(sweep);
        QElapsedTimer clock;
        clock.start();
        QString error;
        QVERIFY(sweep.start({{"silent", PrivateNetwork::silentAddress(23)}, {"loop", "127.0.0.1"}}, &error));
        // Loopback is answered within 2 seconds while the silent server is still under way, so one
        // slow server does not hold up the others.
        QTRY_COMPARE_WITH_TIMEOUT(stateName(outcome.states["loop"]), QString("answered"), 2000);
        QCOMPARE(stateName(outcome.states["silent"]), QString("under way"));
        QTRY_COMPARE_WITH_TIMEOUT(outcome.finished, 1, 8000);
        // 4900 rather than 5000 leaves room for timer slack.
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
        // 200 ms lets the sweep get its requests out before it is cancelled.
        QTest::qWait(200);
        sweep.cancel();
        QVERIFY(!sweep.isRunning());
        // Snapshot of whatever arrived before cancel; the further 300 ms must add nothing to it,
        // and finished must never be sent.
        const QHash<QString, State> before = outcome.states;
        QTest::qWait(300);
        QCOMPARE(outcome.states, before);
        QCOMPARE(outcome.finished, 0);
    }

    // An fping path that does not exist makes start() fail at once with a readable error rather
    // than start a sweep that never ends.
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

    // Even with no servers, finished comes once; QTRY allows it to arrive later through the event
    // loop rather than inside start().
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
    // Called with the raw arguments before QCoreApplication is built; a plain QTEST_MAIN would
    // leave no place for this step.
    PrivateNetwork::enter(argc, argv);
    QCoreApplication app(argc, argv);
    TestPingSweep test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pingsweep.moc"
