#pragma once

// The tray icon: its menu with one entry per session, its picture cycling while sessions are
// connected, the window hidden to it when minimised, and balloons.
//
//   design name                          member
//   CoolTrayIcon                         m_icon
//   PopupMenuTray                        m_menu
//   Show1                                m_show
//
// Where the desktop has no tray the icon never shows, and the window is never hidden to it.

#include "core/LogType.h"

#include <QHash>
#include <QObject>
#include <QSystemTrayIcon>

class QAction;
class QMainWindow;
class QMenu;
class QTimer;
class TQVRDElement;

class TrayController : public QObject
{
    Q_OBJECT

public:
    // window is the window the icon shows and hides; closeAction ends the program.
    TrayController(QMainWindow* window, QAction* closeAction);

    // The entry of a session: shows its tab. One per element; a second call replaces the first.
    void addSession(const TQVRDElement* element);
    void removeSession(const TQVRDElement* element);
    void removeAllSessions();
    QAction* sessionEntry(const TQVRDElement* element) const { return m_entries.value(element); }

    void setCycling(bool on);
    // The tool tip names the program and counts the connected sessions; none: the still picture.
    void showConnectedCount(const QString& product, int connected);
    // A balloon, where the desktop has a tray.
    void showBalloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon);
    // A balloon for a log entry, for the kinds of entry that have one.
    void showLogBalloon(const QString& server, const QString& message, LogType type);

public slots:
    // The window back from the tray or the task bar, in the state it had before.
    void showWindow();
    // Minimised: only the tray icon stays, where there is a tray.
    void minimizeToTray();
    void setPicture(const QString& fileName, int picture);

signals:
    // A session's entry: its file path.
    void sessionChosen(const QString& fileName);

private:
    QMainWindow* m_window;
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_show = nullptr;
    QTimer* m_cycle = nullptr;
    int m_frame = 0;
    QHash<const TQVRDElement*, QAction*> m_entries; // entries are children of the window
};
