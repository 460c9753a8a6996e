// The main window over a catalogue of 10,000 servers in 500 folders: start-up up to the painted
// server tree (warm), a refresh of the tree, and the memory the loaded catalogue takes per server.
//
//   bench_startup [start-folder [rounds]]
//
// The catalogue is written into "Connections" below the start folder (a temporary one by default);
// an empty start folder beside it gives the baseline. Runs offscreen.

#include "BenchCatalogue.h"
#include "app/TFormMain.h"
#include "platform/DesktopShell.h"
#include "platform/QtPrompts.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <malloc.h>
#include <unistd.h>
#include <winpr/wlog.h>

namespace {

// Resident set size in bytes (the second field of /proc/self/statm, in pages).
qint64 residentBytes()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return qint64(resident) * sysconf(_SC_PAGESIZE);
}

// Heap bytes in use: unlike the resident size it falls when memory is freed, so it splits the
// catalogue's memory into its parts.
qint64 heapBytes()
{
    return qint64(mallinfo2().uordblks);
}

// Starts the main window over the start folder and returns once the server tree has painted.
std::unique_ptr<TFormMain> startWindow(const QString& startDir, double* ms)
{
    TQVAppInfo::SetStartDirOverride(startDir);
    QElapsedTimer timer;
    timer.start();
    static QtPrompts prompts;
    static DesktopShell shell;
    auto window = std::make_unique<TFormMain>(prompts, shell);
    window->show();
    QApplication::processEvents();
    window->findChild<QWidget*>("TreeViewRDP")->grab(); // renders the tree as the screen would show it
    *ms = timer.nsecsElapsed() / 1e6;
    return window;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

volatile qint64 sink; // keeps the reference load from being optimised away

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    WLog_SetLogLevel(WLog_GetRoot(), WLOG_OFF);
    QApplication app(argc, argv);

    QTemporaryDir temporary;
    const QString base = argc > 1 && *argv[1] ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const QString full = base + "/full";
    const QString empty = base + "/empty";
    if (!QDir().mkpath(empty + "/Connections"))
        qFatal("cannot create %s", qPrintable(empty));

    QElapsedTimer timer;
    timer.start();
    const std::vector<QString> files = BenchCatalogue::generate(full + "/Connections");
    std::printf("catalogue: %zu files in %d folders under %s, written in %lld ms\n", files.size(),
                BenchCatalogue::folderCount, qPrintable(full), timer.elapsed());

    double emptyMs = 0, coldMs = 0, warmMs = 0;
    // The empty window loads what every start needs (fonts, pictures, styles); what the catalogue
    // window holds beyond it is the catalogue.
    startWindow(empty, &emptyMs).reset();
    const qint64 before = residentBytes(), heapBefore = heapBytes();
    auto window = startWindow(full, &coldMs);
    const qint64 after = residentBytes(), heapAfter = heapBytes();
    const int servers = window->catalogue().Elements().Count();
    if (servers != int(files.size()))
        std::printf("warning: %d of %zu servers loaded\n", servers, files.size());
    window.reset();
    window = startWindow(full, &warmMs);

    std::vector<double> refreshMs, overviewMs, loadMs;
    for (int round = 0; round < rounds; ++round) {
        timer.restart();
        window->acReadConnectionsExecute();
        refreshMs.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        window->RebuildOverview(); // the overview list's share of a refresh
        overviewMs.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        qint64 sum = 0;
        for (const QString& name : files)
            sum += TRDPFile(name).Port;
        sink = sum;
        loadMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The parts of the catalogue's heap: the overview list's rows, and the elements with their files.
    window->ClearOverview();
    const qint64 withoutOverview = heapBytes();
    window->RebuildOverview();
    const qint64 overviewBytes = heapBytes() - withoutOverview;
    const qint64 withTree = heapBytes();
    window->findChild<QTreeWidget*>("TreeViewRDP")->clear();
    const qint64 treeBytes = withTree - heapBytes();
    window.reset();
    qint64 elementBytes = heapBytes();
    {
        TQVRDElementList elements;
        for (const QString& name : files)
            elements.Add(name);
        elementBytes = heapBytes() - elementBytes;
    }

    const double refresh = median(refreshMs), overview = median(overviewMs), load = median(loadMs);
    const double perServer = double(after - before) / servers;
    std::printf("\n%-44s %12s %12s\n", "measure", "value", "target");
    std::printf("%-44s %9.1f ms %12s\n", "start, empty root folder", emptyMs, "");
    std::printf("%-44s %9.1f ms %12s\n", "start to painted tree, first", coldMs, "");
    std::printf("%-44s %9.1f ms %12s\n", "start to painted tree, warm", warmMs, "<= 1000 ms");
    std::printf("%-44s %9.1f ms %12s\n", "refresh (median)", refresh, "");
    std::printf("%-44s %9.1f ms %12s\n", "  of which the overview list's rebuild", overview, "");
    std::printf("%-44s %9.1f ms %12s\n", "TRDPFile load of all files (median)", load, "");
    std::printf("%-44s %12.2f %12s\n", "refresh / TRDPFile load", refresh / load, "<= 1.50");
    std::printf("%-44s %9.0f B  %12s\n", "resident memory per loaded server", perServer, "<= 4096 B");
    std::printf("%-44s %9.0f B\n", "  heap per server", double(heapAfter - heapBefore) / servers);
    std::printf("%-44s %9.0f B\n", "    elements with their .rdp files", double(elementBytes) / servers);
    std::printf("%-44s %9.0f B\n", "    overview list rows", double(overviewBytes) / servers);
    std::printf("%-44s %9.0f B\n", "    server tree nodes", double(treeBytes) / servers);
    std::printf("%-44s %9.0f B\n", "    the rest",
                double(heapAfter - heapBefore - elementBytes - overviewBytes - treeBytes) / servers);
    return 0;
}
