#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;

// One GET over HTTPS, without blocking: the body goes into memory, or through a save file to a
// path that is replaced only once the whole body is in. Refuses every URL and every redirect that
// is not https (Qt would also read file: and qrc:), gives up when the server stays silent for the
// timeout or the whole transfer outlasts the deadline, and stops at a size cap. A body shorter than
// the length the server announced is an error. Ends with exactly one Finished signal, never from
// within Start. Every way a fetch ends stops its transfer at once, before Finished, so nothing is
// read on while the receiver shows a message. Lives on the GUI thread.
class HttpsFetch : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // The trusted authorities; empty: the process's default configuration, made only when a
        // request goes out. Certificate errors are never ignored.
        std::optional<QSslConfiguration> ssl;
        std::chrono::milliseconds timeout{30'000}; // the longest silence
        std::chrono::milliseconds deadline{0};     // the longest transfer; 0: no limit
        qint64 maxBytes = 1 << 20;
        // Looks at the whole body before it counts as fetched: its last checkTail bytes (all of a
        // shorter body) and its size. A non-empty answer refuses it and says why.
        std::function<QString(const QByteArray& tail, qint64 size)> check;
        qint64 checkTail = 0;
    };
    // Redirects beyond this many end the fetch.
    static constexpr int MaxRedirects = 5;

    explicit HttpsFetch(QObject* parent = nullptr);
    // Drops a transfer under way without a signal; a partial file is removed.
    ~HttpsFetch() override;
    // The same, for a fetch the user cancels.
    void Cancel();

    static bool IsHttps(const QUrl& url);

    // target empty: into memory (Body); else into that file.
    void Start(const QUrl& url, const Options& options, const QString& target = {});
    bool Running() const { return m_running; }
    // After a successful fetch into memory.
    const QByteArray& Body() const { return m_body; }

signals:
    // error is empty on success; otherwise it names the address and the reason.
    void Finished(const QString& error);
    // After each piece of the body; total is -1 when the server announced no length.
    void Progress(qint64 received, qint64 total);

private:
    void Request(const QUrl& url);
    // Where the reply sends the request on; none when it is no redirect.
    std::optional<QUrl> RedirectTarget() const;
    void ReadAvailable();
    void ReplyFinished();
    void Fail(const QString& reason);
    void Succeed();
    void Release();

    std::unique_ptr<QNetworkAccessManager> m_network; // made with the first request
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QUrl m_url;
    Options m_options;
    QByteArray m_body;
    QByteArray m_tail; // the body's last bytes, for the check
    qint64 m_received = 0;
    int m_redirects = 0;
    QString m_sslErrors;
    QTimer m_silence;
    QTimer m_deadline;
    bool m_running = false;
    quint64 m_starts = 0; // tells a refusal queued by one start from the next start
};
