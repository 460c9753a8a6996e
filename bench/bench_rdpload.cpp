// Start-up hot path: loading a catalogue of 10,000 .rdp files in 500 folders.
// Compares TRDPFile with the floor (open, read everything, close) and with FreeRDP's own parser.
//
//   bench_rdpload [catalogue-folder [rounds]]
//
// Without a folder the catalogue is generated into a temporary one; a given folder is filled once.

#include "BenchCatalogue.h"
#include "model/TRDPFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <freerdp/client/file.h>
#include <winpr/wlog.h>

namespace {

volatile qint64 sink; // keeps the loops from being optimised away

qint64 loadWithTRDPFile(const std::vector<QString>& files)
{
    qint64 sum = 0;
    for (const QString& name : files) {
        const TRDPFile file(name);
        sum += file.Port + file.FullAddress.size();
    }
    return sum;
}

qint64 readAll(const std::vector<QString>& files)
{
    qint64 sum = 0;
    for (const QString& name : files) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            sum += file.readAll().size();
    }
    return sum;
}

qint64 loadWithFreeRDP(const std::vector<QByteArray>& files)
{
    qint64 sum = 0;
    for (const QByteArray& name : files) {
        rdpFile* file = freerdp_client_rdp_file_new();
        sum += freerdp_client_parse_rdp_file(file, name.constData()) ? 1 : 0;
        freerdp_client_rdp_file_free(file);
    }
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    WLog_SetLogLevel(WLog_GetRoot(), WLOG_OFF); // FreeRDP reports unknown keys; not wanted here

    QTemporaryDir temporary;
    const QString root = argc > 1 && *argv[1] ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 7;

    QElapsedTimer timer;
    timer.start();
    const std::vector<QString> files = BenchCatalogue::generate(root);
    std::vector<QByteArray> localNames;
    for (const QString& name : files)
        localNames.push_back(QFile::encodeName(name));
    std::printf("catalogue: %zu files in %d folders under %s, written in %lld ms\n", files.size(),
                BenchCatalogue::folderCount, qPrintable(root), timer.elapsed());

    struct Method
    {
        const char* name;
        std::function<qint64()> run;
        std::vector<double> ms;
    };
    std::vector<Method> methods = {
        {"(a) TRDPFile", [&] { return loadWithTRDPFile(files); }, {}},
        {"(b) open/read-all/close (floor)", [&] { return readAll(files); }, {}},
        {"(c) FreeRDP rdp file parser", [&] { return loadWithFreeRDP(localNames); }, {}},
    };
    for (Method& method : methods)
        sink = method.run(); // warm the page cache and the allocators
    if (sink != qint64(files.size()))
        std::printf("warning: FreeRDP parsed %lld of %zu files\n", qint64(sink), files.size());

    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < methods.size(); ++k) {
            Method& method = methods[(k + round) % methods.size()]; // rotate to even out drift
            timer.restart();
            sink = method.run();
            method.ms.push_back(timer.nsecsElapsed() / 1e6);
        }
    }

    std::printf("\n%d rounds, medians\n", rounds);
    std::printf("%-34s %12s %12s\n", "method", "total ms", "us per file");
    for (const Method& method : methods) {
        const double ms = BenchCatalogue::median(method.ms);
        std::printf("%-34s %12.1f %12.2f\n", method.name, ms, ms * 1000 / files.size());
    }
    const double a = BenchCatalogue::median(methods[0].ms), b = BenchCatalogue::median(methods[1].ms),
                 c = BenchCatalogue::median(methods[2].ms);
    std::printf("\na/b %.2f (target <= 1.50)   a/c %.2f (target <= 0.60)\n", a / b, a / c);
    return 0;
}
