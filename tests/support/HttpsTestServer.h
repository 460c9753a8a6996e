#pragma once

// An HTTPS server on loopback for the update check's tests. Its certificate is made at test time
// by openssl; clients trust it by adding it to their own configuration, never by ignoring errors.
// Answers by path, and can misbehave: stay silent, cut a body short and hang up, stream a body of
// any size as fast as the client takes it, or trickle one byte at a time.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>

struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;

    bool isNull() const { return certificate.isNull() || key.isNull(); }

    // A self-signed certificate for 127.0.0.1 and localhost, valid for a day; null on failure.
    static TestCertificate Make()
    {
        QTemporaryDir dir;
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                  "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                                  dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return TestCertificate();
        QFile certificate(dir.filePath("cert.pem"));
        QFile key(dir.filePath("key.pem"));
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return TestCertificate();
        return {QSslCertificate(certificate.readAll(), QSsl::Pem),
                QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem)};
    }

    // A client configuration that trusts this certificate alone.
    QSslConfiguration TrustedBy() const
    {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates({certificate});
        return ssl;
    }
};

class HttpsTestServer
{
public:
    struct Response
    {
        enum class Mode
        {
            Whole,    // status, headers and the whole body
            Silent,   // reads the request and never answers
            CutShort, // announces the whole body, sends half of it and hangs up
            Stream,   // sends streamLength made-up bytes as fast as the client reads them
            Trickle,  // sends the body one byte every trickleInterval milliseconds
        };
        Response(int status = 200, const QByteArray& body = {}, const QByteArray& headers = {},
                 Mode mode = Mode::Whole)
            : status(status), body(body), headers(headers), mode(mode)
        {}
        // A body of length bytes made on the fly; announced: with its Content-Length, else the
        // end of the connection ends it.
        static Response Streamed(qint64 length, bool announced)
        {
            Response response(200, {}, {}, Mode::Stream);
            response.streamLength = length;
            response.announced = announced;
            return response;
        }
        static Response Trickled(const QByteArray& body, int interval)
        {
            Response response(200, body, {}, Mode::Trickle);
            response.trickleInterval = interval;
            return response;
        }
        int status;
        QByteArray body;
        QByteArray headers; // extra header lines, each ending in "\r\n"
        Mode mode;
        bool announced = true; // with a Content-Length header
        qint64 streamLength = 0;
        int trickleInterval = 0;
    };

    explicit HttpsTestServer(const TestCertificate& certificate)
    {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(certificate.certificate);
        ssl.setPrivateKey(certificate.key);
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(ssl);
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                Serve(socket);
        });
    }

    bool isListening() const { return m_server.isListening(); }
    // "https://127.0.0.1:port", the base address the update check is pointed at.
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    QUrl url(const QString& path) const { return QUrl(base() + path); }
    quint16 port() const { return m_server.serverPort(); }

    void answer(const QByteArray& path, const Response& response) { m_responses.insert(path, response); }
    // The paths asked for, in order.
    QList<QByteArray> requests;
    // Body bytes that streamed and trickled answers have handed to their sockets.
    qint64 bytesSent = 0;
    // Streamed and trickled answers whose client hung up before the whole body was sent.
    int abandoned = 0;

private:
    void Serve(QTcpSocket* socket)
    {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray& pending = m_pending[socket];
            pending += socket->readAll();
            if (!pending.contains("\r\n\r\n"))
                return;
            const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
            pending.clear();
            const QByteArray path = requestLine.value(1);
            requests.append(path);
            const Response response =
                m_responses.value(path, Response{404, "not here", {}, Response::Mode::Whole});
            if (response.mode == Response::Mode::Silent)
                return;
            const qint64 length =
                response.mode == Response::Mode::Stream ? response.streamLength : response.body.size();
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " " +
                               reason(response.status) + "\r\n" +
                               (response.announced ? "Content-Length: " + QByteArray::number(length) + "\r\n"
                                                   : QByteArray()) +
                               "Connection: close\r\n" + response.headers + "\r\n";
            if (response.mode == Response::Mode::Stream || response.mode == Response::Mode::Trickle) {
                socket->write(reply);
                Send(socket, response);
                return;
            }
            if (response.mode == Response::Mode::CutShort) {
                socket->write(reply + response.body.left(response.body.size() / 2));
                socket->disconnectFromHost();
                return;
            }
            socket->write(reply + response.body);
            socket->disconnectFromHost();
        });
    }

    // Hands out the body piece by piece: a stream whenever the socket's buffer runs low, a trickle
    // on a timer; hangs up once all is sent.
    void Send(QTcpSocket* socket, const Response& response)
    {
        auto sent = std::make_shared<qint64>(0);
        const qint64 length =
            response.mode == Response::Mode::Stream ? response.streamLength : response.body.size();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, sent, length, socket] {
            if (*sent < length)
                ++abandoned;
            socket->deleteLater();
        });
        const auto done = [sent, length] { return *sent >= length; };
        if (response.mode == Response::Mode::Stream) {
            const QByteArray chunk(64 * 1024, 'z');
            // What waits in either buffer, before and after encryption, stays small.
            auto* ssl = qobject_cast<QSslSocket*>(socket);
            auto pump = [this, socket, ssl, sent, length, chunk, done] {
                while (!done() && socket->state() == QAbstractSocket::ConnectedState &&
                       socket->bytesToWrite() + ssl->encryptedBytesToWrite() < 4 * chunk.size()) {
                    const qint64 size = std::min<qint64>(chunk.size(), length - *sent);
                    socket->write(chunk.constData(), size);
                    *sent += size;
                    bytesSent += size;
                }
                if (done())
                    socket->disconnectFromHost();
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
            QObject::connect(ssl, &QSslSocket::encryptedBytesWritten, socket, pump);
            pump();
            return;
        }
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, sent, response, done, timer] {
            if (socket->state() != QAbstractSocket::ConnectedState)
                return timer->stop();
            socket->write(response.body.mid(*sent, 1));
            ++*sent;
            ++bytesSent;
            if (done()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(response.trickleInterval);
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        default:
            return "Status";
        }
    }

    QSslServer m_server;
    QHash<QByteArray, Response> m_responses;
    QHash<QTcpSocket*, QByteArray> m_pending;
};
