// A keystroke in the overview's filter over a catalogue of 100,000 servers in 500 folders: the
// filter texts typed one character at a time and taken back again, each keystroke timed for the
// model alone and with the list painted after it (median, 95th percentile, worst), beside the read
// floor measured in the same run (one thread reading every file once, warm).
//
//   bench_filter [start-folder [servers-per-folder]]
//
// The catalogue is written into "Connections" below the start folder (a temporary one by default,
// 200 servers a folder) and kept there for the next run. Runs offscreen.

#include "BenchCatalogue.h"
#include "app/TFormMain.h"
#include "core/TQVAppInfo.h"
#include "platform/DesktopShell.h"
#include "platform/QtPrompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <winpr/wlog.h>

namespace {

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t at = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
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
    const int perFolder = argc > 2 ? std::max(1, atoi(argv[2])) : BenchCatalogue::largeFilesPerFolder;
    const QString full = base + "/full";
    const std::vector<QString> files = BenchCatalogue::generate(full + "/Connections", perFolder);
    const double floorMs = BenchCatalogue::readFloorMs(files);

    TQVAppInfo::SetStartDirOverride(full);
    QtPrompts prompts;
    DesktopShell shell;
    TFormMain window(prompts, shell);
    window.show();
    QApplication::processEvents();
    auto* filter = window.findChild<QLineEdit*>("EditFilter");
    auto* list = window.findChild<QTreeView*>("ListViewOverviewFilter");
    if (!filter || !list)
        qFatal("no overview filter");

    // Texts as users type them: part of an address, a description word with umlauts, a user name
    // and a folder path; each typed and then taken back one character at a time.
    const QStringList texts = {QStringLiteral("srv7-3-2"), QStringLiteral("zürich"),
                               QStringLiteral("corp\\admin1"),
                               QDir::toNativeSeparators(QStringLiteral("/Region 4/Site 2"))};
    std::vector<double> modelMs, paintedMs;
    QElapsedTimer timer;
    const auto keystroke = [&](const QString& text) {
        timer.start();
        filter->setText(text); // the model is rebuilt while the text changes
        const double model = timer.nsecsElapsed() / 1e6;
        QApplication::processEvents();
        list->viewport()->repaint();
        paintedMs.push_back(timer.nsecsElapsed() / 1e6);
        modelMs.push_back(model);
    };
    for (const QString& text : texts) {
        for (qsizetype n = 1; n <= text.size(); ++n)
            keystroke(text.left(n));
        for (qsizetype n = text.size() - 1; n >= 0; --n)
            keystroke(text.left(n));
    }

    std::printf("catalogue: %zu files in %d folders; %zu keystrokes\n\n", files.size(),
                BenchCatalogue::folderCount, modelMs.size());
    std::printf("%-40s %10s %10s %10s %12s %s\n", "measure", "median", "p95", "worst", "p95/floor", "target");
    std::printf("%-40s %10.1f\n", "read floor (ms)", floorMs);
    const auto row = [&](const char* measure, const std::vector<double>& values, const char* target) {
        const double p95 = percentile(values, 0.95);
        std::printf("%-40s %10.2f %10.2f %10.2f %12.3f %s\n", measure, percentile(values, 0.5), p95,
                    percentile(values, 1.0), p95 / floorMs, target);
    };
    row("keystroke, model rebuild (ms)", modelMs, "p95 <= 10 ms");
    row("keystroke, with the list painted (ms)", paintedMs, "p95 <= 33 ms");
    return 0;
}
