#pragma once

// The central tabs: the fixed pages, then one page per opened session; a page can be hidden and
// comes back at its place. Above them the band that says why a session failed or was lost.
//
//   design name                          member
//   TabContainerDockSiteMain             m_tabs
//   DockPanelOverview, DockPanelOptions, DockPanelInfo, DockPanelLog, dxDockPanelDebug
//                                        page(FixedPage)
//   SessionPanel (one per session)       m_sessionPages
//   PopupMenuDock, DockClose             m_sessionMenu, m_hideSession
//   (the band above the tabs)            m_messageBar

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class MessageBar;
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

private:
    void pageChanged();
    void hideSessionInFront();

    QTabWidget* m_tabs = nullptr;
    MessageBar* m_messageBar = nullptr;
    QString m_messageFile; // the server the band speaks of
    QMenu* m_sessionMenu = nullptr;
    QAction* m_hideSession = nullptr;
    QList<TDockPanel*> m_fixedPages;
    QList<QPointer<TDockPanel>> m_pages;                    // every page of addPage, in the order added
    QPointer<QWidget> m_activeTab;                          // the current page, to know the one left
    QHash<const TQVRDElement*, TDockPanel*> m_sessionPages; // pages are children of the window
};
