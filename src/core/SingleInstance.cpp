#include "core/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

const QByteArray Activate = "activate\n";
const QByteArray Done = "ok\n";

} // namespace

SingleInstance::SingleInstance(const QString& startFolder, QObject* parent)
    : QObject(parent), m_name(ServerName(startFolder))
{}

SingleInstance::~SingleInstance() = default; // the server closes and removes its socket

QString SingleInstance::ServerName(const QString& startFolder)
{
    // The real folder, so that two spellings of one folder (a link, a trailing slash) meet.
    const QString canonical = QFileInfo(startFolder).canonicalFilePath();
    const QString folder =
        canonical.isEmpty() ? QDir::cleanPath(QDir(startFolder).absolutePath()) : canonical;
    const QByteArray key = QFile::encodeName(folder) + '\0' + QByteArray::number(::getuid());
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
    // The runtime folder is the user's own (0700); the temporary folder is the fallback.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/DIZovudiDaraved-") + hash;
}

bool SingleInstance::AskRunning(int timeoutMsec)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMsec))
        return false;
    socket.write(Activate);
    if (!socket.waitForBytesWritten(timeoutMsec))
        return false;
    // The answer says a window got the request, not a socket left behind by one that hangs.
    QByteArray answer;
    while (answer.size() < Done.size() && socket.waitForReadyRead(timeoutMsec))
        answer += socket.readAll();
    return answer.startsWith(Done);
}

bool SingleInstance::Claim(int timeoutMsec)
{
    if (m_server)
        return true;
    // Two starts at once must not both take the socket: the claim is made under a lock.
    QLockFile lock(m_name + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(timeoutMsec))
        return false; // another start holds it and will have a window soon
    if (AskRunning(timeoutMsec))
        return false;
    // Nobody answers: a socket file there was left by an instance that ended without closing it.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // Without the socket this instance still runs; it just cannot be found by later starts.
        qWarning("Cannot listen on %s: %s", qPrintable(m_name), qPrintable(m_server->errorString()));
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->readAll().startsWith(Activate.trimmed()))
                    return;
                client->write(Done);
                client->flush();
                emit activationRequested();
            });
        }
    });
    return true;
}
