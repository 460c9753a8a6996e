#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A small RD Gateway for end-to-end tests (the HTTP transport of MS-TSGU, as FreeRDP 2.11's client
// speaks it), on 127.0.0.1: TLS with a certificate made for the run; the websocket upgrade, or the
// legacy pair of connections (RDG_OUT_DATA answered with a 10-byte seed, RDG_IN_DATA with chunked
// packets); logon by PAA token or by NTLM, checked by WinPR's server side against the password's
// hash from winpr-hash; HANDSHAKE, TUNNEL_CREATE (with a consent message if asked), TUNNEL_AUTH and
// CHANNEL_CREATE, then DATA both ways to the one target it is told about and to nothing else,
// KEEPALIVE, a SERVICE_MESSAGE if asked, and CLOSE_CHANNEL when the target hangs up.
//
// Runs on the thread that makes it, in that thread's event loop (tests wait with QTRY_* and
// QTest::qWait, which run it); everything it opened closes when it goes away.
class RdGatewayTestServer : public QObject
{
public:
    struct Options
    {
        QString accessToken;    // the PAA token it takes; empty: none
        bool websocket = true;  // false: refuses the upgrade, so the client falls back to legacy
        QString consentMessage; // sent with the tunnel response; the client must accept it
        QString serviceMessage; // sent once the channel is open
        bool keepAlive = true;  // one KEEPALIVE once the channel is open
    };

    // What one tunnel showed, for the assertions.
    struct Tunnel
    {
        QString transport; // "websocket" or "legacy"
        QString user;      // "DOMAIN\user" for NTLM, "PAA" for a token it took
        QString target;    // "host:port" of CHANNEL_CREATE
        bool channelOpen = false;
        bool keepAliveAnswered = false;
        qint64 bytesToServer = 0;
        qint64 bytesToClient = 0;
    };

    // The programs it needs (openssl, winpr-hash); empty when it can run here.
    static QString missingPrograms();

    RdGatewayTestServer();
    ~RdGatewayTestServer() override;

    // NTLM logons are checked against this one (the password's hash made with winpr-hash); call
    // before start.
    bool requireLogon(const QString& user, const QString& domain, const QString& password, QString* error);
    // Listens on a free loopback port and forwards channels for targetHost:targetPort (a loopback
    // address) only.
    bool start(const QString& targetHost, quint16 targetPort, QString* error);
    void setOptions(const Options& options) { m_options = options; }
    // The target it is told about; a channel to anything else is refused.
    void setTarget(const QString& host, quint16 port);

    quint16 port() const { return m_server.serverPort(); }
    const QList<Tunnel>& tunnels() const { return m_tunnels; }
    // NTLM logons and tokens it refused.
    int refusedLogons() const { return m_refusedLogons; }
    // What went wrong on its side, for the message of a failing test.
    QString log() const { return m_log.join('\n'); }
    void forget()
    {
        m_tunnels.clear();
        m_refusedLogons = 0;
        m_log.clear();
    }

private:
    struct Connection;
    struct Channel;

    void accept();
    void readFrom(Connection& c);
    bool handleHttp(Connection& c);
    bool authenticate(Connection& c, const QByteArray& authorization, QByteArray* challenge);
    // The user and the password's proof of an AUTHENTICATE message, checked before WinPR sees it.
    bool ntlmLogonValid(const QByteArray& message, const QByteArray& serverChallenge);
    void handlePackets(Channel& ch);
    void handlePacket(Channel& ch, quint16 type, const QByteArray& body);
    void openTarget(Channel& ch, const QString& host, quint16 port);
    void send(Channel& ch, quint16 type, const QByteArray& body);
    void sendRaw(Connection& c, const QByteArray& bytes);
    void closeChannel(Channel& ch);
    Channel* channelFor(const QByteArray& connectionId, bool create);
    void drop(Connection* c);
    void note(const QString& what) { m_log << what; }

    QSslServer m_server;
    QTemporaryDir m_dir;
    QString m_logonUser;
    QString m_logonDomain;
    QByteArray m_ntHash; // of the one password it takes
    Options m_options;
    QString m_targetHost;
    quint16 m_targetPort = 0;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::vector<std::unique_ptr<Channel>> m_channels;
    QList<Tunnel> m_tunnels;
    int m_refusedLogons = 0;
    QStringList m_log;
};
