/*
 * Starts a private X display with the openbox window manager, for tests whose windows must be
 * placed by a real manager, then points this process's DISPLAY and Qt platform at it. start checks
 * that both programs exist, creates the display through RdpTestServer::startDisplay, then starts
 * openbox and waits until its start-up command prints. The destructor stops openbox before the
 * display.
 */
#include "WindowManagerSession.h"

#include "RdpTestServer.h"

#include <QStandardPaths>

WindowManagerSession::~WindowManagerSession()
{
    HelperProcess::stop(m_openbox);
    HelperProcess::stop(m_xvfb);
}

bool WindowManagerSession::start(QSize screen, QString* error)
{
    for (const char* program : {"Xvfb", "openbox"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            *error = QStringLiteral("%1 is missing; scripts/install-deps installs it").arg(program);
            return false;
        }
    if (!m_home.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!RdpTestServer::startDisplay(m_xvfb, screen, &m_display, error))
        return false;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    // All four variables point at the temporary folder, so openbox reads no user settings and
    // writes nothing outside it.
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        environment.insert(QString::fromLatin1(variable), m_home.path());
    m_openbox.setProcessEnvironment(environment);
    m_openbox.setStandardErrorFile(QProcess::nullDevice());
    HelperProcess::endWithParent(m_openbox);
    // Its start-up command runs once it manages the screen: a window shown before would be
    // placed by nobody.
    m_openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                                QStringLiteral("echo managing")});
    QByteArray output;
    if (!HelperProcess::waitForOutput(m_openbox, "managing", 15000, &output)) {
        *error = QStringLiteral("openbox did not start on %1: %2").arg(m_display, m_openbox.errorString());
        return false;
    }
    // These are set only after openbox has started successfully, so only a fully started session
    // redirects what this process later opens on X.
    qputenv("DISPLAY", m_display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}
