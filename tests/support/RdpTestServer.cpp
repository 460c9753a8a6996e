/*
 * Runs a real RDP server for tests: an Xvfb display, this same test program started again as an X
 * client that shows a picture or window, and freerdp-shadow-cli on a loopback port, all keeping
 * their files in one temporary folder. The picture overload saves the image there and passes its
 * path to the child through an environment variable; the child's runPictureClient finds it, shows
 * it and prints "shown", which the parent waits for. requireLogon or useRdpSecurity must come
 * before start, because startShadow reads them to pick the server's arguments. killServer and
 * restartServer reuse the same port and folder, and the HelperProcess functions tie each child to
 * this process, stop it, and read its output up to a marker.
 */
#include "RdpTestServer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>

namespace {

// Carries the picture's path from the test to its relaunched copy; runPictureClient acts as the
// client only when this variable is set.
constexpr char PictureVariable[] = "DIZO_RDP_TEST_PICTURE";

// Tries to connect on loopback, allowing up to 200 ms per try with a 100 ms pause after each
// failure, until a connection succeeds or the deadline passes; when refusals come at once, 15000
// ms gives roughly 150 tries.
bool waitForPort(quint16 port, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        // A new socket each round, so a failed attempt leaves nothing behind for the next one.
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace

QString RdpTestServer::missingPrograms()
{
    // Searches PATH for each helper and joins the names that are not found, e.g. "Xvfb,
    // winpr-hash" when two of them are absent; an empty string means all three were found.
    QStringList missing;
    for (const char* program : {"Xvfb", "freerdp-shadow-cli", "winpr-hash"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            missing << QString::fromLatin1(program);
    return missing.join(QStringLiteral(", "));
}

quint16 RdpTestServer::closedPort()
{
    // Listening on port 0 lets the system choose a free port, whose number is read back before the
    // socket closes, so nothing listens there afterwards.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

RdpTestServer::~RdpTestServer()
{
    // The server and the client go first because both are connected to the display, which is
    // stopped last.
    HelperProcess::stop(m_shadow);
    HelperProcess::stop(m_picture);
    HelperProcess::stop(m_xvfb);
}

int RdpTestServer::runPictureClient(int argc, char** argv)
{
    const QString path = qEnvironmentVariable(PictureVariable);
    // Without the variable this process is the test itself, so it returns before creating any
    // application object.
    if (path.isEmpty())
        return -1;
    QApplication app(argc, argv);
    QLabel window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setPixmap(QPixmap(path));
    // Placing the frameless window at the origin at the pixmap's exact size makes the picture
    // cover the screen's top-left area pixel for pixel.
    window.setGeometry(QRect(QPoint(0, 0), window.pixmap().size()));
    window.show();
    // Tell the test once the picture is on the screen.
    QTimer::singleShot(500, &window, [] {
        std::fputs("shown\n", stdout);
        // Here stdout is a pipe to the parent, so without the flush the line would stay buffered
        // and the parent's wait for "shown" would run out.
        std::fflush(stdout);
    });
    return app.exec();
}

bool RdpTestServer::startDisplay(QProcess& xvfb, const QSize& size, QString* display, QString* error)
{
    // Xvfb picks a free display itself and writes its number to the descriptor we name. Its
    // chatter is dropped: an unread pipe would fill up and stall the X server.
    HelperProcess::endWithParent(xvfb);
    xvfb.setStandardErrorFile(QProcess::nullDevice());
    // The screen is given as width x height x depth, e.g. 1024x768x24; -noreset keeps the server
    // from resetting when its last client disconnects.
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QByteArray number;
    // Waits up to 10 s for the first full line; e.g. "99\n" becomes the display ":99".
    if (!HelperProcess::waitForOutput(xvfb, "\n", 10000, &number)) {
        *error = QStringLiteral("Xvfb did not start: ") + xvfb.errorString();
        return false;
    }
    *display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    return true;
}

bool RdpTestServer::start(const QImage& picture, QString* error)
{
    if (!m_home.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // Setting this path is what later puts the picture variable into the client's environment.
    m_picturePath = m_home.filePath(QStringLiteral("picture.png"));
    if (!picture.save(m_picturePath)) {
        *error = QStringLiteral("cannot write ") + m_picturePath;
        return false;
    }
    return start(picture.size(), {}, error);
}

bool RdpTestServer::start(const QSize& desktop, const QStringList& clientArguments, QString* error)
{
    if (!m_home.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // The child modifier applies when a process is started, so it has to be set before the start
    // calls below.
    HelperProcess::endWithParent(m_picture);
    HelperProcess::endWithParent(m_shadow);
    if (!startDisplay(m_xvfb, desktop, &m_display, error))
        return false;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    // Forces the X platform, so the relaunched program draws on the new display whatever platform
    // the test itself uses.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!m_picturePath.isEmpty())
        environment.insert(QString::fromLatin1(PictureVariable), m_picturePath);
    m_picture.setProcessEnvironment(environment);
    // The client's errors go to a file, which becomes part of the error message if the client
    // never prints "shown".
    m_picture.setStandardErrorFile(m_home.filePath(QStringLiteral("picture.log")));
    m_picture.start(QCoreApplication::applicationFilePath(), clientArguments);
    QByteArray ready;
    if (!HelperProcess::waitForOutput(m_picture, "shown", 20000, &ready)) {
        QFile log(m_home.filePath(QStringLiteral("picture.log")));
        log.open(QIODevice::ReadOnly);
        *error = QStringLiteral("the desktop window did not appear: ") + m_picture.errorString() + ' ' +
                 QString::fromLocal8Bit(log.readAll());
        return false;
    }
    // The port is chosen only once the desktop is shown; startShadow then reuses it on every
    // restart.
    m_port = closedPort();
    return startShadow(error);
}

bool RdpTestServer::requireLogon(const QString& user, const QString& domain, const QString& password,
                                 QString* error)
{
    // One line of the SAM file format, made by FreeRDP's own tool.
    QProcess hash;
    // Produces one SAM line for the logon; a timeout after 10 s or a nonzero exit code counts as
    // failure.
    hash.start(QStringLiteral("winpr-hash"),
               {QStringLiteral("-u"), user, QStringLiteral("-p"), password, QStringLiteral("-d"), domain,
                QStringLiteral("-f"), QStringLiteral("sam")});
    if (!hash.waitForFinished(10000) || hash.exitCode() != 0) {
        *error = QStringLiteral("winpr-hash failed: ") + hash.errorString();
        return false;
    }
    // Once this path is set, startShadow chooses NLA with this file, whatever useRdpSecurity asked
    // for.
    m_samFile = m_home.filePath(QStringLiteral("sam"));
    QFile sam(m_samFile);
    // A write of zero bytes also fails, so empty output from the tool is rejected.
    if (!sam.open(QIODevice::WriteOnly) || sam.write(hash.readAllStandardOutput()) <= 0) {
        *error = QStringLiteral("cannot write ") + m_samFile;
        return false;
    }
    return true;
}

bool RdpTestServer::startShadow(QString* error)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    // Its key and certificate live in our folder, so every start serves the same certificate.
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    m_shadow.setProcessEnvironment(environment);
    // Both streams append to the same log, so a restart adds to what the first run wrote instead
    // of replacing it, and log() shows both runs.
    m_shadow.setStandardOutputFile(m_home.filePath(QStringLiteral("shadow.log")), QIODevice::Append);
    m_shadow.setStandardErrorFile(m_home.filePath(QStringLiteral("shadow.log")), QIODevice::Append);
    QStringList arguments = {QStringLiteral("/bind-address:127.0.0.1"),
                             QStringLiteral("/port:%1").arg(m_port), QStringLiteral("-auth")};
    // The SAM file takes precedence over m_rdpSecurity; with neither set, no /sec argument is
    // passed.
    if (!m_samFile.isEmpty())
        arguments << QStringLiteral("/sec:nla") << QStringLiteral("/sam-file:") + m_samFile;
    else if (m_rdpSecurity)
        arguments << QStringLiteral("/sec:rdp");
    m_shadow.start(QStringLiteral("freerdp-shadow-cli"), arguments);
    // waitForStarted only shows that the program launched; the port check waits until it actually
    // accepts connections.
    if (!m_shadow.waitForStarted(5000) || !waitForPort(m_port, 15000)) {
        *error = QStringLiteral("freerdp-shadow-cli does not accept connections on port %1").arg(m_port);
        return false;
    }
    return true;
}

QString RdpTestServer::log() const
{
    // When the server never started, the log file does not exist and the result is empty.
    QFile file(m_home.filePath(QStringLiteral("shadow.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

void RdpTestServer::killServer()
{
    // A kill gives the server no chance to close its connections; the wait lets the process be
    // gone before restartServer binds the same port.
    m_shadow.kill();
    m_shadow.waitForFinished(3000);
}

bool RdpTestServer::restartServer(QString* error)
{
    // Uses the same m_port and folder, and the same SAM or security choice, so clients see the
    // same port and certificate.
    return startShadow(error);
}

namespace HelperProcess {

bool waitForOutput(QProcess& process, const QByteArray& marker, int milliseconds, QByteArray* output)
{
    // Output builds up across rounds, so a marker split across two reads still matches; a buffer
    // that already holds the marker returns true without reading.
    const QDeadlineTimer deadline(milliseconds);
    while (!output->contains(marker) && !deadline.hasExpired()) {
        // A failed wait may be just a timeout; the loop stops early only when the process has also
        // ended.
        if (!process.waitForReadyRead(200) && process.state() == QProcess::NotRunning)
            break;
        *output += process.readAllStandardOutput();
    }
    return output->contains(marker);
}

void endWithParent(QProcess& process)
{
    // The modifier runs in the child before the program starts, so the kernel sends it SIGKILL
    // when its parent dies, even by a crash or a signal.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void stop(QProcess& process)
{
    // A process that was never started, or has already ended, is left as it is.
    if (process.state() == QProcess::NotRunning)
        return;
    // SIGTERM first; if the process is still running after 3 s it gets SIGKILL and another 3 s, so
    // this takes at most about 6 s.
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace HelperProcess

QPoint RdpTestServer::pointer() const
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    xdotool.setProcessEnvironment(environment);
    // With --shell xdotool prints lines such as "X=12" and "Y=34", which the loop below turns into
    // (12, 34); a coordinate whose line is missing stays -1.
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    if (!xdotool.waitForFinished(5000))
        return {-1, -1};
    QPoint position(-1, -1);
    for (const QByteArray& line : xdotool.readAllStandardOutput().split('\n')) {
        if (line.startsWith("X="))
            position.setX(line.mid(2).toInt());
        else if (line.startsWith("Y="))
            position.setY(line.mid(2).toInt());
    }
    return position;
}
