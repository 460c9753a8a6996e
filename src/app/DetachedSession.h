#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAbstractNativeEventFilter;
class TDockPanel;

// A session's page in a top-level window of its own, beside the main window's tabs. The page (and
// the session's frame and client control in it) moves in and out whole, so the connection lives on.
// The window's title is the page's caption and its icon the server's picture; closing it asks for
// the page to go back to the tabs (SessionTabs decides). A window that goes without being closed
// (its native window destroyed by another program, or the object deleted) says so while it still
// holds the page, so the session's view is not lost with it. Lives on the GUI thread.
class DetachedSession : public QWidget
{
    Q_OBJECT

public:
    // A window of owner's (it goes with it), yet a top-level window with its own task bar entry.
    DetachedSession(TDockPanel* page, QWidget* owner);
    ~DetachedSession() override;

    TDockPanel* page() const { return m_page; }
    // Gives the page up before the window goes; the caller gives it a new parent.
    TDockPanel* takePage();
    // The page's colour tag, drawn around it; none for an invalid colour.
    QColor frameColour() const { return m_frameColour; }
    // True while the object is being destroyed: it must not be hidden or deleted again.
    bool isGoing() const { return m_going; }

    static constexpr int FrameWidth = 2;

signals:
    // The user closed the window: the session is to go back to its tab.
    void dockRequested();
    // The window became, or stopped being, the active window.
    void activationChanged();
    // The window is going, or its native window has gone, with the page still in it: the page is
    // to be taken out (takePage) and put back into the tabs. Emitted at once from the destructor.
    void lost();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followPage();
    void nativeWindowDestroyed();

    QPointer<TDockPanel> m_page;
    QColor m_frameColour;
    bool m_going = false;
    std::unique_ptr<QAbstractNativeEventFilter> m_nativeWatch;
};
