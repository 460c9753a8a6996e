/*
 * Pings a list of servers once each. start picks a backend, resolves names asynchronously and
 * queues addresses. sendDue hands queued requests to the backend one per intervalMs, unless the
 * backend paces itself. Each request closes once through answer or fail, which count m_open down;
 * at zero, checkDone stops and emits finished. A single deadline timer walks m_inFlight in send
 * order for backends that do not time requests. stop defers the backend's deletion, while cancel
 * deletes it at once and emits nothing.
 */
#include "core/PingSweep.h"

#include "core/DatagramPingBackend.h"
#include "core/FpingBackend.h"
#include "core/PingTarget.h"
#include "core/RawPingBackend.h"

#include <QHostInfo>
#include <QTimer>

namespace {

// How far the pacer catches up after the thread was busy: a short burst, never a flood.
constexpr int MaxCatchUp = 16;

// The address to ping of those a name resolves to: IPv4 first, as fping and ping do.
QHostAddress preferred(const QList<QHostAddress>& addresses)
{
    // When a name has no IPv4 address the first of the others is used; an empty list gives a null
    // address, which resolved turns into a failure.
    for (const QHostAddress& address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address;
    return addresses.isEmpty() ? QHostAddress() : addresses.first();
}

} // namespace

PingSweep::PingSweep(QObject* parent) : QObject(parent)
{
    m_pacer = new QTimer(this);
    m_pacer->setTimerType(Qt::PreciseTimer);
    connect(m_pacer, &QTimer::timeout, this, &PingSweep::sendDue);
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    m_deadline->setTimerType(Qt::PreciseTimer);
    connect(m_deadline, &QTimer::timeout, this, &PingSweep::expire);
}

PingSweep::~PingSweep()
{
    cancel();
}

std::unique_ptr<PingBackend> PingSweep::makeBackend(QString* error)
{
    // Automatic tries datagram, then raw, then fping, collecting a reason for each that cannot be
    // used; a named backend tries only itself.
    const Backend wanted = options.backend;
    QStringList reasons;
    if (wanted == Backend::Automatic || wanted == Backend::Datagram) {
        auto backend = std::make_unique<DatagramPingBackend>();
        backend->setPayloadSize(options.payloadSize);
        QString reason;
        if (backend->open(&reason))
            return backend;
        reasons << QStringLiteral(
                       "the ICMP datagram socket is not allowed (%1; see net.ipv4.ping_group_range)")
                       .arg(reason);
    }
    if (wanted == Backend::Automatic || wanted == Backend::Raw) {
        auto backend = std::make_unique<RawPingBackend>();
        backend->setPayloadSize(options.payloadSize);
        QString reason;
        if (backend->open(&reason))
            return backend;
        reasons << QStringLiteral("a raw ICMP socket needs root or CAP_NET_RAW (%1)").arg(reason);
    }
    if (wanted == Backend::Automatic || wanted == Backend::Fping) {
        const QString program = FpingBackend::Locate(options.fpingProgram);
        if (!program.isEmpty())
            return std::make_unique<FpingBackend>(program, options.timeoutMs, options.payloadSize,
                                                  options.intervalMs);
        reasons << QStringLiteral("%1 is not installed").arg(options.fpingProgram);
    }
    *error = QStringLiteral("No echo requests can be sent: %1.").arg(reasons.join(QStringLiteral("; ")));
    return nullptr;
}

bool PingSweep::start(const QList<Server>& servers, QString* error)
{
    // A sweep still running is dropped without finished.
    cancel();
    QString reason;
    m_backend = makeBackend(&reason);
    if (!m_backend) {
        if (error)
            *error = reason;
        return false;
    }
    m_backendName = m_backend->name();
    connect(m_backend.get(), &PingBackend::answered, this, &PingSweep::answer);
    connect(m_backend.get(), &PingBackend::failed, this, &PingSweep::fail);

    m_requests.clear();
    m_toSend.clear();
    m_inFlight.clear();
    // Lookups are tied to a fresh object, so a later stop, cancel or start that resets it drops
    // their callbacks.
    m_lookups = std::make_unique<QObject>();
    m_clock.start();
    m_nextSend = 0;
    m_lookupsPending = 0;
    // Every server starts open. answer and fail each close a request only while it is open, so
    // each server lowers the count once.
    m_open = int(servers.size());
    m_running = true;
    m_finishing = false;
    // While set, sendDue and checkDone do nothing, so sending starts only after every server is
    // queued, waiting on a lookup, or failed. If all were refused, the sendDue below ends the
    // sweep.
    m_starting = true;
    for (const Server& server : servers)
        m_requests.append({server.key, {}});
    for (int i = 0; i < servers.size(); ++i) {
        const PingTarget target = PingTarget::FromAddress(servers[i].address);
        if (!target.refusal.isEmpty()) {
            fail(i, target.refusal);
        } else if (!target.literal.isNull()) {
            queue(i, target.literal);
        } else {
            ++m_lookupsPending;
            QHostInfo::lookupHost(target.host, m_lookups.get(), [this, i](const QHostInfo& info) {
                --m_lookupsPending;
                resolved(i, info.addresses(),
                         info.error() == QHostInfo::NoError ? QString() : info.errorString());
            });
        }
    }
    m_starting = false;
    sendDue();
    return true;
}

void PingSweep::resolved(int request, const QList<QHostAddress>& addresses, const QString& error)
{
    const QHostAddress address = preferred(addresses);
    if (address.isNull()) {
        fail(request, QStringLiteral("The name could not be resolved: %1")
                          .arg(error.isEmpty() ? QStringLiteral("no address") : error));
    } else if (const QString unusable = PingTarget::UnusableReason(address); !unusable.isEmpty()) {
        fail(request, unusable);
    } else {
        queue(request, address);
    }
    // A newly queued address goes out as soon as pacing allows, and the last lookup to return lets
    // finish() be called.
    sendDue();
}

void PingSweep::queue(int request, const QHostAddress& address)
{
    m_requests[request].address = address;
    m_toSend.push_back(request);
}

void PingSweep::sendDue()
{
    if (!m_running || m_starting)
        return;
    const qint64 now = m_clock.elapsed();
    // This bounds the catch-up. With intervalMs 10 after a 1000 ms stall, m_nextSend rises to
    // now-160, so up to 17 requests go in this call instead of 100.
    m_nextSend = qMax(m_nextSend, now - qint64(MaxCatchUp) * options.intervalMs);
    // A backend that times its requests also paces them: it gets them all at once.
    const bool paced = !m_backend->timesRequests();
    // m_running is checked on each turn because something called inside the loop can end the
    // sweep.
    while (!m_toSend.empty() && (m_nextSend <= now || !paced) && m_running) {
        const int request = m_toSend.front();
        m_toSend.pop_front();
        m_nextSend += options.intervalMs;
        Request& r = m_requests[request];
        r.deadline = now + options.timeoutMs;
        emit serverChanged(r.key, State::UnderWay, r.address.toString());
        if (!m_backend->timesRequests())
            m_inFlight.push_back(request);
        m_backend->send(request, r.address);
    }
    if (!m_running)
        return;
    if (m_toSend.empty()) {
        m_pacer->stop();
        // finish() is called once, when nothing is queued and no lookup can queue more.
        if (m_lookupsPending == 0 && !m_finishing) {
            m_finishing = true;
            m_backend->finish();
        }
    } else if (!m_pacer->isActive()) {
        m_pacer->start(options.intervalMs);
    }
    armDeadline();
    checkDone();
}

void PingSweep::armDeadline()
{
    // Requests that were already answered or failed are dropped from the front, so the timer aims
    // at the earliest one still open.
    while (!m_inFlight.empty() && !m_requests[m_inFlight.front()].open)
        m_inFlight.pop_front();
    if (!m_running || m_inFlight.empty()) {
        m_deadline->stop();
        return;
    }
    const qint64 wait = m_requests[m_inFlight.front()].deadline - m_clock.elapsed();
    // A deadline already passed gives a wait of 0, so the timer fires at once.
    m_deadline->start(int(qMax<qint64>(0, wait)));
}

void PingSweep::expire()
{
    const qint64 now = m_clock.elapsed();
    while (m_running && !m_inFlight.empty()) {
        const int request = m_inFlight.front();
        // The walk stops at the first open request not yet due; deadlines ascend, so none behind
        // it is due either.
        if (m_requests[request].open && m_requests[request].deadline > now)
            break;
        m_inFlight.pop_front();
        if (m_requests[request].open)
            fail(request, QStringLiteral("No answer within %1 ms.").arg(options.timeoutMs));
    }
    armDeadline();
}

void PingSweep::answer(int request)
{
    // Late, repeated or out-of-range reports are ignored, for example a reply that arrives after
    // the request already timed out.
    if (!m_running || request < 0 || request >= m_requests.size() || !m_requests[request].open)
        return;
    m_requests[request].open = false;
    --m_open;
    emit serverChanged(m_requests[request].key, State::Answered, m_requests[request].address.toString());
    checkDone();
}

void PingSweep::fail(int request, const QString& reason)
{
    if (!m_running || request < 0 || request >= m_requests.size() || !m_requests[request].open)
        return;
    m_requests[request].open = false;
    --m_open;
    emit serverChanged(m_requests[request].key, State::NotAnswered, reason);
    checkDone();
}

void PingSweep::checkDone()
{
    // m_open reaches zero only once every server has been answered or failed, including refusals
    // and failed lookups.
    if (!m_running || m_starting || m_open > 0)
        return;
    stop();
    emit finished();
}

void PingSweep::stop()
{
    m_running = false;
    m_pacer->stop();
    m_deadline->stop();
    m_lookups.reset();
    if (m_backend) {
        // The backend may be the one signalling now: it goes when the event loop is back.
        m_backend->disconnect(this);
        m_backend.release()->deleteLater();
    }
}

void PingSweep::cancel()
{
    if (!m_running)
        return;
    m_running = false;
    m_pacer->stop();
    m_deadline->stop();
    m_lookups.reset();
    // The queues are left as they are until the next start clears them, and finished is not
    // emitted.
    m_backend.reset(); // closes the sockets, ends fping
}
