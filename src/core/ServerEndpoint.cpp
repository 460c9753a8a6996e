/*
 * Splits a server text into a host and a port, and tells whether it names any host at all.
 */
#include "core/ServerEndpoint.h"

#include <algorithm>

namespace {

bool validPort(int port)
{
    return port >= 1 && port <= 65535;
}

} // namespace

TRdpEndpoint ResolveEndpoint(const QString& server, int rdpPort)
{
    const QString text = server.trimmed();
    TRdpEndpoint endpoint{text, rdpPort};
    QString portText;
    // "[::1]:3390" gives host "::1" and port 3390. Without a closing ']' the whole text stays the
    // host and the default port is kept.
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        if (close < 0)
            return endpoint;
        endpoint.host = text.mid(1, close - 1);
        if (text.mid(close + 1).startsWith(':'))
            portText = text.mid(close + 2);
    } else if (text.count(':') == 1) {
        const qsizetype colon = text.indexOf(':');
        portText = text.mid(colon + 1);
        bool ok = false;
        const int port = portText.toInt(&ok);
        if (!ok || !validPort(port))
            return endpoint; // not a port: leave the text alone
        endpoint.host = text.left(colon);
    }
    // For bracketed text, a bad or absent port keeps rdpPort. The one-colon branch has already
    // checked its port.
    bool ok = false;
    const int port = portText.toInt(&ok);
    if (ok && validPort(port))
        endpoint.port = port;
    return endpoint;
}

bool HasServerAddress(const QString& fullAddress)
{
    const QString host = ResolveEndpoint(fullAddress, 3389).host;
    // A host of only punctuation, such as "." or "-", counts as no address.
    return std::any_of(host.cbegin(), host.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

QString NoServerAddressText(const QString& serverName)
{
    return QStringLiteral("%1 has no server address.").arg(serverName);
}
