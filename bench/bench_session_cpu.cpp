// CPU of a session client: our FreeRDP control in a window against xfreerdp, watching the same
// 30 seconds of a full-screen animated 1024x768 desktop served by freerdp-shadow-cli; then the CPU
// of an idle connected session and the memory each further open session costs.
//
// Every X display is an Xvfb of its own: one for the server's desktop (an animated window of this
// program, or a still picture), one for each client. The server is the tests' RdpTestServer. CPU
// is user+system time of the client process from /proc/<pid>/stat over the measured window, after
// a warm-up.
//
//   bench_session_cpu [seconds]        (30 by default)
//
// The program also runs as its own helpers: --animate (the server's desktop) and --client (our
// control in a window, N sessions).

#include "RdpTestServer.h"
#include "platform/Prompts.h"
#include "session/FreeRdpClientControl.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr QSize Desktop(1024, 768);
constexpr int WarmUpMs = 4000;

// ---- helpers run as child processes ----

// The server's desktop: a frameless full-screen window that repaints all of itself ~60 times a
// second with moving colour bands.
class Animation : public QWidget
{
public:
    Animation()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(QRect(QPoint(0, 0), Desktop));
        setAttribute(Qt::WA_OpaquePaintEvent);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_frame;
            update();
        });
        m_timer.start(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int band = 64;
        for (int x = -band; x < width() + band; x += band) {
            const int shifted = x + (m_frame * 7) % band;
            painter.fillRect(shifted, 0, band, height(),
                             QColor::fromHsv((x / band * 23 + m_frame * 3) % 360, 200, 220));
        }
        painter.fillRect((m_frame * 11) % width(), (m_frame * 5) % height(), 160, 120, Qt::white);
    }

private:
    QTimer m_timer;
    int m_frame = 0;
};

int runAnimation(int argc, char** argv)
{
    QApplication app(argc, argv);
    Animation window;
    window.show();
    QTimer::singleShot(500, [] {
        std::puts("shown");
        std::fflush(stdout);
    });
    return app.exec();
}

// Takes every certificate for this session only; the benchmark's server is its own.
class AcceptingPrompts : public Prompts
{
public:
    Button message(const QString&, const QString&, Icon, Buttons) override { return Ok; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    int execDialog(QDialog&) override { return 0; }
    std::optional<Credentials> credentials(const QString&, const Credentials&, bool) override { return {}; }
    CertificateAnswer certificate(const Certificate&) override { return CertificateAnswer::AcceptOnce; }
    bool connectUnverified(const QString&, quint16) override { return true; }
    void trustNotStored(const Certificate&, const QString&) override {}
    std::unique_ptr<Progress> progress(const QString&, const QString&, std::function<void()>) override
    {
        return nullptr;
    }
};

// Counts the repaints of the session windows: how many frames reached the screen.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Our client: `--client port sessions configFolder`; prints "connected" once every session is
// up, "failed <reason>" if one ends, and "paints <n>" every second.
int runClient(int argc, char** argv)
{
    QApplication app(argc, argv);
    PaintCounter counter;
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&counter] {
        std::printf("paints %d\n", counter.paints);
        std::fflush(stdout);
    });
    report.start(1000);
    AcceptingPrompts prompts;
    const quint16 port = quint16(QString::fromLocal8Bit(argv[2]).toUInt());
    const int sessions = QString::fromLocal8Bit(argv[3]).toInt();
    const QString config = QString::fromLocal8Bit(argv[4]);
    std::vector<std::unique_ptr<FreeRdpClientControl>> controls;
    int connected = 0;
    for (int i = 0; i < sessions; ++i) {
        auto control = std::make_unique<FreeRdpClientControl>(prompts);
        control->resize(Desktop);
        control->move(0, 0);
        TRdpClientSettings& s = control->Settings();
        s.Server = QStringLiteral("127.0.0.1");
        s.RDPPort = port;
        s.ConfigPath = config;
        s.DesktopWidth = Desktop.width();
        s.DesktopHeight = Desktop.height();
        s.AudioRedirectionMode = 2;
        s.RedirectDrives = false;
        QObject::connect(control.get(), &TRdpClientControl::OnConnected, [&connected, sessions] {
            if (++connected == sessions) {
                std::puts("connected");
                std::fflush(stdout);
            }
        });
        QObject::connect(control.get(), &TRdpClientControl::OnDisconnected, [](int reason) {
            std::printf("failed %d\n", reason);
            std::fflush(stdout);
        });
        control->installEventFilter(&counter);
        control->show();
        control->Connect();
        controls.push_back(std::move(control));
    }
    return app.exec();
}

// ---- the orchestration ----

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks; // utime, stime
}

double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// The still desktop: a picture that never changes.
QImage stillPicture()
{
    QImage picture(Desktop, QImage::Format_RGB32);
    picture.fill(QColor(0x2E, 0x4A, 0x6B));
    QPainter painter(&picture);
    painter.fillRect(QRect(QPoint(0, 0), Desktop / 2), QColor(0xD0, 0xD0, 0xC8));
    return picture;
}

class Bench
{
public:
    static bool startDisplay(QProcess& xvfb, QString* display)
    {
        QString error;
        if (RdpTestServer::startDisplay(xvfb, Desktop, display, &error))
            return true;
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }

    QProcessEnvironment environment(const QString& display) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        return env;
    }

    // The animated desktop is a window of this program (--animate); the still one a picture.
    bool startServer(bool animated)
    {
        m_server.emplace();
        QString error;
        const bool started = animated ? m_server->start(Desktop, {QStringLiteral("--animate")}, &error)
                                      : m_server->start(stillPicture(), &error);
        if (!started)
            std::fprintf(stderr, "%s\n%s\n", qPrintable(error), qPrintable(m_server->log()));
        return started;
    }

    void stopServer() { m_server.reset(); }

    quint16 port() const { return m_server->port(); }

    // Starts a client on a display of its own and returns its CPU seconds over the window.
    struct Measurement
    {
        double cpu = -1;
        double residentMiB = -1;
        int paints = -1; // repaints of our session window during the window; -1 for xfreerdp
    };

    Measurement measureOurs(int sessions, int seconds)
    {
        QProcess x;
        QString display;
        if (!startDisplay(x, &display))
            return {};
        QProcess client;
        HelperProcess::endWithParent(client);
        client.setProcessEnvironment(environment(display));
        client.setStandardErrorFile(QProcess::nullDevice());
        client.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--client"), QString::number(port()), QString::number(sessions), m_home.path()});
        if (QByteArray said; !HelperProcess::waitForOutput(client, "connected", 30000, &said)) {
            HelperProcess::stop(client);
            HelperProcess::stop(x);
            return {};
        }
        return measure(client, x, seconds, true);
    }

    Measurement measureXfreerdp(int seconds)
    {
        QProcess x;
        QString display;
        if (!startDisplay(x, &display))
            return {};
        QProcess client;
        HelperProcess::endWithParent(client);
        client.setProcessEnvironment(environment(display));
        client.setStandardOutputFile(QProcess::nullDevice());
        client.setStandardErrorFile(QProcess::nullDevice());
        // The reference client with its defaults; it does not say when it is connected, so the
        // warm-up covers the connection too.
        client.start(QStringLiteral("xfreerdp"),
                     {QStringLiteral("/v:127.0.0.1:%1").arg(port()), QStringLiteral("/cert:ignore"),
                      QStringLiteral("/w:1024"), QStringLiteral("/h:768"), QStringLiteral("-sound")});
        if (!client.waitForStarted(5000))
            return {};
        QThread::msleep(2000);
        return measure(client, x, seconds, false);
    }

private:
    // The last "paints <n>" our client printed.
    static int lastPaints(QProcess& client)
    {
        QByteArray output;
        while (client.waitForReadyRead(100))
            output += client.readAllStandardOutput();
        const QList<QByteArray> lines = output.split('\n');
        for (auto line = lines.rbegin(); line != lines.rend(); ++line)
            if (line->startsWith("paints "))
                return line->mid(7).toInt();
        return -1;
    }

    Measurement measure(QProcess& client, QProcess& x, int seconds, bool countsPaints)
    {
        QThread::msleep(WarmUpMs);
        const qint64 pid = client.processId();
        const double before = cpuSeconds(pid);
        const int paintsBefore = countsPaints ? lastPaints(client) : -1;
        QThread::msleep(seconds * 1000);
        Measurement result;
        result.cpu = cpuSeconds(pid) - before;
        const int paintsAfter = countsPaints ? lastPaints(client) : -1;
        if (paintsBefore >= 0 && paintsAfter >= 0)
            result.paints = paintsAfter - paintsBefore;
        result.residentMiB = residentMiB(pid);
        if (client.state() != QProcess::Running)
            result.cpu = -1; // it died during the window
        HelperProcess::stop(client);
        HelperProcess::stop(x);
        return result;
    }

    QTemporaryDir m_home;
    std::optional<RdpTestServer> m_server;
};

int runBench(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
    QStringList missing;
    if (const QString server = RdpTestServer::missingPrograms(); !server.isEmpty())
        missing << server;
    if (QStandardPaths::findExecutable(QStringLiteral("xfreerdp")).isEmpty())
        missing << QStringLiteral("xfreerdp");
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "missing: %s\n", qPrintable(missing.join(QStringLiteral(", "))));
        return 2;
    }

    Bench animated;
    if (!animated.startServer(true)) {
        std::fprintf(stderr, "the animated server did not start\n");
        return 1;
    }
    const Bench::Measurement ours = animated.measureOurs(1, seconds);
    const Bench::Measurement reference = animated.measureXfreerdp(seconds);
    animated.stopServer();

    Bench still;
    if (!still.startServer(false)) {
        std::fprintf(stderr, "the idle server did not start\n");
        return 1;
    }
    constexpr int IdleSeconds = 20;
    const Bench::Measurement idle = still.measureOurs(1, IdleSeconds);
    const Bench::Measurement four = still.measureOurs(4, 5);
    still.stopServer();

    std::printf("| measurement | ours | xfreerdp | ratio | target |\n|---|---|---|---|---|\n");
    std::printf("| CPU s over %d s of animated 1024x768 desktop | %.2f | %.2f | %.2f | <= 1.0 |\n", seconds,
                ours.cpu, reference.cpu, reference.cpu > 0 ? ours.cpu / reference.cpu : -1.0);
    std::printf("| CPU of one idle connected session, %% of a core | %.2f | | | < 1 |\n",
                idle.cpu / IdleSeconds * 100.0);
    std::printf("| resident MiB, 1 session / 4 sessions | %.1f / %.1f | %.1f (1 session) | | |\n",
                idle.residentMiB, four.residentMiB, reference.residentMiB);
    std::printf("| MiB per further open session | %.1f | | | |\n",
                (four.residentMiB - idle.residentMiB) / 3.0);
    std::printf("\nour session window repainted %d times in the %d s (%.1f a second)\n", ours.paints, seconds,
                ours.paints / double(seconds));
    return ours.cpu < 0 || reference.cpu < 0 || idle.cpu < 0 || four.cpu < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int code = RdpTestServer::runPictureClient(argc, argv); code >= 0)
        return code;
    if (argc > 1 && qstrcmp(argv[1], "--animate") == 0)
        return runAnimation(argc, argv);
    if (argc > 4 && qstrcmp(argv[1], "--client") == 0)
        return runClient(argc, argv);
    return runBench(argc, argv);
}
