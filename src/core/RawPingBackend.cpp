#include "core/RawPingBackend.h"

#include <QRandomGenerator>

#include <linux/icmp.h>
#include <netinet/icmp6.h>
#include <sys/socket.h>

RawPingBackend::RawPingBackend(QObject* parent)
    : IcmpSocketBackend(SOCK_RAW, parent),
      m_identifier(quint16(QRandomGenerator::global()->bounded(1, 65536)))
{}

int RawPingBackend::icmpOffset(const QByteArray& packet, int family) const
{
    if (family != AF_INET)
        return 0; // raw ICMPv6 sockets deliver the message alone
    if (packet.isEmpty())
        return -1;
    return (uchar(packet[0]) & 0x0f) * 4; // behind the IPv4 header
}

void RawPingBackend::prepareSocket(int fd, int family)
{
    // Only echo replies reach the socket: a busy host's other ICMP traffic stays in the kernel.
    if (family == AF_INET) {
        icmp_filter filter{};
        filter.data = ~(1U << ICMP_ECHOREPLY);
        ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    } else {
        icmp6_filter filter;
        ICMP6_FILTER_SETBLOCKALL(&filter);
        ICMP6_FILTER_SETPASS(ICMP6_ECHO_REPLY, &filter);
        ::setsockopt(fd, IPPROTO_ICMPV6, ICMP6_FILTER, &filter, sizeof filter);
    }
}
