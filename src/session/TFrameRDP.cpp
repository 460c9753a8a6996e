#include "session/TFrameRDP.h"

#include "session/TRdpClientSettings.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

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
    });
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

void TFrameRDP::placeNotice()
{
    // A band at the top of the view, centred, over the picture.
    m_notice->adjustSize();
    const QRect view = m_view->geometry();
    const int width = std::min(m_notice->sizeHint().width(), view.width());
    m_notice->setGeometry(view.x() + (view.width() - width) / 2, view.y(), width,
                          m_notice->sizeHint().height());
}

void TFrameRDP::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeNotice();
}

bool TFrameRDP::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize && m_control->Settings().DynamicResolution &&
        m_control->state() == TRdpClientControl::State::Connected)
        m_fitTimer.start(); // again: only the size the user stops at counts
    return QWidget::eventFilter(watched, event);
}

void TFrameRDP::fitDesktop()
{
    if (m_control->state() == TRdpClientControl::State::Connected && !m_control->FullScreen())
        m_control->FitDesktopTo(m_view->maximumViewportSize()); // the size once no scroll bar is needed
}
