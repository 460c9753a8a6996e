#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <memory>

class PingBackend;
class QTimer;

// One keep-alive sweep: an ICMP echo request to each server, names resolved asynchronously,
// requests sent paced (one a millisecond by default) and answers read as they come, so nothing
// blocks the thread it runs on. Every server is known by a key of the caller's (the file path of its
// element), never by its position. GUI thread only; signals are emitted on it.
class PingSweep : public QObject
{
    Q_OBJECT

public:
    enum class Backend
    {
        Automatic, // datagram socket, else raw socket, else fping
        Datagram,
        Raw,
        Fping
    };
    enum class State
    {
        UnderWay,
        Answered,
        NotAnswered
    };
    struct Server
    {
        QString key;
        QString address; // the connection file's full address, a port suffix allowed
    };
    struct Options
    {
        Backend backend = Backend::Automatic;
        int timeoutMs = 5000;
        int payloadSize = 1024;
        int intervalMs = 1;
        QString fpingProgram = QStringLiteral("fping");
    };

    explicit PingSweep(QObject* parent = nullptr);
    ~PingSweep() override;

    Options options;

    // Starts a sweep over servers; false with the reason when no backend can send echo requests.
    // Servers that cannot be pinged are reported not answered at once.
    bool start(const QList<Server>& servers, QString* error);
    // Stops at once: nothing more is sent or reported, and finished is not emitted.
    void cancel();
    bool isRunning() const { return m_running; }
    // The backend of the last start, for the user and for the tests.
    QString backendName() const { return m_backendName; }

signals:
    // detail: the address pinged while under way or answered; the reason when not answered.
    void serverChanged(const QString& key, PingSweep::State state, const QString& detail);
    void finished();

private:
    struct Request
    {
        QString key;
        QHostAddress address;
        bool open = true;
        qint64 deadline = 0;
    };

    std::unique_ptr<PingBackend> makeBackend(QString* error);
    void resolved(int request, const QList<QHostAddress>& addresses, const QString& error);
    void queue(int request, const QHostAddress& address);
    void sendDue();
    void expire();
    void armDeadline();
    void answer(int request);
    void fail(int request, const QString& reason);
    void checkDone();
    void stop();

    QList<Request> m_requests;
    std::deque<int> m_toSend;
    std::deque<int> m_inFlight; // in send order, so deadlines come in order
    std::unique_ptr<PingBackend> m_backend;
    std::unique_ptr<QObject> m_lookups; // receiver of the name lookups; dropping it drops them
    QTimer* m_pacer = nullptr;
    QTimer* m_deadline = nullptr;
    QElapsedTimer m_clock;
    qint64 m_nextSend = 0;
    int m_lookupsPending = 0;
    int m_open = 0;
    bool m_running = false;
    bool m_finishing = false;
    bool m_starting = false;
    QString m_backendName;
};
