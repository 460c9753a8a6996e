#include "app/TrayController.h"

#include "app/UiBuilders.h"
#include "core/Pictures.h"
#include "model/TQVRDElement.h"

#include <QMainWindow>
#include <QTimer>

#include <utility>

using namespace UiBuilders;

TrayController::TrayController(QMainWindow* window, QAction* closeAction) : QObject(window), m_window(window)
{
    m_menu = makeMenu(window, "PopupMenuTray");
    m_show = makeAction(window, "Show1", "Show", 46);
    m_menu->addAction(m_show);
    m_menu->addAction(closeAction);
    m_menu->addSeparator(); // session entries follow
    m_icon = named(new QSystemTrayIcon(ImageLists::trayIcon(0), window), "CoolTrayIcon");
    m_icon->setContextMenu(m_menu);
    m_cycle = new QTimer(this);
    m_cycle->setInterval(500);

    connect(m_cycle, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % ImageLists::trayIconCount();
        m_icon->setIcon(ImageLists::trayIcon(m_frame));
    });
    connect(m_show, &QAction::triggered, this, &TrayController::showWindow);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            showWindow();
    });
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->show();
}

void TrayController::addSession(const TQVRDElement* element)
{
    auto* entry = new QAction(ImageLists::icon16(Picture::Disconnected), element->Name, m_window);
    // The entry names its server by file: two servers may carry one name.
    connect(entry, &QAction::triggered, this, [this, file = element->FileName] { emit sessionChosen(file); });
    delete m_entries.value(element);
    m_entries.insert(element, entry);
    m_menu->addAction(entry);
}

void TrayController::removeSession(const TQVRDElement* element)
{
    if (QAction* entry = m_entries.take(element)) {
        m_menu->removeAction(entry);
        delete entry;
    }
}

void TrayController::removeAllSessions()
{
    qDeleteAll(m_entries);
    m_entries.clear();
}

void TrayController::setCycling(bool on)
{
    if (on && !m_cycle->isActive())
        m_cycle->start();
    else if (!on)
        m_cycle->stop();
}

void TrayController::showConnectedCount(const QString& product, int connected)
{
    if (connected == 0) {
        m_icon->setIcon(ImageLists::trayIcon(0));
        m_icon->setToolTip(product);
        return;
    }
    m_icon->setToolTip(QStringLiteral("%1 (%2 active connection%3)")
                           .arg(product)
                           .arg(connected)
                           .arg(connected == 1 ? "" : "s"));
}

void TrayController::showBalloon(const QString& title, const QString& text, QSystemTrayIcon::MessageIcon icon)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_icon->showMessage(title, text, icon, 10000);
}

void TrayController::showLogBalloon(const QString& server, const QString& message, LogType type)
{
    // By LogType: whether its entries show as balloons, and with which icon.
    static const std::pair<bool, QSystemTrayIcon::MessageIcon> balloons[] = {
        {true, QSystemTrayIcon::Information}, {true, QSystemTrayIcon::Warning},
        {true, QSystemTrayIcon::Critical},    {true, QSystemTrayIcon::Information},
        {true, QSystemTrayIcon::Information}, {false, QSystemTrayIcon::NoIcon},
        {false, QSystemTrayIcon::NoIcon},
    };
    const auto [balloon, icon] = balloons[int(type)];
    if (balloon)
        showBalloon(server, message, icon);
}

void TrayController::showWindow()
{
    // A window minimised when it went to the tray comes back in the state it had before.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void TrayController::minimizeToTray()
{
    // Hiding the window where there is no tray would leave the user no way back to it.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon->show(); // a tray that came up after the start gets the icon now
    // Hidden once the minimise is through; a restore in between keeps the window.
    QTimer::singleShot(0, m_window, [window = m_window] {
        if (window->isMinimized())
            window->hide();
    });
}

void TrayController::setPicture(const QString& fileName, int picture)
{
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        if (it.key()->FileName == fileName)
            it.value()->setIcon(ImageLists::icon16(picture));
}
