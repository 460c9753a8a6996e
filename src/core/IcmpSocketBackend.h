#pragma once

#include "core/PingBackend.h"

#include <QByteArray>
#include <QVector>
#include <memory>

class QSocketNotifier;

// The socket half of the datagram and raw backends: one non-blocking socket per address family,
// opened when first needed, its replies read through a socket notifier. A request is known by its
// sequence number, its identifier and a random cookie at the start of its data; only an echo reply
// from the request's own target carrying all three counts.
class IcmpSocketBackend : public PingBackend
{
    Q_OBJECT

public:
    ~IcmpSocketBackend() override;

    // Opens the IPv4 socket, so the sweep can tell whether this backend is usable here.
    bool open(QString* error);
    void send(int request, const QHostAddress& address) override;

    void setPayloadSize(int bytes) { m_payloadSize = bytes; }

protected:
    IcmpSocketBackend(int socketType, QObject* parent);

    // The identifier replies must carry on socket fd (the datagram socket's is set by the kernel).
    virtual quint16 identifierOf(int fd, int family) = 0;
    // Where the ICMP message starts in what the socket delivered (raw IPv4 adds the IP header).
    virtual int icmpOffset(const QByteArray& packet, int family) const = 0;
    // Socket options the backend sets after creating a socket (for instance type filters).
    virtual void prepareSocket(int fd, int family) {}

private:
    struct Socket
    {
        int fd = -1;
        quint16 identifier = 0;
        QSocketNotifier* notifier = nullptr;
        QString error; // why it could not be opened
    };

    Socket* socketFor(int family, QString* error);
    bool openSocket(Socket& socket, int family);
    void readReplies(Socket& socket, int family);
    void closeSocket(Socket& socket);

    int m_socketType;
    int m_payloadSize = 1024;
    Socket m_v4;
    Socket m_v6;
    bool m_v6Tried = false;
    QByteArray m_cookie;
    QVector<int> m_requestBySequence; // the latest request sent with each sequence number
    QVector<QHostAddress> m_targets;  // by request
};
