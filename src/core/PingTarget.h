#pragma once

#include <QHostAddress>
#include <QString>

// What the keep-alive ping makes of a server's address: the host without a port suffix, the
// address itself when the text is an IP literal, or the reason no echo request may be sent.
struct PingTarget
{
    QString host;         // empty when there is nothing to ping
    QHostAddress literal; // set when host is an IP literal
    QString refusal;      // not empty: mark the server not answered without sending

    static PingTarget FromAddress(const QString& fullAddress);
    // Why no echo request goes to address (unspecified, broadcast, multicast); empty when it may.
    static QString UnusableReason(const QHostAddress& address);
};
