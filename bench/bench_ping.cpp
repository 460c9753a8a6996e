// The keep-alive ping over 1,000 loopback addresses and 105 silent ones, through the ping window,
// against fping over the same targets. Runs as root in a network namespace of its own, where the
// silent addresses live on a tun device nobody reads; nothing leaves the namespace.
#include "PrivateNetwork.h"
#include "core/PingSweep.h"
#include "platform/Prompts.h"
#include "tools/TFormPing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

constexpr int Answering = 1000;
constexpr int Silent = 105;

// Prompts that only print: the benchmark has nobody to ask.
class PrintingPrompts : public Prompts
{
public:
    // Prints the message and answers Ok, so the window goes on as if the user had confirmed.
    Button message(const QString& caption, const QString& text, Icon, Buttons) override
    {
        std::printf("%s: %s\n", qPrintable(caption), qPrintable(text));
        return Ok;
    }
    // Every other question is declined: empty paths, dialogs ending with 0, no credentials,
    // certificates rejected, unverified connections refused, and no progress window.
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    int execDialog(QDialog&) override { return 0; }
    std::optional<Credentials> credentials(const QString&, const Credentials&, bool) override { return {}; }
    CertificateAnswer certificate(const Certificate&) override { return CertificateAnswer::Reject; }
    bool connectUnverified(const QString&, quint16) override { return false; }
    void trustNotStored(const Certificate&, const QString&) override {}
    std::unique_ptr<Progress> progress(const QString&, const QString&, std::function<void()>) override
    {
        return nullptr;
    }
};

// Every tenth server or so is silent, as they would be spread through a catalogue.
QList<TFormPing::Server> servers()
{
    QList<TFormPing::Server> list;
    int answering = 0;
    int silent = 0;
    // A server is silent when its list index ends in 5, until the 105 silent ones are used up.
    // With these counts they land at indices 5, 15, …, 1045, and the last 59 of the 1,105 entries
    // all answer. The answering >= Answering branch only places silent ones at the end if
    // answering ones run out first.
    while (answering < Answering || silent < Silent) {
        const bool quiet = silent < Silent && (answering >= Answering || (answering + silent) % 10 == 5);
        const QString address =
            quiet ? PrivateNetwork::silentAddressInRange(silent++)
                  : QStringLiteral("127.1.%1.%2").arg(answering / 200).arg(answering % 200 + 1);
        if (!quiet)
            ++answering;
        // Each server gets a path named by its position in the list, and its address in both
        // remaining fields.
        list.append({QStringLiteral("/bench/%1.rdp").arg(list.size()), address, address});
    }
    return list;
}

// ms is wall time from Start to the end; longestGap is the largest interval between 5 ms ticks on
// the GUI thread.
struct Result
{
    qint64 ms = 0;
    qint64 longestGap = 0;
    int answered = 0;
    int notAnswered = 0;
    QString backend;
};

Result sweep(TFormPing& window, const QList<TFormPing::Server>& list, PingSweep::Backend backend)
{
    // FormShow reloads the list on each call, so one window serves every run; the backend is set
    // before Start is pressed.
    window.FormShow(list);
    window.Sweep().options.backend = backend;
    // The user presses Start on a window that shows its list already.
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    auto* start = window.findChild<QPushButton*>("BitBtnStart");
    Result result;
    QElapsedTimer gapClock;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { result.longestGap = qMax(result.longestGap, gapClock.restart()); });
    QEventLoop loop;
    // Connected before the click; if the sweep is already over when click() returns, the loop is
    // skipped, since finished would never quit it.
    QObject::connect(&window.Sweep(), &PingSweep::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    gapClock.start();
    ticker.start(5);
    clock.start();
    start->click();
    if (window.Sweep().isRunning())
        loop.exec();
    result.ms = clock.elapsed();
    ticker.stop();
    result.backend = window.Sweep().backendName();
    const QTreeWidget* rows = window.findChild<QTreeWidget*>("ListViewStatus");
    // Outcomes are read back from the rows' StateRole values; only 8 and 9 are counted, and other
    // values count as neither.
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        const int state = rows->topLevelItem(i)->data(0, TFormPing::StateRole).toInt();
        result.answered += state == 8;
        result.notAnswered += state == 9;
    }
    return result;
}

// fping reads targets one per line from its standard input: one ping each, a 5,000 ms timeout,
// 1,024 data bytes and 1 ms between packets. The time includes starting the process.
Result fping(const QList<TFormPing::Server>& list)
{
    QByteArray input;
    for (const TFormPing::Server& server : list)
        input += server.address.toUtf8() + '\n';
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start("fping", {"-c1", "-t5000", "-b1024", "-i1"});
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    Result result;
    result.ms = clock.elapsed();
    result.backend = "fping -c1 -t5000 -b1024 -i1";
    // Replies are counted by lines holding " bytes, " and losses by lines holding "timed out".
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        result.answered += line.contains(" bytes, ");
        result.notAnswered += line.contains("timed out");
    }
    return result;
}

// The ratio is this run's time over the reference's, so the fping row always shows 1.00.
void row(const char* what, const Result& r, const Result& reference)
{
    std::printf("| %-26s | %-28s | %7lld | %5.2f | %6lld | %4d | %4d |\n", what, qPrintable(r.backend),
                static_cast<long long>(r.ms), double(r.ms) / double(reference.ms),
                static_cast<long long>(r.longestGap), r.answered, r.notAnswered);
}

} // namespace

int main(int argc, char** argv)
{
    // Called before QApplication is built.
    PrivateNetwork::enter(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!PrivateNetwork::setUp()) {
        std::fprintf(stderr, "bench_ping needs root: it makes a network namespace of its own\n");
        return 1;
    }
    const QList<TFormPing::Server> list = servers();
    PrintingPrompts prompts;
    TFormPing window(prompts);
    window.show();

    // The fping reference runs first. Datagram ping is switched off for the automatic and
    // fping-backend sweeps and on only for the datagram one.
    const Result reference = fping(list);
    PrivateNetwork::allowDatagramPing(false);
    const Result automatic = sweep(window, list, PingSweep::Backend::Automatic);
    PrivateNetwork::allowDatagramPing(true);
    const Result datagram = sweep(window, list, PingSweep::Backend::Datagram);
    PrivateNetwork::allowDatagramPing(false);
    const Result viaFping = sweep(window, list, PingSweep::Backend::Fping);

    std::printf("%d loopback + %d silent addresses, 1,024 data bytes, 5,000 ms deadline\n\n", Answering,
                Silent);
    std::printf("| %-26s | %-28s | %7s | %5s | %6s | %4s | %4s |\n", "run", "backend", "ms", "ratio",
                "gap ms", "ok", "lost");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", "----------------------------", "------------------------------",
                "---------", "-------", "--------", "------", "------");
    row("fping (reference)", reference, reference);
    row("sweep, automatic (root)", automatic, reference);
    row("sweep, datagram socket", datagram, reference);
    row("sweep, fping backend", viaFping, reference);
    std::printf("\ntarget: ratio <= 1.2, longest GUI-thread timer gap < 50 ms\n");
    return 0;
}
