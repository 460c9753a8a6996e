/*
 * Runs a test RD Gateway. A QSslServer hands TLS connections to accept(), which gives each a
 * Connection whose readFrom() parses input by mode: HTTP request heads, WebSocket frames, or a
 * legacy chunked stream. handleHttp() logs each RDG_OUT_DATA or RDG_IN_DATA request on (by a PAA
 * header or an NTLM exchange over repeated 401 answers) and ties it to a Channel. Frame and chunk
 * payloads fill the channel's packet buffer, which handlePackets() splits for handlePacket(). Once
 * CHANNEL_CREATE names the allowed target, openTarget() opens a QTcpSocket whose signals send
 * DATA, KEEPALIVE, SERVICE_MESSAGE and CLOSE_CHANNEL back through send().
 */
#include "RdGatewayTestServer.h"

#include "HttpsTestServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QtEndian>

#include <algorithm>

#include <winpr/sspi.h>

namespace {

// Packet types and answers of MS-TSGU's HTTP transport.
enum : quint16
{
    HandshakeRequest = 0x1,
    HandshakeResponse = 0x2,
    TunnelCreate = 0x4,
    TunnelResponse = 0x5,
    TunnelAuth = 0x6,
    TunnelAuthResponse = 0x7,
    ChannelCreate = 0x8,
    ChannelResponse = 0x9,
    Data = 0xA,
    ServiceMessage = 0xB,
    KeepAlive = 0xD,
    CloseChannel = 0x10,
    CloseChannelResponse = 0x11,
};
// The PAA bit of the handshake's extended-auth flags.
constexpr quint16 ExtendedAuthPaa = 0x2;
constexpr quint32 ProxyRapAccessDenied = 0x800759DA;
constexpr quint32 ProxyTsConnectFailed = 0x800759DD;
constexpr quint32 ProxyCookieAccessDenied = 0x800759F8;
constexpr quint16 TunnelFieldId = 0x1, TunnelFieldCaps = 0x2, TunnelFieldConsent = 0x10;
constexpr quint32 CapsConsentAndServiceMessages = 0x4 | 0x8;
// The largest DATA payload sent toward the client in one packet.
constexpr int MaxDataPayload = 16384;

// Builds a body by appending little-endian fields in call order, each call returning the writer so
// they chain: Writer().u32(0).u16(1) gives the six bytes 00 00 00 00 01 00.
class Writer
{
public:
    Writer& u8(quint8 v) { return append(&v, 1); }
    Writer& u16(quint16 v) { return value(v); }
    Writer& u32(quint32 v) { return value(v); }
    // A counted UTF-16 text with its terminating zero, as the client writes them.
    Writer& text(const QString& s)
    {
        // Reads size + 1 UTF-16 units, the last being the zero after the string's data. For "ab"
        // the text is 61 00 62 00 00 00, and the count written before it is 6: bytes, terminator
        // included.
        const QByteArray utf16(reinterpret_cast<const char*>(s.utf16()), (s.size() + 1) * 2);
        u16(quint16(utf16.size()));
        m_bytes += utf16;
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    template <typename T> Writer& value(T v)
    {
        const T le = qToLittleEndian(v);
        return append(&le, sizeof(le));
    }
    Writer& append(const void* data, int size)
    {
        m_bytes.append(static_cast<const char*>(data), size);
        return *this;
    }
    QByteArray m_bytes;
};

// Little-endian reads that yield 0 instead of reading past the end, so a short body reads as zero
// fields: u16At of a 3-byte array at 2 is 0.
quint16 u16At(const QByteArray& b, int at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

quint32 u32At(const QByteArray& b, int at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

// A counted UTF-16 text at 'at'; its terminating zero dropped.
QString textAt(const QByteArray& b, int at)
{
    // The count is in bytes, clamped to what the array holds, then halved into UTF-16 units: a
    // count of 6 at offset 0 of a 10-byte array gives 3 units, the last being the zero chopped
    // below.
    const int length = u16At(b, at);
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + at + 2),
                                   qMin(length, int(b.size()) - at - 2) / 2);
    while (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

// One SSPI function table for the process, fetched on the first call; start() refuses to run when
// it is null.
SecurityFunctionTableA* sspi()
{
    static SecurityFunctionTableA* table = InitSecurityInterfaceExA(0);
    return table;
}

// Status line, a fixed Server header, the caller's headers (each ending in CRLF), then the blank
// line that ends the head.
QByteArray httpReply(const QByteArray& status, const QByteArray& headers = {})
{
    return "HTTP/1.1 " + status + "\r\nServer: Microsoft-HTTPAPI/2.0\r\n" + headers + "\r\n";
}

} // namespace

// One TLS connection from the client and what persists across its requests: unread input, how that
// input is parsed, the NTLM handles that carry a logon across two requests, and the channel it
// serves.
struct RdGatewayTestServer::Connection
{
    enum class Mode
    {
        Http,          // reading request headers
        WebSocket,     // frames both ways
        LegacyOut,     // packets to the client, raw
        LegacyInHead,  // the chunked request's headers
        LegacyInChunk, // chunks from the client
    };
    QSslSocket* socket = nullptr;
    QByteArray input;
    Mode mode = Mode::Http;
    // These SSPI handles are valid only when the flags below say so; the destructor frees just
    // those.
    CredHandle credentials{};
    CtxtHandle context{};
    bool haveCredentials = false;
    bool haveContext = false;
    QString user;
    // Set per request from its RDG-Auth-Scheme header.
    bool paa = false;
    Channel* channel = nullptr;
    // Eight bytes from the CHALLENGE message; ntlmLogonValid needs them to check the client's
    // answer.
    QByteArray serverChallenge; // of the NTLM challenge sent on this connection

    ~Connection()
    {
        if (haveContext)
            sspi()->DeleteSecurityContext(&context);
        if (haveCredentials)
            sspi()->FreeCredentialsHandle(&credentials);
    }
};

// One tunnel: its outgoing and incoming connections, the client's bytes not yet parsed into
// packets, and the socket to the target.
struct RdGatewayTestServer::Channel
{
    QByteArray id;
    Connection* out = nullptr; // packets to the client go here
    Connection* in = nullptr;  // and come from here (the same connection with a websocket)
    QByteArray packets;        // from the client, not yet handled
    // Made by openTarget; deleted only by the destructor.
    QTcpSocket* target = nullptr;
    // -1 until both directions are known and a Tunnel record has been made.
    int tunnel = -1; // in m_tunnels
    bool paa = false;
    QString user;
    // Decided by the RDG_OUT_DATA request; send() frames packets only when set.
    bool websocket = false;
};

// Returns "openssl, winpr-hash" when neither is found on the path, and an empty string when both
// are.
QString RdGatewayTestServer::missingPrograms()
{
    QStringList missing;
    for (const char* program : {"openssl", "winpr-hash"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            missing << QString::fromLatin1(program);
    return missing.join(QStringLiteral(", "));
}

RdGatewayTestServer::RdGatewayTestServer() = default;

RdGatewayTestServer::~RdGatewayTestServer()
{
    // Stops taking new connections before the open ones are torn down.
    m_server.close();
    // Quietly: no signal of a closing socket reaches what is already gone.
    for (auto& ch : m_channels) {
        if (ch->target)
            ch->target->disconnect();
        // Deleting a socket closes it; the Channel and Connection objects themselves are freed
        // after this body, when the member vectors are destroyed.
        delete ch->target;
    }
    for (auto& c : m_connections) {
        if (c->socket)
            c->socket->disconnect();
        delete c->socket;
    }
}

bool RdGatewayTestServer::requireLogon(const QString& user, const QString& domain, const QString& password,
                                       QString* error)
{
    // The NT hash of the password; the SAM format would be the same hash behind user and domain.
    QProcess hash;
    // winpr-hash prints the NT hash in hex; a failed run or anything but 16 decoded bytes makes
    // the call fail. While m_ntHash is empty, authenticate refuses every NTLM logon.
    hash.start(QStringLiteral("winpr-hash"), {QStringLiteral("-u"), user, QStringLiteral("-p"), password});
    const bool ran = hash.waitForFinished(10000) && hash.exitCode() == 0;
    m_ntHash = QByteArray::fromHex(hash.readAllStandardOutput().trimmed());
    if (!ran || m_ntHash.size() != 16) {
        *error = QStringLiteral("cannot hash the gateway's password: ") + hash.errorString();
        return false;
    }
    // Compared case-insensitively with the names in the AUTHENTICATE message by ntlmLogonValid.
    m_logonUser = user;
    m_logonDomain = domain;
    return true;
}

bool RdGatewayTestServer::start(const QString& targetHost, quint16 targetPort, QString* error)
{
    // The target is set first, so it is known before any client can connect.
    setTarget(targetHost, targetPort);
    const TestCertificate certificate = TestCertificate::Make();
    if (certificate.isNull() || !sspi()) {
        *error = QStringLiteral("no certificate for the gateway, or no SSPI");
        return false;
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(certificate.certificate);
    ssl.setPrivateKey(certificate.key);
    // The client presents no certificate, so none is asked for.
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(ssl);
    // accept() takes every ready connection, so one signal may hand over several.
    QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
    // Port 0 lets the system pick a free port; port() reports it once this succeeds.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        *error = QStringLiteral("the gateway cannot listen: ") + m_server.errorString();
        return false;
    }
    return true;
}

void RdGatewayTestServer::setTarget(const QString& host, quint16 port)
{
    // Only ever forwarded to loopback.
    Q_ASSERT(QHostAddress(host).isLoopback());
    // The assertion checks only debug builds; the channel check in handlePacket and the connect in
    // openTarget both use these two fields.
    m_targetHost = host;
    m_targetPort = port;
}

void RdGatewayTestServer::accept()
{
    while (QTcpSocket* tcp = m_server.nextPendingConnection()) {
        auto* socket = qobject_cast<QSslSocket*>(tcp);
        // The socket is detached from the server, so its lifetime is governed here: drop() deletes
        // it later, the destructor at once.
        socket->setParent(nullptr);
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        Connection* c = connection.get();
        // Nothing here erases from m_connections, so the raw pointer captured by the lambdas below
        // stays valid for the server's life.
        m_connections.push_back(std::move(connection));
        QObject::connect(socket, &QSslSocket::readyRead, this, [this, c] { readFrom(*c); });
        QObject::connect(socket, &QSslSocket::disconnected, this, [this, c] { drop(c); });
        // Reads at once, in case bytes arrived before the readyRead connection existed.
        readFrom(*c);
    }
}

void RdGatewayTestServer::readFrom(Connection& c)
{
    // Appends what arrived, then consumes complete units of input under the connection's current
    // mode; a case returns when it needs more bytes, leaving the partial unit in c.input for the
    // next readyRead. The mode can change within one buffer, from Http to WebSocket or
    // LegacyInHead, and the loop parses the rest under the new mode.
    c.input += c.socket->readAll();
    while (!c.input.isEmpty()) {
        switch (c.mode) {
        case Connection::Mode::Http:
            if (!handleHttp(c))
                return;
            break;
        case Connection::Mode::LegacyInHead: {
            const qsizetype end = c.input.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // The chunked request's own header block is skipped; its content is the chunk stream
            // after it.
            c.input.remove(0, end + 4);
            c.mode = Connection::Mode::LegacyInChunk;
            break;
        }
        case Connection::Mode::LegacyInChunk: {
            const qsizetype lineEnd = c.input.indexOf("\r\n");
            if (lineEnd < 0)
                return;
            bool ok = false;
            // A chunk is a hex size line, the data and a CRLF: "1a\r\n", 26 bytes and "\r\n" need
            // 2 + 2 + 26 + 2 = 32 bytes here before anything is taken.
            const int size = c.input.left(lineEnd).toInt(&ok, 16);
            if (!ok) {
                note(QStringLiteral("bad chunk header"));
                c.socket->abort();
                return;
            }
            if (c.input.size() < lineEnd + 2 + size + 2)
                return;
            // Chunk data joins the channel's packet buffer; a packet may span chunks, and
            // handlePackets waits for the rest.
            if (c.channel)
                c.channel->packets += c.input.mid(lineEnd + 2, size);
            c.input.remove(0, lineEnd + 2 + size + 2);
            if (c.channel)
                handlePackets(*c.channel);
            break;
        }
        case Connection::Mode::WebSocket: {
            // Client frames are masked; lengths up to 64 bits.
            const auto* b = reinterpret_cast<const uchar*>(c.input.constData());
            if (c.input.size() < 2)
                return;
            // Byte 0 holds the opcode in its low four bits; byte 1 holds the mask bit and a 7-bit
            // length, where 126 or 127 means the real length follows in 2 or 8 big-endian bytes.
            const int opcode = b[0] & 0x0F;
            qint64 length = b[1] & 0x7F;
            int at = 2;
            if (length == 126) {
                if (c.input.size() < 4)
                    return;
                length = qFromBigEndian<quint16>(b + 2);
                at = 4;
            } else if (length == 127) {
                if (c.input.size() < 10)
                    return;
                length = qint64(qFromBigEndian<quint64>(b + 2));
                at = 10;
            }
            const bool masked = b[1] & 0x80;
            // Waits for the whole frame: a masked frame of 300 payload bytes is 4 header bytes, 4
            // mask bytes and the payload, 308 in all.
            if (c.input.size() < at + (masked ? 4 : 0) + length)
                return;
            QByteArray payload = c.input.mid(at + (masked ? 4 : 0), length);
            // Each payload byte is XORed with mask byte i mod 4, the mask starting right after the
            // length field.
            if (masked)
                for (qsizetype i = 0; i < payload.size(); ++i)
                    payload[i] = char(payload[i] ^ b[at + i % 4]);
            c.input.remove(0, at + (masked ? 4 : 0) + length);
            if (opcode == 0x8) { // close: answer it and hang up
                // 0x88 0x00 is a final close frame with no payload.
                sendRaw(c, QByteArray("\x88\x00", 2));
                c.socket->disconnectFromHost();
                return;
            }
            if (opcode == 0x9) { // ping
                // Answered with a pong (0x8A) carrying the same payload.
                sendRaw(c, QByteArray(1, char(0x8A)) + char(payload.size()) + payload);
                break;
            }
            // Any other frame's payload is taken as packet bytes, whether or not a packet ends
            // inside it.
            if (c.channel) {
                c.channel->packets += payload;
                handlePackets(*c.channel);
            }
            break;
        }
        case Connection::Mode::LegacyOut:
            c.input.clear(); // nothing comes this way
            return;
        }
        // A handler that hangs up can make drop() run and clear the socket; parsing stops then
        // instead of going on with a connection that is gone.
        if (!c.socket)
            return;
    }
}

bool RdGatewayTestServer::handleHttp(Connection& c)
{
    // False means the head is incomplete or the connection is being refused and readFrom must
    // stop; true means the rest of the input may be parsed. Other methods get a 404 and the
    // connection stays in Http mode.
    const qsizetype end = c.input.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Header names are trimmed and lowercased, so lookups below use lowercase keys; splitting on
    // LF leaves a CR that trimmed() removes.
    const QList<QByteArray> lines = c.input.left(end).split('\n');
    c.input.remove(0, end + 4);
    const QByteArray method = lines.value(0).split(' ').value(0);
    QHash<QByteArray, QByteArray> headers;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    if (method != "RDG_OUT_DATA" && method != "RDG_IN_DATA") {
        sendRaw(c, httpReply("404 Not Found", "Content-Length: 0\r\n"));
        return true;
    }
    // A request naming PAA skips NTLM; its token is checked later, in TUNNEL_CREATE.
    c.paa = headers.value("rdg-auth-scheme").compare("PAA", Qt::CaseInsensitive) == 0;
    if (!c.paa) {
        QByteArray challenge;
        if (!authenticate(c, headers.value("authorization"), &challenge)) {
            ++m_refusedLogons;
            sendRaw(c, httpReply("401 Unauthorized", "Content-Length: 0\r\n"));
            c.socket->disconnectFromHost();
            return false;
        }
        // A non-empty challenge is the first NTLM leg: the CHALLENGE goes out in a 401, and the
        // client repeats the request on this connection, where the kept SSPI context continues.
        if (!challenge.isEmpty()) {
            sendRaw(c, httpReply("401 Unauthorized", "WWW-Authenticate: NTLM " + challenge.toBase64() +
                                                         "\r\nContent-Length: 0\r\n"));
            return true;
        }
    }
    // An empty or unknown connection id makes a new channel; the same id on a second request finds
    // the first, which is how the legacy pair meets.
    Channel* ch = channelFor(headers.value("rdg-connection-id"), true);
    if (method == "RDG_OUT_DATA") {
        ch->out = &c;
        ch->paa = c.paa;
        ch->user = c.paa ? QString() : c.user;
        const QByteArray key = headers.value("sec-websocket-key");
        // The upgrade needs the option, an Upgrade: websocket header and a key; otherwise the
        // legacy answer is given.
        ch->websocket =
            m_options.websocket && headers.value("upgrade").toLower() == "websocket" && !key.isEmpty();
        c.channel = ch;
        if (ch->websocket) {
            // The accept value is the base64 SHA-1 of the client's key with the WebSocket
            // protocol's fixed GUID appended.
            const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                               QCryptographicHash::Sha1)
                                          .toBase64();
            sendRaw(c, httpReply("101 Switching Protocols", "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                                            "Sec-WebSocket-Accept: " +
                                                                accept + "\r\n"));
            c.mode = Connection::Mode::WebSocket;
            // With a websocket one connection carries both directions.
            ch->in = &c;
        } else {
            // The old way: the answer and a seed, then packets for as long as the tunnel lasts.
            sendRaw(c, httpReply("200 OK", "Content-Type: application/octet-stream\r\n") +
                           QByteArray("0123456789", 10));
            // Input on this connection is ignored from now on; the client's packets come on the
            // RDG_IN_DATA connection.
            c.mode = Connection::Mode::LegacyOut;
        }
    } else {
        ch->in = &c;
        c.channel = ch;
        // The 200 has no body; the chunked request body that follows is read in LegacyInHead and
        // then LegacyInChunk.
        sendRaw(c, httpReply("200 OK", "Content-Length: 0\r\n"));
        c.mode = Connection::Mode::LegacyInHead;
    }
    // A Tunnel record is made once per channel, as soon as both directions are known: at once for
    // a websocket, at the second request for the legacy pair.
    if (ch->tunnel < 0 && ch->out && ch->in) {
        Tunnel seen;
        seen.transport = ch->websocket ? QStringLiteral("websocket") : QStringLiteral("legacy");
        seen.user = ch->user;
        m_tunnels.append(seen);
        ch->tunnel = int(m_tunnels.size() - 1);
    }
    return true;
}

bool RdGatewayTestServer::authenticate(Connection& c, const QByteArray& authorization, QByteArray* challenge)
{
    // Runs one server leg of NTLM through WinPR's SSPI. Returns false to refuse, true with
    // *challenge set after the first leg, and true with *challenge left empty once the
    // AUTHENTICATE leg succeeds, c.user then naming the user. Credentials and context persist in
    // the Connection between the two legs.
    if (!authorization.startsWith("NTLM ") || m_ntHash.isEmpty()) {
        note(QStringLiteral("no NTLM logon offered"));
        return false;
    }
    SecurityFunctionTableA* table = sspi();
    if (!c.haveCredentials) {
        TimeStamp expiry{};
        if (table->AcquireCredentialsHandleA(nullptr, const_cast<char*>("NTLM"), SECPKG_CRED_INBOUND, nullptr,
                                             nullptr, nullptr, nullptr, &c.credentials, &expiry) != SEC_E_OK)
            return false;
        c.haveCredentials = true;
    }
    QByteArray token = QByteArray::fromBase64(authorization.mid(5).trimmed());
    // WinPR 2.11 leaks the fields of an AUTHENTICATE message whose logon it refuses: a logon this
    // one refuses never reaches it.
    constexpr quint32 NtlmAuthenticate = 3;
    if (u32At(token, 8) == NtlmAuthenticate && !ntlmLogonValid(token, c.serverChallenge))
        return false;
    SecBuffer inputBuffer{ULONG(token.size()), SECBUFFER_TOKEN, token.data()};
    SecBufferDesc input{SECBUFFER_VERSION, 1, &inputBuffer};
    // 4096 bytes of room for the token WinPR writes; cbBuffer holds its real size afterwards.
    QByteArray outputBytes(4096, '\0');
    SecBuffer outputBuffer{ULONG(outputBytes.size()), SECBUFFER_TOKEN, outputBytes.data()};
    SecBufferDesc output{SECBUFFER_VERSION, 1, &outputBuffer};
    ULONG attributes = 0;
    TimeStamp expiry{};
    const ULONG wanted = ASC_REQ_CONNECTION | ASC_REQ_USE_SESSION_KEY | ASC_REQ_CONFIDENTIALITY |
                         ASC_REQ_REPLAY_DETECT | ASC_REQ_SEQUENCE_DETECT | ASC_REQ_EXTENDED_ERROR;
    SECURITY_STATUS status =
        table->AcceptSecurityContext(&c.credentials, c.haveContext ? &c.context : nullptr, &input, wanted,
                                     SECURITY_NATIVE_DREP, &c.context, &output, &attributes, &expiry);
    // Set after the first call, so the second leg passes the same context back in.
    c.haveContext = true;
    if (status == SEC_I_CONTINUE_NEEDED) {
        *challenge = QByteArray(static_cast<const char*>(outputBuffer.pvBuffer), int(outputBuffer.cbBuffer));
        // The server challenge sits at bytes 24 to 31 of a CHALLENGE message; kept to check the
        // client's answer.
        c.serverChallenge = challenge->mid(24, 8);
        return true;
    }
    if (status == SEC_I_COMPLETE_NEEDED || status == SEC_I_COMPLETE_AND_CONTINUE) {
        // The password's hash, given to the context rather than a SAM file: WinPR 2.11 never frees
        // the name of a SAM file. The user is checked below.
        SecPkgContext_AuthNtlmHash ntHash{};
        ntHash.Version = 1;
        // Exactly the 16 hash bytes made by requireLogon are copied, and the hash is set on the
        // context before CompleteAuthToken finishes the logon.
        std::copy_n(m_ntHash.constData(), sizeof(ntHash.NtlmHash), ntHash.NtlmHash);
        table->SetContextAttributesA(&c.context, SECPKG_ATTR_AUTH_NTLM_HASH, &ntHash, sizeof(ntHash));
        status = table->CompleteAuthToken(&c.context, &output);
    }
    if (status != SEC_E_OK) {
        note(QStringLiteral("NTLM logon refused: %1")
                 .arg(QString::fromLatin1(GetSecurityStatusString(status))));
        return false;
    }
    SecPkgContext_AuthIdentity identity{};
    if (table->QueryContextAttributesA(&c.context, SECPKG_ATTR_AUTH_IDENTITY, &identity) != SEC_E_OK)
        return false;
    c.user = QString::fromUtf8(identity.Domain) + '\\' + QString::fromUtf8(identity.User);
    return true;
}

bool RdGatewayTestServer::ntlmLogonValid(const QByteArray& message, const QByteArray& serverChallenge)
{
    // An NTLMv2 AUTHENTICATE message: the fields' length and offset, names in UTF-16.
    const auto field = [&message](int at) { return message.mid(u32At(message, at + 4), u16At(message, at)); };
    const QByteArray response = field(20);
    const QByteArray domainBytes = field(28);
    const QByteArray userBytes = field(36);
    const auto text = [](const QByteArray& b) {
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
    };
    const QString user = text(userBytes);
    const QString domain = text(domainBytes);
    if (user.compare(m_logonUser, Qt::CaseInsensitive) != 0 ||
        domain.compare(m_logonDomain, Qt::CaseInsensitive) != 0) {
        note(QStringLiteral("NTLM logon of an unknown user refused: %1\\%2").arg(domain, user));
        return false;
    }
    // An NTLMv2 response is a 16-byte proof followed by the client's blob, so 16 bytes or fewer
    // has no blob; the challenge must be the 8 bytes saved when the CHALLENGE was sent.
    if (response.size() <= 16 || serverChallenge.size() != 8) {
        note(QStringLiteral("NTLM logon without an NTLMv2 answer refused"));
        return false;
    }
    // NTOWFv2 = HMAC-MD5(NT hash, UPPER(user) domain); the proof = HMAC-MD5(NTOWFv2, challenge blob).
    const QString identity = user.toUpper() + domain;
    // The user is uppercased but the domain is used as the client sent it; their UTF-16 bytes are
    // the HMAC message and the NT hash its key.
    const QByteArray key = QMessageAuthenticationCode::hash(
        QByteArray(reinterpret_cast<const char*>(identity.utf16()), identity.size() * 2), m_ntHash,
        QCryptographicHash::Md5);
    const QByteArray proof =
        QMessageAuthenticationCode::hash(serverChallenge + response.mid(16), key, QCryptographicHash::Md5);
    if (proof != response.left(16)) {
        note(QStringLiteral("NTLM logon refused: wrong password"));
        return false;
    }
    return true;
}

RdGatewayTestServer::Channel* RdGatewayTestServer::channelFor(const QByteArray& connectionId, bool create)
{
    // Legacy mode pairs the two connections by their RDG-Connection-Id.
    for (auto& ch : m_channels)
        if (!connectionId.isEmpty() && ch->id == connectionId)
            return ch.get();
    if (!create)
        return nullptr;
    m_channels.push_back(std::make_unique<Channel>());
    m_channels.back()->id = connectionId;
    return m_channels.back().get();
}

void RdGatewayTestServer::handlePackets(Channel& ch)
{
    // Each packet starts with a u16 type, a u16 left unread and a u32 total length that counts
    // those 8 bytes, so a length of 12 carries 4 body bytes. Complete packets are handled in
    // order; a partial one waits in ch.packets.
    while (ch.packets.size() >= 8) {
        const quint32 length = u32At(ch.packets, 4);
        // A length under 8 cannot even cover the header, so the buffer is dropped rather than
        // looping on it.
        if (length < 8) {
            note(QStringLiteral("bad packet length"));
            ch.packets.clear();
            return;
        }
        if (quint32(ch.packets.size()) < length)
            return;
        const quint16 type = u16At(ch.packets, 0);
        const QByteArray body = ch.packets.mid(8, length - 8);
        ch.packets.remove(0, length);
        handlePacket(ch, type, body);
    }
}

void RdGatewayTestServer::handlePacket(Channel& ch, quint16 type, const QByteArray& body)
{
    // Answers one client packet and records what it shows in the channel's Tunnel record, when one
    // exists.
    Tunnel* seen = ch.tunnel >= 0 ? &m_tunnels[ch.tunnel] : nullptr;
    switch (type) {
    case HandshakeRequest: {
        // The client's extended-auth flags are at body offset 4; the response carries error 0,
        // version 1.0 and those flags masked to the PAA bit, so PAA is echoed only to a client
        // that offered it.
        const quint16 extendedAuth = u16At(body, 4);
        send(ch, HandshakeResponse,
             Writer().u32(0).u8(1).u8(0).u16(0).u16(extendedAuth & ExtendedAuthPaa).bytes());
        break;
    }
    case TunnelCreate: {
        const quint16 fields = u16At(body, 4);
        if (ch.paa) {
            // Bit 0x1 of the fields word says a PAA cookie follows at offset 8. An empty
            // accessToken option refuses every token.
            const QString token = (fields & 0x1) ? textAt(body, 8) : QString();
            if (m_options.accessToken.isEmpty() || token != m_options.accessToken) {
                ++m_refusedLogons;
                note(QStringLiteral("access token refused"));
                send(ch, TunnelResponse, Writer().u16(0).u32(ProxyCookieAccessDenied).u16(0).u16(0).bytes());
                return;
            }
            if (seen)
                seen->user = QStringLiteral("PAA");
        }
        Writer answer;
        quint16 present = TunnelFieldId | TunnelFieldCaps;
        if (!m_options.consentMessage.isEmpty())
            present |= TunnelFieldConsent;
        // Server version 0, status 0, the field bits, a reserved word, tunnel id 1 and the
        // capabilities; the consent text follows only when its bit is set.
        answer.u16(0).u32(0).u16(present).u16(0).u32(1).u32(CapsConsentAndServiceMessages);
        if (!m_options.consentMessage.isEmpty())
            answer.text(m_options.consentMessage);
        send(ch, TunnelResponse, answer.bytes());
        break;
    }
    case TunnelAuth:
        send(ch, TunnelAuthResponse, Writer().u32(0).u16(0).u16(0).bytes());
        break;
    case ChannelCreate: {
        // The port is at body offset 2 and the host text at 6; the host is compared
        // case-insensitively with the configured target.
        const quint16 port = u16At(body, 2);
        const QString host = textAt(body, 6);
        if (seen)
            seen->target = QStringLiteral("%1:%2").arg(host).arg(port);
        if (host.compare(m_targetHost, Qt::CaseInsensitive) != 0 || port != m_targetPort) {
            note(QStringLiteral("channel to %1:%2 refused").arg(host).arg(port));
            send(ch, ChannelResponse, Writer().u32(ProxyRapAccessDenied).u16(0).u16(0).bytes());
            return;
        }
        openTarget(ch, host, port);
        break;
    }
    case Data:
        if (ch.target && ch.target->state() == QAbstractSocket::ConnectedState) {
            // A DATA body is a u16 length and that many bytes; data arriving before the target
            // connects is dropped.
            const QByteArray data = body.mid(2, u16At(body, 0));
            ch.target->write(data);
            if (seen)
                seen->bytesToServer += data.size();
        }
        break;
    case KeepAlive:
        // Any KEEPALIVE from the client counts as the answer to the one sent from openTarget.
        if (seen)
            seen->keepAliveAnswered = true;
        break;
    case CloseChannel:
        send(ch, CloseChannelResponse, Writer().u32(0).bytes());
        // A close the client asked for is acknowledged, then torn down as when the client answers
        // the server's own CLOSE_CHANNEL.
        [[fallthrough]];
    case CloseChannelResponse:
        if (ch.target)
            ch.target->disconnectFromHost();
        if (ch.out && ch.out->socket)
            ch.out->socket->disconnectFromHost();
        if (ch.in && ch.in->socket)
            ch.in->socket->disconnectFromHost();
        break;
    default:
        note(QStringLiteral("unknown packet %1").arg(type));
        break;
    }
}

void RdGatewayTestServer::openTarget(Channel& ch, const QString& host, quint16 port)
{
    // The socket's signals drive the rest of the channel: connecting sends the CHANNEL_RESPONSE
    // and the optional KEEPALIVE and SERVICE_MESSAGE, reading relays DATA, a failure before
    // opening reports the connect failure, and a hang-up starts CLOSE_CHANNEL. The lambdas hold a
    // raw Channel pointer, which stays valid because channels are only appended.
    ch.target = new QTcpSocket;
    Channel* channel = &ch;
    QObject::connect(ch.target, &QTcpSocket::connected, this, [this, channel] {
        // Success: status 0, field bit 0x1 for the channel id, a reserved word, channel id 1.
        send(*channel, ChannelResponse, Writer().u32(0).u16(0x1).u16(0).u32(1).bytes());
        if (channel->tunnel >= 0)
            m_tunnels[channel->tunnel].channelOpen = true;
        if (m_options.keepAlive)
            send(*channel, KeepAlive, {});
        if (!m_options.serviceMessage.isEmpty())
            send(*channel, ServiceMessage, Writer().text(m_options.serviceMessage).bytes());
    });
    QObject::connect(
        ch.target, &QTcpSocket::errorOccurred, this, [this, channel](QAbstractSocket::SocketError) {
            // Only a failed connect gets a failure response; errors after the channel opened are
            // left to the disconnected handler. Without a Tunnel record no failure is sent.
            if (channel->tunnel >= 0 && !m_tunnels[channel->tunnel].channelOpen) {
                note(QStringLiteral("the target cannot be reached: ") + channel->target->errorString());
                send(*channel, ChannelResponse, Writer().u32(ProxyTsConnectFailed).u16(0).u16(0).bytes());
            }
        });
    QObject::connect(ch.target, &QTcpSocket::readyRead, this, [this, channel] {
        while (channel->target->bytesAvailable() > 0) {
            // Reads are cut at MaxDataPayload, so 40000 waiting bytes go as three DATA packets of
            // 16384, 16384 and 7232.
            const QByteArray data = channel->target->read(MaxDataPayload);
            send(*channel, Data, Writer().u16(quint16(data.size())).bytes() + data);
            if (channel->tunnel >= 0)
                m_tunnels[channel->tunnel].bytesToClient += data.size();
        }
    });
    QObject::connect(ch.target, &QTcpSocket::disconnected, this, [this, channel] { closeChannel(*channel); });
    // The host the client named is the told target, a loopback address: nothing else is reached.
    ch.target->connectToHost(QHostAddress(m_targetHost), port);
    Q_UNUSED(host);
}

void RdGatewayTestServer::closeChannel(Channel& ch)
{
    // The server hung up: the gateway says so, and the client answers.
    send(ch, CloseChannel, Writer().u32(0).bytes());
}

void RdGatewayTestServer::send(Channel& ch, quint16 type, const QByteArray& body)
{
    // Wraps the body in the 8-byte header and writes it to the outgoing connection, raw or as one
    // binary WebSocket frame; with no outgoing connection the packet is dropped.
    const QByteArray packet = Writer().u16(type).u16(0).u32(quint32(8 + body.size())).bytes() + body;
    if (!ch.out || !ch.out->socket)
        return;
    if (!ch.websocket) {
        sendRaw(*ch.out, packet);
        return;
    }
    // A server's frames are never masked.
    QByteArray frame(1, char(0x82));
    if (packet.size() < 126) {
        frame += char(packet.size());
    } else if (packet.size() < 0x10000) {
        frame += char(126);
        frame += char(packet.size() >> 8);
        frame += char(packet.size() & 0xFF);
    } else {
        frame += char(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += char((quint64(packet.size()) >> shift) & 0xFF);
    }
    sendRaw(*ch.out, frame + packet);
}

void RdGatewayTestServer::sendRaw(Connection& c, const QByteArray& bytes)
{
    if (c.socket)
        c.socket->write(bytes);
}

void RdGatewayTestServer::drop(Connection* c)
{
    // The client went away: so does its channel's way to the target.
    if (Channel* ch = c->channel) {
        if (ch->target)
            ch->target->disconnectFromHost();
        if (ch->out == c)
            ch->out = nullptr;
        if (ch->in == c)
            ch->in = nullptr;
    }
    c->socket->deleteLater();
    c->socket = nullptr;
    c->channel = nullptr;
}
