#pragma once

#include "core/PingBackend.h"

#include <QHash>
#include <QList>
#include <QProcess>
#include <QStringList>

// Echo requests through one fping process for the whole sweep, for users who may open neither an
// ICMP datagram nor a raw socket (Debian gives fping the capability it needs). The addresses go to
// its standard input once the sweep has them all, so none can ever be read as an option; fping
// paces and times the requests itself.
class FpingBackend : public PingBackend
{
    Q_OBJECT

public:
    FpingBackend(const QString& program, int timeoutMs, int payloadSize, int intervalMs,
                 QObject* parent = nullptr);
    ~FpingBackend() override;

    // The program path when it can be run, else an empty text.
    static QString Locate(const QString& program);

    void send(int request, const QHostAddress& address) override;
    void finish() override;
    bool timesRequests() const override { return true; }
    QString name() const override { return QStringLiteral("fping"); }

private:
    void readOutput();
    void ended(int exitCode, QProcess::ExitStatus status);
    void failRemaining(const QString& reason);

    QString m_program;
    QStringList m_arguments;
    QProcess m_process;
    QStringList m_addresses;               // each once, in the order first asked for
    QHash<QString, QList<int>> m_requests; // address → the requests waiting for it
    QByteArray m_pendingLine;
};
