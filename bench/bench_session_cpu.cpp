// What a session client costs: our FreeRDP control in a window against xfreerdp on the same
// freerdp-shadow-cli server. The CPU of watching the same 30 seconds of a full-screen animated
// 1024x768 desktop; the CPU of an idle connected session; resident memory with one session at
// 1920x1080 and what each further session adds at 1024x768 and 1920x1080; the threads a session
// adds; and the time from asking for a session to its first picture on the screen.
//
// Every X display is an Xvfb of its own: one for the server's desktop (an animated window of this
// program, or a still picture), one for each client. The server is the tests' RdpTestServer. CPU
// is user+system time of the client process from /proc/<pid>/stat over the measured window, after
// a warm-up; memory is VmRSS, threads the entries of /proc/<pid>/task.
//
//   bench_session_cpu [seconds]        (30 by default)
//
// The program also runs as its own helpers: --animate (the server's desktop), --client (our
// control in a window, N sessions) and --watch (waits for a picture on a display).

#include "RdpTestServer.h"
#include "platform/Prompts.h"
#include "session/FreeRdpClientControl.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

constexpr QSize Small(1024, 768);
constexpr QSize Large(1920, 1080);
constexpr int WarmUpMs = 4000;
// After the first picture: the rest of the desktop, the pointer and the channels settle.
constexpr int SettleMs = 3000;
// How long each of several sessions stays in front before the next opens.
constexpr int InFrontMs = 2000;

// The still desktop: the top left quarter light, the rest dark blue. The first picture of a
// session is on the screen when both show at two points of the client's display.
constexpr QRgb StillLight = 0xD0D0C8;
constexpr QRgb StillDark = 0x2E4A6B;

// Milliseconds on the monotonic clock, which every process of the machine shares.
qint64 monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QSize parseSize(const char* text)
{
    const QList<QByteArray> parts = QByteArray(text).split('x');
    return {parts.value(0).toInt(), parts.value(1).toInt()};
}

// ---- helpers run as child processes ----

// The server's desktop: a frameless full-screen window that repaints all of itself ~60 times a
// second with moving colour bands.
class Animation : public QWidget
{
public:
    Animation()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(QRect(QPoint(0, 0), Small));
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

void say(const char* text)
{
    std::puts(text);
    std::fflush(stdout);
}

// Our client: `--client port sessions configFolder WxH [wait]`. The sessions are pages of one
// frameless window at (0, 0), as tabs of the program's main window: each opens in front once the
// one before is connected, and the one before goes to the background. Prints "ready" once the
// window is shown, then connects at once or, with "wait", when a line arrives on its input (the
// benchmark's double-click); "connected" once every session is up, "failed <reason>" if one ends,
// and "paints <n>" every second.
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
    const QSize desktop = parseSize(argv[5]);
    const bool waits = argc > 6 && qstrcmp(argv[6], "wait") == 0;
    QStackedWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(QRect(QPoint(0, 0), desktop));
    std::vector<FreeRdpClientControl*> controls;
    for (int i = 0; i < sessions; ++i) {
        auto* control = new FreeRdpClientControl(prompts, &window);
        TRdpClientSettings& s = control->Settings();
        s.Server = QStringLiteral("127.0.0.1");
        s.RDPPort = port;
        s.ConfigPath = config;
        s.DesktopWidth = desktop.width();
        s.DesktopHeight = desktop.height();
        s.AudioRedirectionMode = 2;
        s.RedirectDrives = false;
        QObject::connect(control, &TRdpClientControl::OnDisconnected, [](int reason) {
            std::printf("failed %d\n", reason);
            std::fflush(stdout);
        });
        control->installEventFilter(&counter);
        window.addWidget(control);
        controls.push_back(control);
    }
    // Opens session `index` in front, and the next one once it is connected.
    std::function<void(int)> open = [&](int index) {
        if (index == sessions) {
            say("connected");
            return;
        }
        FreeRdpClientControl* control = controls[size_t(index)];
        // A user looks at a new session before opening the next, so it has drawn its desktop.
        QObject::connect(control, &TRdpClientControl::OnConnected, [&open, index] {
            QTimer::singleShot(InFrontMs, [&open, index] { open(index + 1); });
        });
        window.setCurrentWidget(control);
        control->Connect();
    };
    window.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    if (waits)
        QObject::connect(&input, &QSocketNotifier::activated, [&input, &open] {
            input.setEnabled(false);
            open(0);
        });
    else
        input.setEnabled(false);
    QTimer::singleShot(300, [waits, &open, sessions] {
        say("ready");
        if (!waits && sessions > 0)
            open(0);
    });
    return app.exec();
}

// `--watch`: waits until the still desktop's first picture shows on this display, light at
// (100, 100) and dark at the bottom right, and prints "seen <ms>" on the monotonic clock that
// every process shares.
int runWatch(int argc, char** argv)
{
    QApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint dark = screen->geometry().bottomRight() - QPoint(100, 100);
    const auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 16 && std::abs(qGreen(a) - qGreen(b)) < 16 &&
               std::abs(qBlue(a) - qBlue(b)) < 16;
    };
    const auto pixel = [screen](QPoint at) {
        return screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0);
    };
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (near(pixel({100, 100}), StillLight) && near(pixel(dark), StillDark)) {
            std::printf("seen %lld\n", monotonicMs());
            std::fflush(stdout);
            app.quit();
        }
    });
    poll.start(5);
    say("watching");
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

int threadCount(qint64 pid)
{
    return int(
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

double frameBufferMiB(QSize size)
{
    return size.width() * size.height() * 4 / (1024.0 * 1024.0);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::ranges::sort(values);
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The still desktop: a picture that never changes.
QImage stillPicture(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(StillDark));
    QPainter painter(&picture);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), QColor(StillLight));
    return picture;
}

// A client process on an Xvfb of its own; both end with it.
struct Client
{
    QProcess x;
    QProcess process;
    QString display;
    ~Client()
    {
        HelperProcess::stop(process);
        HelperProcess::stop(x);
    }
    qint64 pid() const { return process.processId(); }
    bool running() const { return process.state() == QProcess::Running; }
};

class Bench
{
public:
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
    bool startServer(bool animated, QSize desktop = Small)
    {
        m_server.emplace();
        m_desktop = desktop;
        QString error;
        const bool started = animated ? m_server->start(desktop, {QStringLiteral("--animate")}, &error)
                                      : m_server->start(stillPicture(desktop), &error);
        if (!started)
            std::fprintf(stderr, "%s\n%s\n", qPrintable(error), qPrintable(m_server->log()));
        return started;
    }

    void stopServer() { m_server.reset(); }

    // Our client with the given sessions, connected (or only shown, with none); null when it failed.
    std::unique_ptr<Client> startOurs(int sessions, bool waits = false)
    {
        auto client = std::make_unique<Client>();
        if (!startDisplay(*client))
            return nullptr;
        HelperProcess::endWithParent(client->process);
        client->process.setProcessEnvironment(environment(client->display));
        client->process.setStandardErrorFile(QProcess::nullDevice());
        client->process.start(QCoreApplication::applicationFilePath(),
                              {QStringLiteral("--client"), QString::number(m_server->port()),
                               QString::number(sessions), m_home.path(),
                               QStringLiteral("%1x%2").arg(m_desktop.width()).arg(m_desktop.height()),
                               waits ? QStringLiteral("wait") : QStringLiteral("now")});
        const QByteArray marker = sessions > 0 && !waits ? "connected" : "ready";
        if (QByteArray said; !HelperProcess::waitForOutput(client->process, marker, 30000, &said))
            return nullptr;
        return client;
    }

    // xfreerdp with its defaults but sound; it does not say when it is connected.
    std::unique_ptr<Client> startXfreerdp()
    {
        auto client = std::make_unique<Client>();
        if (!startDisplay(*client))
            return nullptr;
        launchXfreerdp(*client);
        if (!client->process.waitForStarted(5000))
            return nullptr;
        return client;
    }

    // Starts the picture watcher on the client's display; null when it does not start.
    std::unique_ptr<QProcess> watch(const Client& client)
    {
        auto watcher = std::make_unique<QProcess>();
        HelperProcess::endWithParent(*watcher);
        watcher->setProcessEnvironment(environment(client.display));
        watcher->setStandardErrorFile(QProcess::nullDevice());
        watcher->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--watch")});
        if (QByteArray said; !HelperProcess::waitForOutput(*watcher, "watching", 10000, &said))
            return nullptr;
        return watcher;
    }

    // The monotonic time the watcher saw the first picture; -1 when it did not within 20 s.
    static qint64 seen(QProcess& watcher)
    {
        QByteArray said;
        if (!HelperProcess::waitForOutput(watcher, "\n", 20000, &said))
            return -1;
        said += watcher.readAllStandardOutput();
        const qsizetype at = said.indexOf("seen ");
        return at < 0 ? -1 : said.mid(at + 5).split('\n').value(0).toLongLong();
    }

    // Milliseconds from the request to the first picture: ours from "connect" in a window already
    // shown, as a double-click in the program; xfreerdp from its start.
    double firstPictureOurs()
    {
        std::unique_ptr<Client> client = startOurs(1, true);
        if (!client)
            return -1;
        std::unique_ptr<QProcess> watcher = watch(*client);
        if (!watcher)
            return -1;
        const qint64 asked = monotonicMs();
        client->process.write("go\n");
        client->process.waitForBytesWritten(1000);
        const qint64 shown = seen(*watcher);
        return shown < 0 ? -1 : double(shown - asked);
    }

    double firstPictureXfreerdp()
    {
        auto client = std::make_unique<Client>();
        if (!startDisplay(*client))
            return -1;
        std::unique_ptr<QProcess> watcher = watch(*client);
        if (!watcher)
            return -1;
        const qint64 asked = monotonicMs();
        launchXfreerdp(*client);
        const qint64 shown = seen(*watcher);
        return shown < 0 ? -1 : double(shown - asked);
    }

    // xfreerdp's resident memory and threads once its first picture is on the screen and settled.
    struct Footprint
    {
        double residentMiB = -1;
        int threads = -1;
    };
    Footprint xfreerdpFootprint()
    {
        auto client = std::make_unique<Client>();
        if (!startDisplay(*client))
            return {};
        std::unique_ptr<QProcess> watcher = watch(*client);
        if (!watcher)
            return {};
        launchXfreerdp(*client);
        if (seen(*watcher) < 0)
            return {};
        QThread::msleep(SettleMs);
        return {residentMiB(client->pid()), threadCount(client->pid())};
    }

    Footprint ourFootprint(int sessions)
    {
        std::unique_ptr<Client> client = startOurs(sessions);
        if (!client)
            return {};
        QThread::msleep(SettleMs);
        if (!client->running())
            return {};
        return {residentMiB(client->pid()), threadCount(client->pid())};
    }

    // CPU seconds of a client over the window, after a warm-up.
    struct Measurement
    {
        double cpu = -1;
        double residentMiB = -1;
        int paints = -1; // repaints of our session window during the window; -1 for xfreerdp
    };

    Measurement measureOurs(int sessions, int seconds)
    {
        std::unique_ptr<Client> client = startOurs(sessions);
        return client ? measure(*client, seconds, true) : Measurement{};
    }

    Measurement measureXfreerdp(int seconds)
    {
        std::unique_ptr<Client> client = startXfreerdp();
        if (!client)
            return {};
        // The warm-up covers the connection too.
        QThread::msleep(2000);
        return measure(*client, seconds, false);
    }

private:
    // xfreerdp with its defaults but sound, on the client's display.
    void launchXfreerdp(Client& client) const
    {
        HelperProcess::endWithParent(client.process);
        client.process.setProcessEnvironment(environment(client.display));
        client.process.setStandardOutputFile(QProcess::nullDevice());
        client.process.setStandardErrorFile(QProcess::nullDevice());
        client.process.start(QStringLiteral("xfreerdp"),
                             {QStringLiteral("/v:127.0.0.1:%1").arg(m_server->port()),
                              QStringLiteral("/cert:ignore"), QStringLiteral("/w:%1").arg(m_desktop.width()),
                              QStringLiteral("/h:%1").arg(m_desktop.height()), QStringLiteral("-sound")});
    }

    bool startDisplay(Client& client)
    {
        QString error;
        if (RdpTestServer::startDisplay(client.x, m_desktop, &client.display, &error))
            return true;
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }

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

    Measurement measure(Client& client, int seconds, bool countsPaints)
    {
        QThread::msleep(WarmUpMs);
        const qint64 pid = client.pid();
        const double before = cpuSeconds(pid);
        const int paintsBefore = countsPaints ? lastPaints(client.process) : -1;
        QThread::msleep(seconds * 1000);
        Measurement result;
        result.cpu = cpuSeconds(pid) - before;
        const int paintsAfter = countsPaints ? lastPaints(client.process) : -1;
        if (paintsBefore >= 0 && paintsAfter >= 0)
            result.paints = paintsAfter - paintsBefore;
        result.residentMiB = residentMiB(pid);
        if (!client.running())
            result.cpu = -1; // it died during the window
        return result;
    }

    QTemporaryDir m_home;
    std::optional<RdpTestServer> m_server;
    QSize m_desktop = Small;
};

double ratio(double ours, double reference)
{
    return ours >= 0 && reference > 0 ? ours / reference : -1.0;
}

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
    // Threads and memory as sessions are added, at the small size.
    const Bench::Footprint none = still.ourFootprint(0);
    const Bench::Footprint oneSmall = still.ourFootprint(1);
    const Bench::Footprint threeSmall = still.ourFootprint(3);
    const Bench::Footprint xfreerdpSmall = still.xfreerdpFootprint();
    // Double-click to first picture, alternating the clients; medians.
    constexpr int Rounds = 5;
    std::vector<double> firstOurs, firstXfreerdp;
    for (int round = 0; round < Rounds; ++round) {
        if (const double ms = still.firstPictureOurs(); ms >= 0)
            firstOurs.push_back(ms);
        if (const double ms = still.firstPictureXfreerdp(); ms >= 0)
            firstXfreerdp.push_back(ms);
    }
    still.stopServer();

    Bench large;
    if (!large.startServer(false, Large)) {
        std::fprintf(stderr, "the 1920x1080 server did not start\n");
        return 1;
    }
    const Bench::Footprint oneLarge = large.ourFootprint(1);
    const Bench::Footprint threeLarge = large.ourFootprint(3);
    const Bench::Footprint xfreerdpLarge = large.xfreerdpFootprint();
    large.stopServer();

    const double furtherSmall = (threeSmall.residentMiB - oneSmall.residentMiB) / 2;
    const double furtherLarge = (threeLarge.residentMiB - oneLarge.residentMiB) / 2;
    const double threadsPerSession = (threeSmall.threads - oneSmall.threads) / 2.0;
    const double firstOursMs = median(firstOurs);
    const double firstXfreerdpMs = median(firstXfreerdp);

    std::printf("| measurement | ours | xfreerdp | ratio | target |\n|---|---|---|---|---|\n");
    std::printf("| CPU s over %d s of animated 1024x768 desktop | %.2f | %.2f | %.2f | <= 0.5 |\n", seconds,
                ours.cpu, reference.cpu, ratio(ours.cpu, reference.cpu));
    std::printf("| CPU of one idle connected session, %% of a core | %.2f | | | < 1 |\n",
                idle.cpu / IdleSeconds * 100.0);
    std::printf(
        "| resident MiB with one session, 1920x1080 (ours before connecting: %.1f) | %.1f | %.1f | %.2f | "
        "<= 1.0 |\n",
        none.residentMiB, oneLarge.residentMiB, xfreerdpLarge.residentMiB,
        ratio(oneLarge.residentMiB, xfreerdpLarge.residentMiB));
    std::printf("| resident MiB with one session, 1024x768 | %.1f | %.1f | %.2f | |\n", oneSmall.residentMiB,
                xfreerdpSmall.residentMiB, ratio(oneSmall.residentMiB, xfreerdpSmall.residentMiB));
    std::printf(
        "| MiB per further session, 1024x768 (frame buffer %.1f) | %.1f (%.2f x frame buffer) | | | <= 12 "
        "and <= 1.2 x |\n",
        frameBufferMiB(Small), furtherSmall, furtherSmall / frameBufferMiB(Small));
    std::printf("| MiB per further session, 1920x1080 (frame buffer %.1f) | %.1f (%.2f x frame buffer) | | | "
                "<= 1.2 x |\n",
                frameBufferMiB(Large), furtherLarge, furtherLarge / frameBufferMiB(Large));
    std::printf("| threads with 0 / 1 / 3 sessions | %d / %d / %d | %d (1 session) | | |\n", none.threads,
                oneSmall.threads, threeSmall.threads, xfreerdpSmall.threads);
    std::printf("| threads per further session | %.1f | | | <= 4 |\n", threadsPerSession);
    std::printf("| ms from asking to first picture, median of %d | %.0f | %.0f | %.2f | <= 1.0 |\n", Rounds,
                firstOursMs, firstXfreerdpMs, ratio(firstOursMs, firstXfreerdpMs));
    std::printf("\nour session window repainted %d times in the %d s (%.1f a second)\n", ours.paints, seconds,
                ours.paints / double(seconds));
    const bool failed = ours.cpu < 0 || reference.cpu < 0 || idle.cpu < 0 || oneLarge.residentMiB < 0 ||
                        threeLarge.residentMiB < 0 || xfreerdpLarge.residentMiB < 0 ||
                        threeSmall.threads < 0 || firstOursMs < 0 || firstXfreerdpMs < 0;
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int code = RdpTestServer::runPictureClient(argc, argv); code >= 0)
        return code;
    if (argc > 1 && qstrcmp(argv[1], "--animate") == 0)
        return runAnimation(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--watch") == 0)
        return runWatch(argc, argv);
    if (argc > 5 && qstrcmp(argv[1], "--client") == 0)
        return runClient(argc, argv);
    return runBench(argc, argv);
}
