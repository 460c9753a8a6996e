#pragma once

// The central tabs: the fixed pages, then one page per opened session; a page can be hidden and
// comes back at its place. Above them the band that says why a session failed or was lost.
// A session's page can also leave the tabs for a window of its own (DetachedSession: dragged out of
// the tab bar, or "Open in own window") and come back at its place when that window closes. A
// detached page counts as shown: sessionPage() finds it, sessionsInTabOrder() lists it after the
// tab pages, and showPage() raises its window; elementInFront() stays the tab in front.
//
//   design name                          member
//   TabContainerDockSiteMain             m_tabs
//   DockPanelOverview, DockPanelOptions, DockPanelInfo, DockPanelLog, dxDockPanelDebug
//                                        page(FixedPage)
//   SessionPanel (one per session)       m_sessionPages
//   PopupMenuDock, DockClose             m_sessionMenu, m_hideSession
//   (Open in own window)                 m_detachSession ("DockDetach")
//   (a session's own window)             m_detached
//   (the band above the tabs)            m_messageBar

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QPointer>

#include <optional>

class DetachedSession;
class MessageBar;
class TagColours;
class QAction;
class QMainWindow;
class QMenu;
class QTabWidget;
class TDockPanel;
class TQVRDElement;

class SessionTabs : public QObject
{
    Q_OBJECT

public:
    enum class FixedPage
    {
        Overview,
        Options,
        Info,
        Log,
        Debug
    };

    // The tabs become the window's central widget.
    explicit SessionTabs(QMainWindow* window);

    TDockPanel* page(FixedPage which) const;
    // Appends a page whose tab follows the panel's caption and picture.
    void addPage(TDockPanel* panel);
    // Removes or re-inserts a page; a page comes back at its place among the pages added before it.
    void setPageVisible(TDockPanel* panel, bool visible);
    // Shows the page (again) and brings it to the front.
    void showPage(TDockPanel* panel);
    void showFixedPage(FixedPage which);
    bool isInFront(FixedPage which) const;
    // The size of the page in front: every page has it.
    QSize pageSize() const;

    // A new page for element's session, not yet added; addSession() adds it and brings it in front.
    TDockPanel* newSessionPage(const TQVRDElement* element);
    void addSession(const TQVRDElement* element, TDockPanel* page);
    TDockPanel* sessionPage(const TQVRDElement* element) const { return m_sessionPages.value(element); }
    // The element whose session lives in page; nullptr for the fixed pages.
    TQVRDElement* elementOf(const QWidget* page) const;
    TQVRDElement* elementInFront() const;
    // The elements of the session pages that show, in tab order.
    QList<TQVRDElement*> sessionsInTabOrder() const;
    // The session's page goes, with its frame; in front, the overview takes its place.
    void removeSession(const TQVRDElement* element);
    void removeAllSessions();
    // The session ended: its page hides. An attempt that never connected puts the overview in
    // front, without activating the page on the way out.
    void hideEndedSession(const TQVRDElement* element, bool failed);
    // Moves the session's page into a window of its own, at globalPosition when given; the
    // session stays connected. Nothing happens for a page already detached or not shown.
    void detachSession(const TQVRDElement* element, std::optional<QPoint> globalPosition = std::nullopt);
    // The same, the window at place (its frame's top left and its size, as detachedPlace gave it),
    // fitted onto the screen it lands on; at the default place when no screen there is holds it.
    void detachSessionTo(const TQVRDElement* element, const QRect& place);
    // Where a detached session's window is: its frame's top left and its size; none in the tabs.
    std::optional<QRect> detachedPlace(const TQVRDElement* element) const;
    // Back to its tab, at its old place, and in front.
    void dockSession(const TQVRDElement* element);
    bool isDetached(const TQVRDElement* element) const { return m_detached.contains(element); }
    // The window of a detached session; nullptr for a session in the tabs.
    QWidget* detachedWindow(const TQVRDElement* element) const;

    // The colour tag each session shows: its tab's picture, the frame around its view and its own
    // window; they follow when the tags change.
    void setTagColours(TagColours* colours);
    void refreshColours();

    // Says why a session failed or was lost until the user dismisses it.
    void showMessage(const QString& text, const QString& fileName);
    // The band goes when it speaks of this server: a new attempt makes the old failure stale.
    void dismissMessageAbout(const QString& fileName);

public slots:
    void setPicture(const QString& fileName, int picture);

signals:
    // A session's page came in front or was left: its server is the one to select.
    void sessionActivated(const QString& fileName);
    void currentPageChanged();
    // A session left the tabs for its own window, or came back.
    void sessionDetached(const QString& fileName);
    void sessionDocked(const QString& fileName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pageChanged();
    void hideSessionInFront();
    void detachSessionInFront();
    // Takes the page out of its window, which goes; the page is parked hidden, as a hidden tab.
    TDockPanel* undock(const TQVRDElement* element);
    // The page leaves the tabs for a new window at the page's size, not yet placed nor shown;
    // nullptr for a page already detached or not shown. showDetached() shows it placed.
    DetachedSession* takeOutOfTabs(const TQVRDElement* element);
    void showDetached(const TQVRDElement* element, DetachedSession* window);
    void showColour(const TQVRDElement* element, TDockPanel* page);
    QIcon tabIcon(const TDockPanel* page) const;
    // A press on a session tab and a drag out of the bar detaches it.
    bool tabBarMouse(QEvent* event);

    QTabWidget* m_tabs = nullptr;
    MessageBar* m_messageBar = nullptr;
    QString m_messageFile; // the server the band speaks of
    QMenu* m_sessionMenu = nullptr;
    QAction* m_hideSession = nullptr;
    QAction* m_detachSession = nullptr;
    QList<TDockPanel*> m_fixedPages;
    QList<QPointer<TDockPanel>> m_pages;                     // every page of addPage, in the order added
    QPointer<QWidget> m_activeTab;                           // the current page, to know the one left
    QPointer<QWidget> m_previousTab;                         // the page in front before it
    QHash<const TQVRDElement*, TDockPanel*> m_sessionPages;  // pages are children of the window
    QHash<const TQVRDElement*, DetachedSession*> m_detached; // windows are children of the window too
    QList<const TQVRDElement*> m_detachOrder;                // in the order they left the tabs
    QPointer<TagColours> m_colours;
    QPointer<TDockPanel> m_pressedPage; // the session tab a drag may take out of the bar
    QPoint m_pressedAt;
};
