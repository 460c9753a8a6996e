// The main window over a catalogue of 100,000 servers in 500 folders: start-up up to the painted
// server tree (without and with the catalogue cache), a refresh that finds nothing changed, the
// memory the loaded catalogue takes per server, and what the server tree's nodes cost. Every time
// is set beside the read floor measured in the same run: one thread reading every file once, warm.
//
//   bench_startup [start-folder [rounds [servers-per-folder]]]
//
// The catalogue is written into "Connections" below the start folder (a temporary one by default,
// 200 servers a folder) and kept there for the next run; an empty start folder beside it gives
// the baseline. The catalogue cache goes to a fresh temporary folder. Runs offscreen.

#include "BenchCatalogue.h"
#include "app/TFormMain.h"
#include "views/OverviewPage.h"
#include "platform/DesktopShell.h"
#include "platform/QtPrompts.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "model/TQVRDElementList.h"
#include "model/TRDPFile.h"
#include "app/TreeNode.h"
#include "core/Catalogue.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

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

// The server tree's nodes for a catalogue tree, built as the window builds them.
void addNodes(const CatalogueNode& folder, QList<QTreeWidgetItem*>& nodes)
{
    nodes.reserve(int(folder.children.size()));
    for (const CatalogueNode& child : folder.children) {
        QTreeWidgetItem* node = TreeNode::Create(child.name, child.element);
        if (child.isFolder()) {
            TreeNode::SetImages(node, 1, 2);
            QList<QTreeWidgetItem*> children;
            addNodes(child, children);
            node->addChildren(children);
        } else {
            TreeNode::SetImages(node, 3, 4);
        }
        nodes.append(node);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    WLog_SetLogLevel(WLog_GetRoot(), WLOG_OFF);
    QApplication app(argc, argv);

    QTemporaryDir temporary;
    const QString base = argc > 1 && *argv[1] ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const int perFolder = argc > 3 ? std::max(1, atoi(argv[3])) : BenchCatalogue::largeFilesPerFolder;
    const QString full = base + "/full";
    const QString empty = base + "/empty";
    if (!QDir().mkpath(empty + "/Connections"))
        qFatal("cannot create %s", qPrintable(empty));

    QElapsedTimer timer;
    timer.start();
    const std::vector<QString> files = BenchCatalogue::generate(full + "/Connections", perFolder);
    std::printf("catalogue: %zu files in %d folders under %s, ready in %lld ms\n", files.size(),
                BenchCatalogue::folderCount, qPrintable(full), timer.elapsed());
    const double floorMs = BenchCatalogue::readFloorMs(files);

    double emptyMs = 0, coldMs = 0, warmMs = 0;
    // The empty window loads what every start needs (fonts, pictures, styles); what the catalogue
    // window holds beyond it is the catalogue.
    startWindow(empty, &emptyMs).reset();
    malloc_trim(0);
    const qint64 before = residentBytes(), heapBefore = heapBytes();
    auto window = startWindow(full, &coldMs);
    const qint64 after = residentBytes(), heapAfter = heapBytes();
    const int servers = window->catalogue().Elements().Count();
    if (servers != int(files.size()))
        std::printf("warning: %d of %zu servers loaded\n", servers, files.size());
    window.reset();
    window = startWindow(full, &warmMs);

    std::vector<double> refreshMs, overviewMs;
    for (int round = 0; round < rounds; ++round) {
        timer.restart();
        window->acReadConnectionsExecute();
        refreshMs.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        window->RebuildOverview(); // what a refresh that rebuilds the overview list pays for it
        overviewMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    // The server tree's nodes: built again here as the window builds them, timed and weighed.
    auto* tree = window->findChild<QTreeWidget*>("TreeViewRDP");
    window->findChild<OverviewPage*>()->clear();
    const qint64 withoutOverview = heapBytes();
    window->RebuildOverview();
    const qint64 overviewBytes = heapBytes() - withoutOverview;
    timer.restart();
    const qint64 withTree = heapBytes();
    tree->clear();
    const double treeClearMs = timer.nsecsElapsed() / 1e6;
    const qint64 treeBytes = withTree - heapBytes();
    timer.restart();
    QList<QTreeWidgetItem*> nodes;
    addNodes(window->catalogue().Tree(), nodes);
    tree->addTopLevelItems(nodes);
    const double treeBuildMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    tree->grab();
    const double treePaintMs = timer.nsecsElapsed() / 1e6;
    window.reset();
    qint64 elementBytes = heapBytes();
    {
        Catalogue catalogue; // without a cache folder: every file parsed
        catalogue.Scan(full + "/Connections");
        elementBytes = heapBytes() - elementBytes;
    }

    const double refresh = BenchCatalogue::median(refreshMs), overview = BenchCatalogue::median(overviewMs);
    const double perServer = double(after - before) / servers;
    const auto row = [](const char* measure, double value, const char* unit, const char* target) {
        std::printf("%-48s %10.1f %-3s %s\n", measure, value, unit, target);
    };
    const auto ratio = [](const char* measure, double value, const char* target) {
        std::printf("%-48s %10.2f     %s\n", measure, value, target);
    };
    std::printf("\n%-48s %14s %s\n", "measure", "value", "target");
    row("read floor (every file once, one thread, warm)", floorMs, "ms", "");
    row("start, empty root folder", emptyMs, "ms", "");
    row("start to painted tree, no cache", coldMs, "ms", "");
    ratio("  / read floor", coldMs / floorMs, "");
    row("start to painted tree, warm (cache)", warmMs, "ms", "<= 2000 ms");
    ratio("  / read floor", warmMs / floorMs, "<= 2.00");
    row("refresh, nothing changed (median)", refresh, "ms", "");
    ratio("  / read floor", refresh / floorMs, "<= 0.50");
    row("overview list rebuild (median)", overview, "ms", "");
    row("resident memory per loaded server", perServer, "B", "<= 2560 B");
    row("  heap per server", double(heapAfter - heapBefore) / servers, "B", "");
    row("    catalogue (elements, files, tree)", double(elementBytes) / servers, "B", "");
    row("    overview list rows", double(overviewBytes) / servers, "B", "");
    row("    server tree nodes", double(treeBytes) / servers, "B", "");
    row("    the rest", double(heapAfter - heapBefore - elementBytes - overviewBytes - treeBytes) / servers,
        "B", "");
    row("server tree nodes: build", treeBuildMs, "ms", "");
    row("server tree nodes: clear", treeClearMs, "ms", "");
    row("server tree: paint", treePaintMs, "ms", "");
    return 0;
}
