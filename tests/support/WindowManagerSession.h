#pragma once

#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

// A private X display with a window manager, for tests of what only a managed window shows: the
// frame around it, where it is placed, full screen. Starts Xvfb on a free display and openbox on it
// (with a home of its own, so that no user's configuration applies), and stops both when it goes
// away. The test creates it before its QApplication, which then runs on that display through the
// xcb platform.
class WindowManagerSession
{
public:
    WindowManagerSession() = default;
    ~WindowManagerSession();
    WindowManagerSession(const WindowManagerSession&) = delete;
    WindowManagerSession& operator=(const WindowManagerSession&) = delete;

    // Starts the display with one screen of that size and the window manager, and points this
    // process's DISPLAY and QT_QPA_PLATFORM at them; false with a reason, naming a missing program.
    bool start(QSize screen, QString* error);
    QString display() const { return m_display; }

private:
    QTemporaryDir m_home;
    QProcess m_xvfb;
    QProcess m_openbox;
    QString m_display;
};
