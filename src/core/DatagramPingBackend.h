#pragma once

#include "core/IcmpSocketBackend.h"

// Echo requests through the unprivileged ICMP datagram socket, which the system allows to the
// groups in net.ipv4.ping_group_range. The kernel gives the socket its identifier and hands it only
// replies that carry it.
class DatagramPingBackend : public IcmpSocketBackend
{
    Q_OBJECT

public:
    explicit DatagramPingBackend(QObject* parent = nullptr);
    QString name() const override { return QStringLiteral("ICMP datagram socket"); }

protected:
    quint16 identifierOf(int fd, int family) override;
    int icmpOffset(const QByteArray& packet, int family) const override { return 0; }
};
