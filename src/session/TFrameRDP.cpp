#include "session/TFrameRDP.h"

#include "core/MonitorLayout.h"

#include "session/TRdpClientSettings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

TFrameRDP::TFrameRDP(std::unique_ptr<TRdpClientControl> control, QWidget* parent)
    : QWidget(parent), m_control(control.release())
{
    setObjectName(QStringLiteral("FrameRDP"));
    m_control->setObjectName(QStringLiteral("MsRdpClient"));

    // The control is at least as large as the remote desktop unless it scales it (see
    // TRdpClientControl::RemoteDesktopSize); the view fills the rest and scrolls to the rest.
    m_view = new QScrollArea(this);
    m_view->setObjectName(QStringLiteral("SessionView"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setBackgroundRole(QPalette::Shadow);
    m_view->setWidgetResizable(true);
    m_view->setWidget(m_control);
    m_view->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Border, Border, Border, Border);
    layout->addWidget(m_view);
    setFocusProxy(m_control);

    m_notice = new QWidget(this);
    m_notice->setObjectName(QStringLiteral("SessionNotice"));
    m_notice->setAutoFillBackground(true);
    m_notice->setBackgroundRole(QPalette::ToolTipBase);
    m_noticeText = new QLabel(m_notice);
    m_noticeText->setObjectName(QStringLiteral("SessionNoticeText"));
    m_noticeText->setForegroundRole(QPalette::ToolTipText);
    m_cancel = new QPushButton(tr("Cancel"), m_notice);
    m_cancel->setObjectName(QStringLiteral("SessionCancel"));
    auto* noticeLayout = new QHBoxLayout(m_notice);
    noticeLayout->setContentsMargins(12, 6, 6, 6);
    noticeLayout->addWidget(m_noticeText);
    noticeLayout->addWidget(m_cancel);
    m_notice->hide();
    connect(m_cancel, &QPushButton::clicked, this, &TFrameRDP::CancelRequested);

    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(FitDelay);
    connect(&m_fitTimer, &QTimer::timeout, this, &TFrameRDP::fitDesktop);

    // Connected before the session manager routes the events, so ConnectFailed() is current when
    // the window hears of the disconnect.
    connect(m_control, &TRdpClientControl::OnConnecting, this, [this] {
        m_connecting = true;
        m_connectFailed = false;
        m_reconnectAttempt = 0;
        showNotice(tr("Connecting to %1 \u2026").arg(sessionName()), true);
    });
    connect(m_control, &TRdpClientControl::OnConnected, this, [this] {
        m_connecting = false;
        hideNotice();
        // The tab may have changed size while the server was connecting.
        if (m_control->Settings().DynamicResolution)
            m_fitTimer.start();
    });
    connect(m_control, &TRdpClientControl::OnAutoReconnecting, this, [this] {
        ++m_reconnectAttempt;
        showNotice(tr("Reconnecting to %1 \u2026 attempt %2 of %3")
                       .arg(sessionName())
                       .arg(m_reconnectAttempt)
                       .arg(m_control->Settings().AutoReconnectMaxRetries),
                   false);
    });
    connect(m_control, &TRdpClientControl::Reconnected, this, [this] {
        m_reconnectAttempt = 0;
        hideNotice();
    });
    connect(m_control, &TRdpClientControl::OnDisconnected, this, [this] {
        m_connectFailed = m_connecting;
        m_connecting = false;
        m_reconnectAttempt = 0;
        m_fitTimer.stop();
        hideNotice();
        showViewInFrame(); // an ended session leaves full screen, whatever its control reported
    });
    // The control keeps the full-screen state and its hot key; the frame moves the view.
    connect(m_control, &TRdpClientControl::OnEnterFullScreenMode, this, &TFrameRDP::showViewFullScreen);
    connect(m_control, &TRdpClientControl::OnLeaveFullScreenMode, this, &TFrameRDP::showViewInFrame);
}

bool TFrameRDP::Configure(const TRDPFile& file, QString* failedSetting)
{
    const QString failed = ApplyRDPFile(file, m_control->Settings());
    if (failedSetting)
        *failedSetting = failed;
    return failed.isEmpty();
}

QString TFrameRDP::sessionName() const
{
    return m_name.isEmpty() ? m_control->Settings().Server : m_name;
}

void TFrameRDP::showNotice(const QString& text, bool cancellable)
{
    m_noticeText->setText(text);
    m_cancel->setVisible(cancellable);
    placeNotice();
    m_notice->show();
    m_notice->raise();
}

void TFrameRDP::hideNotice()
{
    m_notice->hide();
}

void TFrameRDP::showViewFullScreen()
{
    if (m_fullScreenWindow)
        return;
    // A top-level window of its own on the screen the session is on: the control itself cannot be
    // full screen, as the view that scrolls it would keep its size.
    QScreen* screen = window()->screen();
    const QRect monitors = monitorsArea();
    m_fullScreenWindow = new QWidget(this, Qt::Window);
    m_fullScreenWindow->setObjectName(QStringLiteral("SessionFullScreen"));
    m_fullScreenWindow->setWindowTitle(sessionName());
    m_fullScreenWindow->setWindowIcon(window()->windowIcon());
    m_fullScreenWindow->installEventFilter(this);
    m_scrolledInFrame = {m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value()};
    (new QVBoxLayout(m_fullScreenWindow))->setContentsMargins(0, 0, 0, 0);
    moveViewTo(m_fullScreenWindow);
    if (!monitors.isEmpty()) {
        // Over every screen the session announced: one borderless window, as a window manager's
        // full screen covers one screen only.
        m_fullScreenWindow->setWindowFlag(Qt::FramelessWindowHint);
        m_fullScreenWindow->setGeometry(monitors);
        m_fullScreenWindow->show();
    } else {
        if (screen)
            m_fullScreenWindow->setGeometry(screen->geometry());
        m_fullScreenWindow->showFullScreen();
    }
    m_fullScreenWindow->activateWindow();
    m_control->setFocus(Qt::OtherFocusReason);
}

QRect TFrameRDP::monitorsArea() const
{
    const TRdpClientSettings& s = m_control->Settings();
    if (!s.AllMonitors && !(s.UseMultimon && s.FullScreen))
        return {};
    const QList<QScreen*> screens = QGuiApplication::screens();
    QList<QRect> rects;
    for (const QScreen* screen : screens)
        rects.append(screen->geometry());
    const QList<MonitorLayout::Monitor> monitors = MonitorLayout::Layout(
        rects, int(screens.indexOf(QGuiApplication::primaryScreen())), s.SelectedMonitors);
    if (monitors.size() < 2)
        return {};
    QRect area;
    for (const MonitorLayout::Monitor& monitor : monitors)
        area |= rects.at(monitor.screen);
    return area;
}

void TFrameRDP::SetFullScreenOnAllMonitors(bool on)
{
    m_control->Settings().AllMonitors = on;
}

void TFrameRDP::showViewInFrame()
{
    if (!m_fullScreenWindow)
        return;
    moveViewTo(this);
    // The tab shows what it showed before, whatever was scrolled to in full screen.
    layout()->activate();
    m_view->horizontalScrollBar()->setValue(m_scrolledInFrame.x());
    m_view->verticalScrollBar()->setValue(m_scrolledInFrame.y());
    // Later: this may run inside the window's own close event.
    QWidget* left = std::exchange(m_fullScreenWindow, nullptr);
    left->hide();
    left->deleteLater();
    window()->activateWindow();
    m_control->setFocus(Qt::OtherFocusReason);
}

void TFrameRDP::moveViewTo(QWidget* holder)
{
    const bool notice = !m_notice->isHidden();
    static_cast<QBoxLayout*>(holder->layout())->addWidget(m_view);
    m_view->show();
    m_notice->setParent(holder);
    if (notice) {
        placeNotice();
        m_notice->show();
        m_notice->raise();
    }
}

void TFrameRDP::placeNotice()
{
    // A band at the top of the view, centred, over the picture.
    m_notice->adjustSize();
    const QRect view = m_view->geometry();
    const int width = std::min(m_notice->sizeHint().width(), view.width());
    m_notice->setGeometry(view.x() + (view.width() - width) / 2, view.y(), width,
                          m_notice->sizeHint().height());
}

void TFrameRDP::SetTagColour(const QColor& colour)
{
    if (colour == m_tagColour)
        return;
    m_tagColour = colour;
    update();
}

void TFrameRDP::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_tagColour.isValid())
        QPainter(this).fillRect(rect(), m_tagColour); // the view covers all but the border
}

void TFrameRDP::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeNotice();
}

bool TFrameRDP::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_fullScreenWindow) {
        if (event->type() == QEvent::Resize)
            placeNotice();
        if (event->type() == QEvent::Close) {
            // Closing the full-screen window (the window manager's close) returns the session
            // to its tab; ending the session stays the container's business.
            event->ignore();
            emit m_control->OnConfirmClose();
            m_control->SetFullScreen(false);
            showViewInFrame(); // also when the control had nothing left to leave
            return true;
        }
    }
    if (watched == m_view && event->type() == QEvent::Resize && m_control->Settings().DynamicResolution &&
        m_control->state() == TRdpClientControl::State::Connected)
        m_fitTimer.start(); // again: only the size the user stops at counts
    return QWidget::eventFilter(watched, event);
}

void TFrameRDP::fitDesktop()
{
    // Also in full screen: the view then covers the screen, and the desktop takes its size.
    if (m_control->state() == TRdpClientControl::State::Connected)
        m_control->FitDesktopTo(m_view->maximumViewportSize()); // the size once no scroll bar is needed
}
