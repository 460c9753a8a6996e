#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

// One way of sending ICMP echo requests for a sweep. The sweep hands it requests one by one, paced,
// and learns of answers through its signals. Lives and signals on the thread that made it (the GUI
// thread); nothing in it blocks.
class PingBackend : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Sends the echo request number request (0, 1, ...) to address.
    virtual void send(int request, const QHostAddress& address) = 0;
    // No request follows; a backend that times requests itself ends them from now on.
    virtual void finish() {}
    // Whether the backend ends every request itself (answered or not); otherwise the sweep gives
    // each request its deadline.
    virtual bool timesRequests() const { return false; }
    virtual QString name() const = 0;

signals:
    // An echo reply from the request's target, with the request's identifier and sequence number.
    void answered(int request);
    // The request failed or timed out; reason is a sentence for the user.
    void failed(int request, const QString& reason);
};
