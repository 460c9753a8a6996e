#include "core/HttpsFetch.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslError>

namespace {

QString seconds(std::chrono::milliseconds time)
{
    return QString::number(double(time.count()) / 1000.0);
}

} // namespace

HttpsFetch::HttpsFetch(QObject* parent) : QObject(parent)
{
    m_silence.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] {
        Fail(tr("%1: no answer within %2 seconds").arg(m_url.toDisplayString(), seconds(m_options.timeout)));
    });
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        Fail(tr("%1: not complete within %2 seconds")
                 .arg(m_url.toDisplayString(), seconds(m_options.deadline)));
    });
}

HttpsFetch::~HttpsFetch()
{
    Release();
}

void HttpsFetch::Cancel()
{
    Release();
}

bool HttpsFetch::IsHttps(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

void HttpsFetch::Start(const QUrl& url, const Options& options, const QString& target)
{
    Release();
    m_url = url;
    m_options = options;
    m_body.clear();
    m_received = 0;
    m_redirects = 0;
    m_sslErrors.clear();
    m_running = true;
    const quint64 start = ++m_starts;
    const auto failSoon = [this, start](const QString& error) {
        // Callers learn the outcome from the signal alone, never while they are still starting.
        QMetaObject::invokeMethod(
            this,
            [this, start, error] {
                if (m_starts == start)
                    Fail(error);
            },
            Qt::QueuedConnection);
    };

    if (!IsHttps(url)) {
        failSoon(tr("%1: only https addresses are allowed").arg(url.toDisplayString()));
        return;
    }
    if (!target.isEmpty()) {
        m_file = std::make_unique<QSaveFile>(target);
        if (!m_file->open(QIODevice::WriteOnly)) {
            failSoon(tr("\"%1\" cannot be written: %2")
                         .arg(QDir::toNativeSeparators(target), m_file->errorString()));
            return;
        }
    }

    Request(url);
    m_silence.start(options.timeout);
    if (options.deadline.count() > 0)
        m_deadline.start(options.deadline);
}

void HttpsFetch::Request(const QUrl& url)
{
    QNetworkRequest request(url);
    if (m_options.ssl)
        request.setSslConfiguration(*m_options.ssl);
    // Redirects are followed here, one request at a time: each target is checked before it is
    // asked, their number is counted, and no redirect's own body reaches the caller. (Past its own
    // limit Qt ends a redirect loop as a reply with no error and a status of 100.)
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::encrypted, this, [this] { m_silence.start(); });
    connect(m_reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError>& errors) {
        QStringList texts;
        for (const QSslError& error : errors)
            texts.append(error.errorString());
        m_sslErrors = texts.join(QStringLiteral("; "));
    });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_silence.start();
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (!RedirectTarget() && length.isValid() && length.toLongLong() > m_options.maxBytes)
            Fail(tr("%1: larger than %2 bytes").arg(m_url.toDisplayString()).arg(m_options.maxBytes));
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpsFetch::ReadAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &HttpsFetch::ReplyFinished);
}

std::optional<QUrl> HttpsFetch::RedirectTarget() const
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl target = m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status < 300 || status > 399 || target.isEmpty())
        return std::nullopt;
    return m_reply->url().resolved(target);
}

void HttpsFetch::ReadAvailable()
{
    if (!m_reply)
        return;
    m_silence.start();
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty() || RedirectTarget())
        return;
    m_received += chunk.size();
    if (m_received > m_options.maxBytes) {
        Fail(tr("%1: larger than %2 bytes").arg(m_url.toDisplayString()).arg(m_options.maxBytes));
        return;
    }
    if (!m_file) {
        m_body += chunk;
    } else if (m_file->write(chunk) != chunk.size()) {
        Fail(tr("\"%1\" cannot be written: %2")
                 .arg(QDir::toNativeSeparators(m_file->fileName()), m_file->errorString()));
        return;
    }
    if (m_options.check) {
        // Trimmed only now and then, so a long body is not copied at every piece.
        m_tail += chunk;
        if (m_tail.size() > 2 * m_options.checkTail)
            m_tail.remove(0, m_tail.size() - m_options.checkTail);
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    emit Progress(m_received, length.isValid() ? length.toLongLong() : -1);
}

void HttpsFetch::ReplyFinished()
{
    ReadAvailable();
    if (!m_reply)
        return;
    if (const std::optional<QUrl> next = RedirectTarget()) {
        if (!IsHttps(*next)) {
            Fail(tr("%1: refused the redirect to %2, only https addresses are allowed")
                     .arg(m_url.toDisplayString(), next->toDisplayString()));
        } else if (++m_redirects > MaxRedirects) {
            Fail(tr("%1: the redirects did not end (more than %2)")
                     .arg(m_url.toDisplayString())
                     .arg(MaxRedirects));
        } else {
            QNetworkReply* done = m_reply;
            done->disconnect(this);
            done->deleteLater();
            m_silence.start();
            Request(*next);
        }
        return;
    }
    // A status line says more than the reply's error text, which repeats the address.
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200) {
        const QString phrase = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        Fail(tr("%1: the server answered %2 %3")
                 .arg(m_url.toDisplayString())
                 .arg(status.toInt())
                 .arg(phrase)
                 .trimmed());
        return;
    }
    // Qt may take a connection closed early for the end of the body.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != m_received) {
        Fail(tr("%1: the transfer ended after %2 of %3 bytes")
                 .arg(m_url.toDisplayString())
                 .arg(m_received)
                 .arg(length.toLongLong()));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError || !status.isValid()) {
        // The certificate's own complaint says more than "SSL handshake failed".
        const QString reason = m_sslErrors.isEmpty() ? m_reply->errorString() : m_sslErrors;
        Fail(tr("%1: %2").arg(m_url.toDisplayString(), reason));
        return;
    }
    if (m_options.check) {
        const QString refusal = m_options.check(m_tail.right(m_options.checkTail), m_received);
        if (!refusal.isEmpty()) {
            Fail(tr("%1: %2").arg(m_url.toDisplayString(), refusal));
            return;
        }
    }
    if (m_file && !m_file->commit()) {
        Fail(tr("\"%1\" cannot be written: %2")
                 .arg(QDir::toNativeSeparators(m_file->fileName()), m_file->errorString()));
        return;
    }
    Succeed();
}

void HttpsFetch::Fail(const QString& reason)
{
    if (!m_running)
        return;
    Release();
    m_body.clear();
    emit Finished(reason);
}

void HttpsFetch::Succeed()
{
    m_file.reset(); // committed
    Release();
    emit Finished(QString());
}

void HttpsFetch::Release()
{
    m_running = false;
    m_tail.clear();
    m_silence.stop();
    m_deadline.stop();
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        // Deleting the reply would end its transfer, but a message box's loop never runs the
        // deferred delete, and the reply would read on into memory meanwhile; so it stops now.
        // Disconnected first, its last report of the abort reaches nobody.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        // Without a commit the save file removes what it wrote; the target stays as it was.
        m_file->cancelWriting();
        m_file.reset();
    }
}
