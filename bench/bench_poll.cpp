// The shared catalogue's poll over 100,000 servers in 500 folders: one stat-only pass that finds
// nothing changed, and one that finds a colleague's edit, each set beside the read floor of the
// same run (one thread reading every file once, warm); meanwhile a 5 ms timer on the GUI thread
// shows the longest the window would have waited.
//
//   bench_poll [folder [rounds [servers-per-folder]]]
//
// The catalogue is written into folder (a temporary one by default, 200 servers a folder) and kept
// there for the next run. The folder is treated as one a colleague writes to over the network, so
// it is polled rather than watched. Runs offscreen.

#include "BenchCatalogue.h"
#include "core/CatalogueWatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int SettleMsec = 250; // CatalogueWatcher waits this long after CheckSoon()

struct PassTime
{
    double ms = 0;         // from the start of the pass to its end
    double longestGap = 0; // the longest wait of the GUI thread's 5 ms timer meanwhile
    int changes = 0;
};

// One pass asked for now: how long it took and how long the GUI thread waited at most meanwhile.
PassTime timePass(CatalogueWatcher& watcher)
{
    PassTime result;
    QEventLoop loop;
    QElapsedTimer gap;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        result.longestGap = std::max(result.longestGap, gap.nsecsElapsed() / 1e6);
        gap.restart();
    });
    const auto changed = QObject::connect(&watcher, &CatalogueWatcher::changed,
                                          [&](const QStringList& paths) { result.changes += paths.size(); });
    const auto finished =
        QObject::connect(&watcher, &CatalogueWatcher::passFinished, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    gap.start();
    ticker.start();
    watcher.CheckSoon();
    loop.exec();
    result.ms = timer.nsecsElapsed() / 1e6 - SettleMsec;
    QObject::disconnect(changed);
    QObject::disconnect(finished);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir temporary;
    const QString root = args.size() > 1 ? args.at(1) : temporary.path();
    const int rounds = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 5;
    const int perFolder =
        args.size() > 3 ? std::max(1, args.at(3).toInt()) : BenchCatalogue::largeFilesPerFolder;

    std::printf("writing the catalogue (kept for the next run)...\n");
    const std::vector<QString> files = BenchCatalogue::generate(root, perFolder);
    const double floor = BenchCatalogue::readFloorMs(files);

    CatalogueWatcher::SetRemoteTest([](const QString&) { return true; });
    CatalogueWatcher watcher;
    watcher.SetPollInterval(24 * 3600 * 1000); // passes only when asked for
    {
        QEventLoop loop;
        QObject::connect(&watcher, &CatalogueWatcher::passFinished, &loop, &QEventLoop::quit);
        watcher.Watch(root);
        loop.exec(); // the first pass takes the state the others compare with
    }

    std::vector<double> unchanged, edited, gaps;
    int missed = 0;
    for (int round = 0; round < rounds; ++round) {
        const PassTime still = timePass(watcher);
        unchanged.push_back(still.ms);
        gaps.push_back(still.longestGap);
        missed += still.changes;
        // A colleague edits one server: a longer line, so the size changes as well as the time.
        QFile file(files[size_t(round) * 7919 % files.size()]);
        if (!file.open(QIODevice::Append) || file.write("description:s:edited elsewhere\r\n") < 0)
            qFatal("cannot write %s", qPrintable(file.fileName()));
        file.close();
        const PassTime change = timePass(watcher);
        edited.push_back(change.ms);
        gaps.push_back(change.longestGap);
        if (change.changes != 1)
            std::printf("round %d: the pass after one edit reported %d changes\n", round + 1, change.changes);
    }

    std::printf("\n%zu servers, %d rounds, medians\n\n", files.size(), rounds);
    std::printf("| measure | ms | × read floor |\n|---|---|---|\n");
    std::printf("| read floor | %.0f | 1.00 |\n", floor);
    std::printf("| poll pass, nothing changed | %.0f | %.2f |\n", BenchCatalogue::median(unchanged),
                BenchCatalogue::median(unchanged) / floor);
    std::printf("| poll pass, one server edited | %.0f | %.2f |\n", BenchCatalogue::median(edited),
                BenchCatalogue::median(edited) / floor);
    std::printf("| longest GUI-thread wait during a pass (worst) | %.1f | |\n",
                *std::max_element(gaps.begin(), gaps.end()));
    if (missed)
        std::printf("\nunchanged passes reported %d changes\n", missed);
    return 0;
}
