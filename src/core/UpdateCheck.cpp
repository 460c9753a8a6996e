#include "core/UpdateCheck.h"

#include "core/ZipCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace std::chrono_literals;

UpdateCheck::UpdateCheck(QObject* parent) : QObject(parent), m_fetch(new HttpsFetch(this))
{
    // The version file is a few lines; the zip may come slowly over a thin line. The zip's
    // deadline ends a server that keeps the silence timer quiet with a trickle: half an hour lets
    // the program's zip (tens of MB) through even at 20 KB/s, and the user can cancel earlier.
    VersionFileOptions.timeout = 30s;
    VersionFileOptions.deadline = 60s;
    VersionFileOptions.maxBytes = 64 * 1024;
    DownloadOptions.timeout = 60s;
    DownloadOptions.deadline = 30min;
    DownloadOptions.maxBytes = qint64(512) * 1024 * 1024;
    DownloadOptions.check = &ZipCheck::WholeArchive;
    DownloadOptions.checkTail = ZipCheck::TailBytes;
    connect(m_fetch, &HttpsFetch::Finished, this, &UpdateCheck::Fetched);
    connect(m_fetch, &HttpsFetch::Progress, this, [this](qint64 received, qint64 total) {
        if (!m_target.isEmpty())
            emit DownloadProgress(received, total);
    });
}

QUrl UpdateCheck::VersionFileUrl(const QString& server)
{
    QString base = server.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + QStringLiteral("/download/qvversions.txt"), QUrl::StrictMode);
}

QString UpdateCheck::DownloadFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

void UpdateCheck::SetSslConfiguration(const QSslConfiguration& ssl)
{
    VersionFileOptions.ssl = ssl;
    DownloadOptions.ssl = ssl;
}

void UpdateCheck::Check(const QString& product)
{
    m_product = product;
    m_target.clear();
    m_fetch->Start(VersionFileUrl(Server), VersionFileOptions);
}

void UpdateCheck::Download(const QUrl& url, const QString& target)
{
    m_target = target;
    if (HttpsFetch::IsHttps(url))
        QDir().mkpath(QFileInfo(target).path());
    m_fetch->Start(url, DownloadOptions, target);
}

void UpdateCheck::Cancel()
{
    m_fetch->Cancel();
}

void UpdateCheck::Fetched(const QString& error)
{
    if (!error.isEmpty())
        emit Failed(error);
    else if (m_target.isEmpty())
        emit VersionRead(PublishedVersion::Read(m_fetch->Body(), m_product));
    else
        emit Downloaded(m_target);
}
