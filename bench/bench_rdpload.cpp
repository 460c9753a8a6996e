// Start-up hot path: loading a catalogue of 10,000 .rdp files in 500 folders.
// Compares TRDPFile with the floor (open, read everything, close) and with FreeRDP's own parser.
//
//   bench_rdpload [catalogue-folder [rounds]]
//
// Without a folder the catalogue is generated into a temporary one; a given folder is (re)filled.

#include "model/TRDPFile.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <freerdp/client/file.h>
#include <winpr/wlog.h>

namespace {

constexpr int regions = 10, sites = 10, groups = 5, filesPerFolder = 20; // 500 folders, 10,000 files

const char* const descriptions[] = {
    "Serveur de fichiers – Zürich", "Büro Köln, Etage 3", "Terminalserver München", "Oficina São Paulo",
    "Base de données – Genève",     "Print server",       "Domain controller",      "Señal Málaga"};

// A file as the Windows client writes it: its own key order, keys this program does not know,
// CR LF, Windows-1252.
QByteArray fileContent(int region, int site, int group, int index)
{
    const int n = ((region * sites + site) * groups + group) * filesPerFolder + index;
    const QString host =
        QStringLiteral("srv%1-%2-%3-%4.corp.example").arg(region).arg(site).arg(group).arg(index);
    const QStringList lines = {
        QStringLiteral("screen mode id:i:%1").arg(1 + n % 2),
        QStringLiteral("use multimon:i:0"),
        QStringLiteral("desktopwidth:i:%1").arg(n % 3 ? 1920 : 1280),
        QStringLiteral("desktopheight:i:%1").arg(n % 3 ? 1080 : 1024),
        QStringLiteral("session bpp:i:32"),
        QStringLiteral("winposstr:s:0,1,%1,%2,1600,1000").arg(n % 200).arg(n % 100),
        QStringLiteral("compression:i:1"),
        QStringLiteral("keyboardhook:i:2"),
        QStringLiteral("audiocapturemode:i:0"),
        QStringLiteral("videoplaybackmode:i:1"),
        QStringLiteral("connection type:i:7"),
        QStringLiteral("networkautodetect:i:1"),
        QStringLiteral("bandwidthautodetect:i:1"),
        QStringLiteral("displayconnectionbar:i:1"),
        QStringLiteral("enableworkspacereconnect:i:0"),
        QStringLiteral("disable wallpaper:i:1"),
        QStringLiteral("allow font smoothing:i:1"),
        QStringLiteral("allow desktop composition:i:0"),
        QStringLiteral("disable full window drag:i:1"),
        QStringLiteral("disable menu anims:i:1"),
        QStringLiteral("disable themes:i:0"),
        QStringLiteral("disable cursor setting:i:0"),
        QStringLiteral("bitmapcachepersistenable:i:1"),
        QStringLiteral("full address:s:%1").arg(host),
        QStringLiteral("audiomode:i:%1").arg(n % 3),
        QStringLiteral("redirectprinters:i:0"),
        QStringLiteral("redirectcomports:i:0"),
        QStringLiteral("redirectsmartcards:i:1"),
        QStringLiteral("redirectclipboard:i:1"),
        QStringLiteral("redirectposdevices:i:0"),
        QStringLiteral("redirectdrives:i:%1").arg(n % 2),
        QStringLiteral("drivestoredirect:s:"),
        QStringLiteral("autoreconnection enabled:i:1"),
        QStringLiteral("authentication level:i:2"),
        QStringLiteral("prompt for credentials:i:0"),
        QStringLiteral("negotiate security layer:i:1"),
        QStringLiteral("remoteapplicationmode:i:0"),
        QStringLiteral("alternate shell:s:"),
        QStringLiteral("shell working directory:s:"),
        QStringLiteral("gatewayhostname:s:gw%1.corp.example").arg(region),
        QStringLiteral("gatewayusagemethod:i:4"),
        QStringLiteral("gatewaycredentialssource:i:4"),
        QStringLiteral("gatewayprofileusagemethod:i:0"),
        QStringLiteral("promptcredentialonce:i:1"),
        QStringLiteral("use redirection server name:i:0"),
        QStringLiteral("username:s:CORP\\admin%1").arg(n % 17),
        QStringLiteral("domain:s:CORP"),
        QStringLiteral("description:s:%1 #%2").arg(QString::fromUtf8(descriptions[n % 8])).arg(n),
        QStringLiteral("alias:s:Server %1").arg(n),
        QStringLiteral("autoexpand:i:1"),
    };
    return CodePage::toWindows1252(QString(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

std::vector<QString> generateCatalogue(const QString& root)
{
    std::vector<QString> files;
    files.reserve(regions * sites * groups * filesPerFolder);
    for (int r = 0; r < regions; ++r) {
        for (int s = 0; s < sites; ++s) {
            for (int g = 0; g < groups; ++g) {
                const QString folder =
                    QStringLiteral("%1/Region %2/Site %3/Group %4").arg(root).arg(r).arg(s).arg(g);
                if (!QDir().mkpath(folder))
                    qFatal("cannot create %s", qPrintable(folder));
                for (int i = 0; i < filesPerFolder; ++i) {
                    QFile file(QStringLiteral("%1/Server %2.rdp").arg(folder).arg(i));
                    const QByteArray bytes = fileContent(r, s, g, i);
                    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                        qFatal("cannot write %s", qPrintable(file.fileName()));
                    files.push_back(file.fileName());
                }
            }
        }
    }
    return files;
}

volatile qint64 sink; // keeps the loops from being optimised away

qint64 loadWithTRDPFile(const std::vector<QString>& files)
{
    qint64 sum = 0;
    for (const QString& name : files) {
        const TRDPFile file(name);
        sum += file.Port + file.Lines.size();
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
    const std::vector<QString> files = generateCatalogue(root);
    std::vector<QByteArray> localNames;
    for (const QString& name : files)
        localNames.push_back(QFile::encodeName(name));
    std::printf("catalogue: %zu files in %d folders under %s, written in %lld ms\n", files.size(),
                regions * sites * groups, qPrintable(root), timer.elapsed());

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
        const double ms = median(method.ms);
        std::printf("%-34s %12.1f %12.2f\n", method.name, ms, ms * 1000 / files.size());
    }
    const double a = median(methods[0].ms), b = median(methods[1].ms), c = median(methods[2].ms);
    std::printf("\na/b %.2f (target <= 1.50)   a/c %.2f (target <= 0.60)\n", a / b, a / c);
    return 0;
}
