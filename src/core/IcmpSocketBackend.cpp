/*
 * Sends ICMP echo requests and matches replies to them, leaving the socket type, the identifier
 * and where the ICMP message starts to subclasses. send stamps each packet with the cookie and the
 * request number, records the request under its 16-bit sequence number and its target, and sends
 * it on its family's socket. readReplies, woken by that socket's notifier, emits answered once for
 * a reply whose identifier, sequence, cookie, request number and sender all agree. open opens the
 * IPv4 socket; IPv6 opens on the first IPv6 send.
 */
#include "core/IcmpSocketBackend.h"

#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QtEndian>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int HeaderSize = 8;          // type, code, checksum, identifier, sequence
constexpr int StampSize = 12;          // the sweep's cookie and the request number
constexpr int ReceiveBuffer = 4 << 20; // room for a burst of 1,000 replies of 1 KiB
constexpr int ReadsPerWake = 512;      // then the event loop gets its turn
constexpr int SequenceCount = 65536;

quint8 echoRequestType(int family)
{
    return family == AF_INET ? 8 : 128;
}

quint8 echoReplyType(int family)
{
    return family == AF_INET ? 0 : 129;
}

// Adds the data as big-endian 16-bit words, an odd last byte padded with a zero low byte, folds
// carries back in and complements: words 0xFFFF and 0x0002 sum to 0x10001, fold to 0x0002 and give
// 0xFFFD. send runs it while the checksum field is still zero.
quint16 internetChecksum(const QByteArray& data)
{
    quint32 sum = 0;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    qsizetype i = 0;
    for (; i + 1 < data.size(); i += 2)
        sum += quint32(bytes[i]) << 8 | bytes[i + 1];
    if (i < data.size())
        sum += quint32(bytes[i]) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QHostAddress fromSockaddr(const sockaddr_storage& from)
{
    QHostAddress address;
    address.setAddress(reinterpret_cast<const sockaddr*>(&from));
    return address;
}

// A protocol mismatch is no match; IPv6 compares only the 16 address bytes.
bool sameHost(const QHostAddress& a, const QHostAddress& b)
{
    if (a.protocol() != b.protocol())
        return false;
    if (a.protocol() == QAbstractSocket::IPv4Protocol)
        return a.toIPv4Address() == b.toIPv4Address();
    const Q_IPV6ADDR x = a.toIPv6Address();
    const Q_IPV6ADDR y = b.toIPv6Address();
    return std::memcmp(x.c, y.c, sizeof x.c) == 0; // the scope a reply arrives on may be named apart
}

} // namespace

// Every one of the 65536 sequence entries starts at -1, no request waiting; the cookie is 8 random
// bytes, filled as two 32-bit words.
IcmpSocketBackend::IcmpSocketBackend(int socketType, QObject* parent)
    : PingBackend(parent), m_socketType(socketType), m_requestBySequence(SequenceCount, -1)
{
    m_cookie.resize(8);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(m_cookie.data()), 2);
}

IcmpSocketBackend::~IcmpSocketBackend()
{
    closeSocket(m_v4);
    closeSocket(m_v6);
}

bool IcmpSocketBackend::open(QString* error)
{
    if (m_v4.fd >= 0 || openSocket(m_v4, AF_INET))
        return true;
    if (error)
        *error = m_v4.error;
    return false;
}

// IPv6 gets one attempt, on its first use, and later IPv6 sends fail with the stored reason. IPv4
// is not opened here, so before open an IPv4 send fails with "not opened".
IcmpSocketBackend::Socket* IcmpSocketBackend::socketFor(int family, QString* error)
{
    if (family == AF_INET6 && !m_v6Tried) {
        m_v6Tried = true;
        openSocket(m_v6, AF_INET6);
    }
    Socket& socket = family == AF_INET ? m_v4 : m_v6;
    if (socket.fd < 0) {
        *error = socket.error.isEmpty() ? QStringLiteral("not opened") : socket.error;
        return nullptr;
    }
    return &socket;
}

bool IcmpSocketBackend::openSocket(Socket& socket, int family)
{
    const int protocol = family == AF_INET ? int(IPPROTO_ICMP) : int(IPPROTO_ICMPV6);
    // Non-blocking so that recvfrom returns at once on an empty queue; close-on-exec keeps the
    // socket out of started programs.
    socket.fd = ::socket(family, m_socketType | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    if (socket.fd < 0) {
        socket.error = systemError(errno);
        return false;
    }
    // A sweep's replies come in a burst; the default buffer holds only a few hundred of them.
    // Root may go past the system's limit; everyone else gets what the limit allows.
    const int size = ReceiveBuffer;
    if (::setsockopt(socket.fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        ::setsockopt(socket.fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    prepareSocket(socket.fd, family);
    socket.identifier = identifierOf(socket.fd, family);
    // The lambda holds a reference to m_v4 or m_v6, members that live as long as this object, the
    // notifier's parent.
    socket.notifier = new QSocketNotifier(qintptr(socket.fd), QSocketNotifier::Read, this);
    connect(socket.notifier, &QSocketNotifier::activated, this,
            [this, &socket, family] { readReplies(socket, family); });
    return true;
}

void IcmpSocketBackend::closeSocket(Socket& socket)
{
    delete socket.notifier;
    socket.notifier = nullptr;
    if (socket.fd >= 0)
        ::close(socket.fd);
    socket.fd = -1;
}

void IcmpSocketBackend::send(int request, const QHostAddress& address)
{
    const int family = address.protocol() == QAbstractSocket::IPv4Protocol ? AF_INET : AF_INET6;
    QString error;
    Socket* socket = socketFor(family, &error);
    if (!socket) {
        emit failed(request, family == AF_INET6
                                 ? QStringLiteral("No ICMPv6 echo requests can be sent: %1").arg(error)
                                 : QStringLiteral("No ICMP echo requests can be sent: %1").arg(error));
        return;
    }
    // Request numbers wrap at 65536: request 70000 goes out as sequence 4464 and replaces request
    // 4464 in the table, so a late reply to 4464 fails the request-number check.
    const quint16 sequence = quint16(request % SequenceCount);
    // The data always has room for the 12-byte stamp: the default payload of 1024 gives a
    // 1032-byte packet, a payload of 0 a 20-byte one.
    QByteArray packet(HeaderSize + qMax(m_payloadSize, StampSize), '\0');
    auto* bytes = reinterpret_cast<uchar*>(packet.data());
    bytes[0] = echoRequestType(family);
    qToBigEndian(socket->identifier, bytes + 4);
    qToBigEndian(sequence, bytes + 6);
    std::memcpy(bytes + HeaderSize, m_cookie.constData(), 8);
    qToBigEndian(quint32(request), bytes + HeaderSize + 8);
    for (int i = HeaderSize + StampSize; i < packet.size(); ++i)
        bytes[i] = uchar(i);
    if (family == AF_INET)
        qToBigEndian(internetChecksum(packet), bytes + 2); // the kernel sums ICMPv6 itself

    sockaddr_storage to{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&to);
        in->sin_family = AF_INET;
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    } else {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&to);
        in6->sin6_family = AF_INET6;
        const Q_IPV6ADDR bytes6 = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes6.c, sizeof bytes6.c);
        if (!address.scopeId().isEmpty())
            in6->sin6_scope_id = ::if_nametoindex(address.scopeId().toLocal8Bit().constData());
        length = sizeof(sockaddr_in6);
    }
    // The tables are filled before sendto; the sequence entry is cleared again when sending fails,
    // so nothing waits for a reply.
    if (m_targets.size() <= request)
        m_targets.resize(request + 1);
    m_targets[request] = address;
    m_requestBySequence[sequence] = request;
    if (::sendto(socket->fd, packet.constData(), size_t(packet.size()), MSG_DONTWAIT,
                 reinterpret_cast<const sockaddr*>(&to), length) < 0) {
        m_requestBySequence[sequence] = -1;
        emit failed(request,
                    QStringLiteral("The echo request could not be sent: %1").arg(systemError(errno)));
    }
}

void IcmpSocketBackend::readReplies(Socket& socket, int family)
{
    // One static 64 KiB buffer serves every read; packet wraps it without a copy and is used up
    // before the next recvfrom overwrites it.
    static QByteArray buffer(65536, '\0');
    // At most 512 datagrams per wake-up; what is left keeps the socket readable for the next one.
    for (int reads = 0; reads < ReadsPerWake; ++reads) {
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t received = ::recvfrom(socket.fd, buffer.data(), size_t(buffer.size()), MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0)
            return; // EAGAIN: all read; anything else shows again at the next wake
        const QByteArray packet = QByteArray::fromRawData(buffer.constData(), received);
        const int offset = icmpOffset(packet, family);
        if (offset < 0 || received < offset + HeaderSize + StampSize)
            continue;
        const auto* icmp = reinterpret_cast<const uchar*>(packet.constData()) + offset;
        if (icmp[0] != echoReplyType(family) || icmp[1] != 0)
            continue; // an echo request we see on loopback, an error report, anything else
        if (qFromBigEndian<quint16>(icmp + 4) != socket.identifier)
            continue;
        const quint16 sequence = qFromBigEndian<quint16>(icmp + 6);
        const int request = m_requestBySequence[sequence];
        // The sequence must have a waiting request, the cookie must be this backend's, and the
        // stamped number must be the request the table holds.
        if (request < 0 || std::memcmp(icmp + HeaderSize, m_cookie.constData(), 8) != 0 ||
            qFromBigEndian<quint32>(icmp + HeaderSize + 8) != quint32(request))
            continue;
        if (!sameHost(fromSockaddr(from), m_targets[request]))
            continue;                       // someone else answering for the target does not count
        m_requestBySequence[sequence] = -1; // a duplicate reply is no second answer
        emit answered(request);
    }
}
