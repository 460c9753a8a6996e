#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QTemporaryDir>

// The helper programs that tests and benchmarks start.
namespace HelperProcess {
// Ends the process with this one, also when this one crashes or is interrupted.
void endWithParent(QProcess& process);
// Asks the process to end, and ends it when it does not within 3 s.
void stop(QProcess& process);
// Reads what the process prints until it says marker, ends, or the time is up.
bool waitForOutput(QProcess& process, const QByteArray& marker, int milliseconds, QByteArray* output);
} // namespace HelperProcess

// A real RDP server for end-to-end tests and benchmarks: an Xvfb of its own on a free display
// showing a known picture (or whatever window the caller asks for), served by freerdp-shadow-cli on
// a free loopback port (TLS, no NLA, no password).
// Everything it starts is stopped when it goes away.
class RdpTestServer
{
public:
    // The picture is shown by the test program itself, started again as a small X client on the
    // server's display. Call this first in main(): it returns the exit code when this process is
    // that client, or -1 when it is the test.
    static int runPictureClient(int argc, char** argv);

    // Names the programs that are missing; empty when the server can run here.
    static QString missingPrograms();
    // A loopback port nothing listens on.
    static quint16 closedPort();
    // Starts an Xvfb of the given size on a free display, ended with this process; false with a
    // reason.
    static bool startDisplay(QProcess& xvfb, const QSize& size, QString* display, QString* error);

    RdpTestServer() = default;
    ~RdpTestServer();
    RdpTestServer(const RdpTestServer&) = delete;
    RdpTestServer& operator=(const RdpTestServer&) = delete;

    // Makes the server speak NLA only and take this one logon; call before start. False with a
    // reason when the logon cannot be written.
    bool requireLogon(const QString& user, const QString& domain, const QString& password, QString* error);
    // Makes the server speak the old RDP security layer only: no TLS, so no certificate and no
    // proof of its identity. Call before start.
    void useRdpSecurity() { m_rdpSecurity = true; }
    // Starts Xvfb with the picture on its root window, then the RDP server; false with a reason.
    bool start(const QImage& picture, QString* error);
    // The same with a desktop of the given size drawn by this program, started again with
    // clientArguments on the server's display; that client prints "shown" once it is on the screen.
    bool start(const QSize& desktop, const QStringList& clientArguments, QString* error);
    // Ends the RDP server process at once, as a crashed or unplugged server would.
    void killServer();
    // Starts the RDP server again on the same port after killServer(); same certificate.
    bool restartServer(QString* error);

    quint16 port() const { return m_port; }
    // What the RDP server wrote, for the message of a failing test.
    QString log() const;
    QString display() const { return m_display; }
    // Where the server's own pointer is on its display; (-1, -1) when xdotool cannot tell.
    QPoint pointer() const;

private:
    bool startShadow(QString* error);

    QTemporaryDir m_home;
    QProcess m_xvfb;
    QProcess m_picture;
    QProcess m_shadow;
    QString m_display;
    QString m_picturePath; // set for the picture client
    QString m_samFile;     // set when the server speaks NLA
    bool m_rdpSecurity = false;
    quint16 m_port = 0;
};
