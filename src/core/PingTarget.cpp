/*
 * Turns a connection file's address into what the keep-alive ping may send to. FromAddress strips
 * any port through ResolveEndpoint, keeps the host as an IP literal when it parses as one, and
 * asks UnusableReason whether that literal may be pinged.
 */
#include "core/PingTarget.h"

#include "core/ServerEndpoint.h"

PingTarget PingTarget::FromAddress(const QString& fullAddress)
{
    PingTarget target;
    target.host = ResolveEndpoint(fullAddress, 3389).host;
    // Text of only a port (":3389"), empty brackets or blanks leaves no host, so the server is
    // refused before any lookup.
    if (target.host.isEmpty()) {
        target.refusal = QStringLiteral("The server has no address.");
        return target;
    }
    // Short forms such as "0" or "127.1" read as the addresses the system's resolver makes of them.
    QHostAddress literal;
    // A name that is no literal keeps literal null and refusal empty and is left to a name lookup.
    if (literal.setAddress(target.host)) {
        target.literal = literal;
        target.refusal = UnusableReason(literal);
    }
    return target;
}

QString PingTarget::UnusableReason(const QHostAddress& address)
{
    if (address.isNull() || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6)
        return QStringLiteral("%1 is not a host address.").arg(address.toString());
    if (address.isBroadcast())
        return QStringLiteral("%1 is a broadcast address.").arg(address.toString());
    if (address.isMulticast())
        return QStringLiteral("%1 is a multicast address.").arg(address.toString());
    return {};
}
