/*
 * Pings a whole sweep through one fping process. send only records each request under its address
 * text, and a single later finish starts fping and writes every address to its standard input.
 * readOutput parses complete stdout lines and emits answered for every request waiting on a
 * replying address, removing them so each is answered at most once. When the process ends, or
 * fails to start, failRemaining emits failed for whatever is left. m_requests is the state all
 * these paths share, and the calls must come as sends followed by one finish.
 */
#include "core/FpingBackend.h"

#include <QFileInfo>
#include <QStandardPaths>

FpingBackend::FpingBackend(const QString& program, int timeoutMs, int payloadSize, int intervalMs,
                           QObject* parent)
    : PingBackend(parent),
      m_program(program), m_arguments{QStringLiteral("-c1"), QStringLiteral("-t%1").arg(timeoutMs),
                                      QStringLiteral("-b%1").arg(payloadSize), QStringLiteral("-r0"),
                                      QStringLiteral("-i%1").arg(intervalMs)}
{
    m_process.setProgram(program);
    m_process.setArguments(m_arguments);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &FpingBackend::readOutput);
    connect(&m_process, &QProcess::finished, this, &FpingBackend::ended);
    // Only a failure to start ends the requests here; a process that crashes still reaches
    // finished and so ended.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failRemaining(
                QStringLiteral("%1 could not be started: %2").arg(m_program, m_process.errorString()));
    });
}

FpingBackend::~FpingBackend()
{
    // A cancelled sweep ends its fping at once.
    disconnect(&m_process, nullptr, this, nullptr);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

QString FpingBackend::Locate(const QString& program)
{
    // A name containing '/' is taken as a path and is not searched for.
    if (program.contains('/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) // fping lives in sbin on some systems, outside an ordinary user's PATH
        found =
            QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

void FpingBackend::send(int request, const QHostAddress& address)
{
    const QString text = address.toString();
    // An address asked for twice is written to fping only once, and both request ids wait on it.
    if (!m_requests.contains(text))
        m_addresses.append(text);
    m_requests[text].append(request);
}

void FpingBackend::finish()
{
    // With nothing sent, no process starts and no signal ever comes.
    if (m_addresses.isEmpty())
        return;
    m_process.start(QIODevice::ReadWrite);
    if (!m_process.waitForStarted(5000))
        return; // errorOccurred has ended the requests
    m_process.write(m_addresses.join('\n').toUtf8() + '\n');
    // Closing standard input tells fping that the address list is complete.
    m_process.closeWriteChannel();
}

void FpingBackend::readOutput()
{
    // Output can arrive in pieces; a partial line waits in m_pendingLine until its newline
    // arrives.
    m_pendingLine += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_pendingLine.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pendingLine.left(end));
        m_pendingLine.remove(0, end + 1);
        // "127.0.0.1 : [0], 1032 bytes, 0.05 ms (0.05 avg, 0% loss)"; a reply from another address
        // ends in "[<- other]" and does not count, nor does "timed out".
        const qsizetype colon = line.indexOf(QLatin1String(" : "));
        if (colon < 0 || !line.contains(QLatin1String(" bytes, ")) || line.contains(QLatin1String("[<-")))
            continue;
        // take removes the entry, so a second reply line for the same address emits nothing and
        // failRemaining no longer fails it.
        const QList<int> requests = m_requests.take(line.left(colon).trimmed());
        for (const int request : requests)
            emit answered(request);
    }
}

void FpingBackend::ended(int exitCode, QProcess::ExitStatus status)
{
    // Lines still buffered are read first, so late replies count as answers before the rest fail.
    readOutput();
    // 0: all answered, 1: some did not, 2: a name was not found; anything else is fping's own error.
    QString reason = QStringLiteral("No answer.");
    // For example, a normal exit with code 1 fails the rest with "No answer.", while code 3 gives
    // "<program> failed: <first stderr line>".
    if (status != QProcess::NormalExit || exitCode > 2) {
        const QString detail = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
        reason = QStringLiteral("%1 failed: %2").arg(m_program, detail.section('\n', 0, 0));
    }
    failRemaining(reason);
}

void FpingBackend::failRemaining(const QString& reason)
{
    // The map is emptied before any signal, so a slot reacting to failed finds no requests left;
    // the order follows hash iteration.
    const auto requests = std::exchange(m_requests, {});
    m_addresses.clear();
    for (auto it = requests.cbegin(); it != requests.cend(); ++it)
        for (const int request : it.value())
            emit failed(request, reason);
}
