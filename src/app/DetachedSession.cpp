#include "app/DetachedSession.h"

#include "app/TDockPanel.h"
#include "platform/ImageLists.h"

#include <QCloseEvent>
#include <QPainter>
#include <QVBoxLayout>

DetachedSession::DetachedSession(TDockPanel* page, QWidget* owner) : QWidget(owner, Qt::Window), m_page(page)
{
    setObjectName(QStringLiteral("DetachedSession"));
    // Closing the main window ends the program, whatever sessions float beside it.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    page->show();
    connect(page, &TDockPanel::captionChanged, this, &DetachedSession::followPage);
    followPage();
}

TDockPanel* DetachedSession::takePage()
{
    TDockPanel* page = m_page;
    if (page) {
        disconnect(page, nullptr, this, nullptr);
        layout()->removeWidget(page);
    }
    m_page = nullptr;
    return page;
}

void DetachedSession::followPage()
{
    if (!m_page)
        return;
    setWindowTitle(m_page->caption());
    setWindowIcon(ImageLists::icon16(m_page->imageIndex()));
    if (m_page->tagColour() != m_frameColour) {
        m_frameColour = m_page->tagColour();
        const int margin = m_frameColour.isValid() ? FrameWidth : 0;
        layout()->setContentsMargins(margin, margin, margin, margin);
        update();
    }
}

void DetachedSession::closeEvent(QCloseEvent* event)
{
    // The window stays until its page is back among the tabs: SessionTabs deletes it then.
    event->ignore();
    emit dockRequested();
}

void DetachedSession::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        emit activationChanged();
}

void DetachedSession::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_frameColour.isValid())
        QPainter(this).fillRect(rect(), m_frameColour); // the page covers all but the margins
}
