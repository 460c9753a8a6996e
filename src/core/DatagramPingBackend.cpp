#include "core/DatagramPingBackend.h"

#include <netinet/in.h>
#include <sys/socket.h>

DatagramPingBackend::DatagramPingBackend(QObject* parent) : IcmpSocketBackend(SOCK_DGRAM, parent) {}

quint16 DatagramPingBackend::identifierOf(int fd, int family)
{
    // Binding to port 0 makes the kernel choose the identifier now, so replies can be checked
    // against it from the first request on.
    sockaddr_storage local{};
    local.ss_family = sa_family_t(family);
    socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&local), length);
    length = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    const in_port_t port = family == AF_INET ? reinterpret_cast<const sockaddr_in*>(&local)->sin_port
                                             : reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port;
    return ntohs(port);
}
