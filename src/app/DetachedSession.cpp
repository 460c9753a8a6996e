#include "app/DetachedSession.h"

#include "app/TDockPanel.h"
#include "platform/ImageLists.h"

#include <QAbstractNativeEventFilter>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define DIZO_WATCH_XCB 1
#endif

namespace {

// Tells when another program destroys the window's native window (xdotool windowclose, a window
// manager's "destroy"): Qt keeps the widget as if shown, and with it the session's view, on a
// window nobody can see. Only X11 can do this behind the program's back.
class NativeWindowWatch : public QAbstractNativeEventFilter
{
public:
    NativeWindowWatch(const QWidget& window, std::function<void()> destroyed)
        : m_window(window), m_destroyed(std::move(destroyed))
    {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
#ifdef DIZO_WATCH_XCB
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* destroy = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (m_window.internalWinId() && destroy->window == m_window.internalWinId())
            m_destroyed();
#else
        Q_UNUSED(eventType);
        Q_UNUSED(message);
#endif
        return false;
    }

private:
    const QWidget& m_window;
    std::function<void()> m_destroyed;
};

} // namespace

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
    m_nativeWatch = std::make_unique<NativeWindowWatch>(*this, [this] {
        // Not from inside the event dispatch: the page moves, and widgets are made and hidden.
        QMetaObject::invokeMethod(this, &DetachedSession::nativeWindowDestroyed, Qt::QueuedConnection);
    });
    QCoreApplication::instance()->installNativeEventFilter(m_nativeWatch.get());
}

DetachedSession::~DetachedSession()
{
    m_nativeWatch.reset();
    m_going = true;
    if (m_page)
        emit lost(); // before QWidget's destructor takes the page along
}

void DetachedSession::nativeWindowDestroyed()
{
    if (m_page)
        emit lost();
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
