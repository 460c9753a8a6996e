#pragma once

// The benchmark catalogue: .rdp files in 500 folders three levels deep (20 a folder: 10,000; 200 a
// folder: 100,000), each as the Windows client writes it. Shared by the benchmarks so that they all
// measure the same files.

#include "core/CodePage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace BenchCatalogue {

constexpr int regions = 10, sites = 10, groups = 5, filesPerFolder = 20;
constexpr int folderCount = regions * sites * groups;   // 500
constexpr int fileCount = folderCount * filesPerFolder; // 10,000
constexpr int largeFilesPerFolder = 200;                // 100,000 servers

inline const char* const descriptions[] = {
    "Serveur de fichiers – Zürich", "Büro Köln, Etage 3", "Terminalserver München", "Oficina São Paulo",
    "Base de données – Genève",     "Print server",       "Domain controller",      "Señal Málaga"};

// A file as the Windows client writes it: its own key order, keys this program does not know,
// CR LF, Windows-1252.
inline QByteArray fileContent(int region, int site, int group, int index)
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

// The paths of the catalogue's files below root, in the order generate() writes them.
inline std::vector<QString> paths(const QString& root, int perFolder = filesPerFolder)
{
    std::vector<QString> files;
    files.reserve(size_t(folderCount) * perFolder);
    for (int r = 0; r < regions; ++r)
        for (int s = 0; s < sites; ++s)
            for (int g = 0; g < groups; ++g)
                for (int i = 0; i < perFolder; ++i)
                    files.push_back(QStringLiteral("%1/Region %2/Site %3/Group %4/Server %5.rdp")
                                        .arg(root)
                                        .arg(r)
                                        .arg(s)
                                        .arg(g)
                                        .arg(i));
    return files;
}

// Writes the catalogue below root (folders created as needed) and returns the file paths. A
// catalogue of the same size written there before, untouched, is kept: writing 100,000 files
// takes longer than the benchmark.
inline std::vector<QString> generate(const QString& root, int perFolder = filesPerFolder)
{
    const QString marker = QStringLiteral("%1/.bench-catalogue-%2").arg(root).arg(perFolder);
    std::vector<QString> files = paths(root, perFolder);
    if (QFile::exists(marker))
        return files;
    size_t at = 0;
    for (int r = 0; r < regions; ++r) {
        for (int s = 0; s < sites; ++s) {
            for (int g = 0; g < groups; ++g) {
                const QString folder =
                    QStringLiteral("%1/Region %2/Site %3/Group %4").arg(root).arg(r).arg(s).arg(g);
                if (!QDir().mkpath(folder))
                    qFatal("cannot create %s", qPrintable(folder));
                for (int i = 0; i < perFolder; ++i) {
                    QFile file(files[at++]);
                    const QByteArray bytes = fileContent(r, s, g, i);
                    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                        qFatal("cannot write %s", qPrintable(file.fileName()));
                }
            }
        }
    }
    QFile(marker).open(QIODevice::WriteOnly);
    return files;
}

// The read floor: one thread opening, reading whole and closing every file once, with plain system
// calls, after a first pass has brought them into the page cache. Milliseconds.
inline double readFloorMs(const std::vector<QString>& files)
{
    std::vector<QByteArray> names;
    names.reserve(files.size());
    for (const QString& name : files)
        names.push_back(QFile::encodeName(name));
    const auto pass = [&] {
        char buffer[65536];
        for (const QByteArray& name : names) {
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
            ::close(fd);
        }
    };
    pass();
    QElapsedTimer timer;
    timer.start();
    pass();
    return timer.nsecsElapsed() / 1e6;
}

// The middle of the values (the mean of the two middle ones for an even count).
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace BenchCatalogue
