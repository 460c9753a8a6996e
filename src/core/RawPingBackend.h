#pragma once

#include "core/IcmpSocketBackend.h"

// Echo requests through a raw ICMP socket (root or CAP_NET_RAW). The socket sees every ICMP message
// of the host, so a type filter keeps only echo replies and the sweep's own identifier, sequence
// and cookie pick ours among them.
class RawPingBackend : public IcmpSocketBackend
{
    Q_OBJECT

public:
    explicit RawPingBackend(QObject* parent = nullptr);
    QString name() const override { return QStringLiteral("raw ICMP socket"); }

protected:
    quint16 identifierOf(int fd, int family) override { return m_identifier; }
    int icmpOffset(const QByteArray& packet, int family) const override;
    void prepareSocket(int fd, int family) override;

private:
    quint16 m_identifier;
};
