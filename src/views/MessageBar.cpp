/*
 * A dismissible warning band. It lays out an icon, word-wrapped selectable text and a close button
 * in one row, and stays hidden until showMessage sets the text and shows it. The close button
 * hides the band and emits dismissed. text() returns the message only while the band counts as
 * visible within its parent; otherwise it returns an empty string.
 */
#include "views/MessageBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

MessageBar::MessageBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("MessageBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // A warning colour of its own that every colour scheme keeps readable.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xCE));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("MessageBarText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("MessageBarClose"));
    close->setAutoRaise(true);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(tr("Dismiss"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    layout->addWidget(close, 0, Qt::AlignTop);

    connect(close, &QToolButton::clicked, this, [this] {
        hide();
        emit dismissed();
    });
    // Starts hidden, so the band takes no room until there is a message.
    hide();
}

void MessageBar::showMessage(const QString& text)
{
    // The text is replaced in place, so only the latest message shows.
    m_text->setText(text);
    show();
}

QString MessageBar::text() const
{
    // isVisibleTo asks the parent rather than the screen. The message still counts while the whole
    // window is hidden, and is empty once the band is dismissed.
    return isVisibleTo(parentWidget()) ? m_text->text() : QString();
}
