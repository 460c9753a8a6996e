#pragma once

#include "core/HttpsFetch.h"
#include "core/MakerSite.h"
#include "core/VersionFile.h"

#include <QObject>
#include <QString>

// Reads the version file that the update server publishes and downloads the zip file it names,
// both over HTTPS and without blocking: nothing is written for the version file, and the zip
// replaces nothing until it is complete: all the bytes the server announced, ending as a whole zip
// archive does. Each step ends with one signal, or with none when cancelled. Lives on the GUI
// thread.
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    explicit UpdateCheck(QObject* parent = nullptr);

    // The version file below a server's base address ("https://host" or "https://host/mirror").
    static QUrl VersionFileUrl(const QString& server);
    // The user's downloads folder; the home folder when the desktop names none.
    static QString DownloadFolder();

    // The update server's base address; a mirror or a test server may stand in for the maker.
    QString Server = MakerSite::Address();
    HttpsFetch::Options VersionFileOptions;
    HttpsFetch::Options DownloadOptions;
    // The authorities both steps trust (the system's by default).
    void SetSslConfiguration(const QSslConfiguration& ssl);

    bool Busy() const { return m_fetch->Running(); }
    // Reads product's section of the version file; ends with VersionRead or Failed.
    void Check(const QString& product);
    // Saves the file at url as target; ends with Downloaded or Failed.
    void Download(const QUrl& url, const QString& target);
    // Ends the step under way without a signal; a partial zip is removed.
    void Cancel();

signals:
    void VersionRead(const PublishedVersion& version);
    void Downloaded(const QString& path);
    void Failed(const QString& error);
    // While the zip comes in; total is -1 when the server announced no length.
    void DownloadProgress(qint64 received, qint64 total);

private:
    void Fetched(const QString& error);

    HttpsFetch* m_fetch = nullptr;
    QString m_product;
    QString m_target; // empty while the version file is read
};
