/*
 * Shows a frameless, always-on-top splash window that does not take focus: a painted gradient
 * picture with a monitor mark and title fills it, a version label sits over its lower right, and
 * it is centred on its screen. A single-shot one-second timer then starts an opacity fade, after
 * which the window is hidden rather than deleted.
 */
#include "app/TFormSplash.h"

#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace {

QPixmap splashPicture(const QSize& size)
{
    // The black fill is covered by the gradient, which runs diagonally from dark blue at the top
    // left to black at the bottom right.
    QPixmap pixmap(size);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(20, 40, 90));
    gradient.setColorAt(1, QColor(0, 0, 0));
    painter.fillRect(pixmap.rect(), gradient);
    // A stylised monitor: the program's mark.
    painter.setPen(QPen(QColor(120, 180, 255), 3));
    painter.drawRoundedRect(14, 14, 60, 42, 5, 5);
    painter.drawLine(44, 56, 44, 66);
    painter.drawLine(30, 67, 58, 67);
    QFont title("Segoe UI");
    title.setPixelSize(18);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    // The title box starts right of the monitor mark and leaves 8 pixels at the right edge: on the
    // 299-wide window it is 299 - 96 = 203 pixels wide.
    painter.drawText(QRect(88, 14, size.width() - 96, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("DIZovudiDaraved"));
    return pixmap;
}

} // namespace

TFormSplash::TFormSplash(QWidget* parent) : QWidget(parent)
{
    setObjectName("FormSplash");
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(299, 93);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setWindowOpacity(1.0);

    auto* picture = new QLabel(this);
    picture->setGeometry(rect());
    picture->setPixmap(splashPicture(size()));

    LabelV = new QLabel(QStringLiteral("Version 0.0.0.0"), this);
    LabelV->setObjectName("LabelV");
    QFont font("Segoe UI");
    font.setPixelSize(16);
    font.setBold(true);
    LabelV->setFont(font);
    LabelV->setStyleSheet("color: white; background: transparent;");
    LabelV->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    LabelV->setGeometry(100, 50, 190, 36);

    // Moving by the difference of the centres puts the window's centre on the available area's
    // centre.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    TimerSplash = new QTimer(this);
    TimerSplash->setObjectName("TimerSplash");
    TimerSplash->setInterval(1000);
    TimerSplash->setSingleShot(true);
    connect(TimerSplash, &QTimer::timeout, this, &TFormSplash::TimerSplashTimer);
    TimerSplash->start();
}

TFormSplash::~TFormSplash() = default;

void TFormSplash::TimerSplashTimer()
{
    TimerSplash->stop();
    // From full opacity down to just below 10/255 in 123 steps of 10 ms, driven by the event loop.
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setDuration(1230);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(9.0 / 255.0);
    // At the end the window is only hidden; it stays alive until its owner deletes it.
    connect(m_fade, &QPropertyAnimation::finished, this, &QWidget::hide);
    m_fade->start();
}
