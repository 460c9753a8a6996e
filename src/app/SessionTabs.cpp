#include "app/SessionTabs.h"

#include "app/DetachedSession.h"
#include "app/TDockPanel.h"
#include "app/UiBuilders.h"
#include "core/MonitorLayout.h"
#include "core/Pictures.h"
#include "model/TQVRDElement.h"
#include "session/TFrameRDP.h"
#include "views/MessageBar.h"
#include "views/TagColours.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTabBar>

using namespace UiBuilders;

SessionTabs::SessionTabs(QMainWindow* window) : QObject(window)
{
    m_tabs = named(new QTabWidget(window), "TabContainerDockSiteMain");
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu); // the session menu on sessions
    // What went wrong with a session shows in a band above the tabs, where the user looks.
    auto* centre = new QWidget(window);
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    m_messageBar = new MessageBar(centre);
    centreLayout->addWidget(m_messageBar);
    centreLayout->addWidget(m_tabs, 1);
    window->setCentralWidget(centre);

    struct Fixed
    {
        const char* name;
        const char* caption;
        int picture;
    };
    static const Fixed fixed[] = {{"DockPanelOverview", "Overview", 24},
                                  {"DockPanelOptions", "Options", 25},
                                  {"DockPanelInfo", "Info", 16},
                                  {"DockPanelLog", "Log", 26},
                                  {"dxDockPanelDebug", "Debug", 31}};
    for (const Fixed& page : fixed)
        m_fixedPages.append(named(new TDockPanel(page.caption, page.picture, window), page.name));

    m_sessionMenu = makeMenu(window, "PopupMenuDock");
    m_hideSession = makeAction(window, "DockClose", "Close", 50);
    m_sessionMenu->addAction(m_hideSession);
    m_detachSession = makeAction(window, "DockDetach", "Open in own window", -1);
    m_sessionMenu->addAction(m_detachSession);

    for (TDockPanel* page : std::as_const(m_fixedPages))
        addPage(page);
    m_tabs->setCurrentWidget(page(FixedPage::Overview));

    connect(m_hideSession, &QAction::triggered, this, &SessionTabs::hideSessionInFront);
    connect(m_detachSession, &QAction::triggered, this, &SessionTabs::detachSessionInFront);
    connect(m_tabs, &QTabWidget::currentChanged, this, &SessionTabs::pageChanged);
    // Elsewhere on the bar the menu is about the session in front (a session tab's own is taken
    // in tabBarMouse).
    connect(m_tabs->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        m_sessionMenu->popup(m_tabs->tabBar()->mapToGlobal(position));
    });
    m_tabs->tabBar()->installEventFilter(this);
}

TDockPanel* SessionTabs::page(FixedPage which) const
{
    return m_fixedPages[int(which)];
}

void SessionTabs::addPage(TDockPanel* panel)
{
    m_pages.removeIf([](const QPointer<TDockPanel>& known) { return known.isNull(); });
    if (m_pages.contains(panel)) {
        setPageVisible(panel, true);
        return;
    }
    m_pages.append(panel);
    m_tabs->addTab(panel, tabIcon(panel), panel->caption());
    connect(panel, &TDockPanel::captionChanged, this, [this, panel] {
        const int index = m_tabs->indexOf(panel);
        if (index < 0)
            return; // a removed page takes its caption along when it comes back
        m_tabs->setTabText(index, panel->caption());
        m_tabs->setTabIcon(index, tabIcon(panel));
    });
}

void SessionTabs::setPageVisible(TDockPanel* panel, bool visible)
{
    if (const TQVRDElement* element = elementOf(panel); element && isDetached(element)) {
        if (!visible)
            undock(element); // its window goes; the page is parked as a hidden tab
        return;
    }
    const int index = m_tabs->indexOf(panel);
    if (!visible) {
        if (index >= 0)
            m_tabs->removeTab(index); // the page stays alive, parked
        return;
    }
    if (index >= 0)
        return;
    if (!m_pages.contains(panel)) {
        addPage(panel);
        return;
    }
    int position = 0;
    for (const QPointer<TDockPanel>& earlier : std::as_const(m_pages)) {
        if (earlier == panel)
            break;
        if (earlier && m_tabs->indexOf(earlier) >= 0)
            ++position;
    }
    m_tabs->insertTab(position, panel, tabIcon(panel), panel->caption());
}

void SessionTabs::showPage(TDockPanel* panel)
{
    if (const TQVRDElement* element = elementOf(panel); element && isDetached(element)) {
        QWidget* window = m_detached.value(element);
        window->showNormal();
        window->raise();
        window->activateWindow();
        return;
    }
    setPageVisible(panel, true);
    m_tabs->setCurrentWidget(panel);
}

void SessionTabs::showFixedPage(FixedPage which)
{
    m_tabs->setCurrentWidget(page(which));
}

bool SessionTabs::isInFront(FixedPage which) const
{
    return m_tabs->currentWidget() == page(which);
}

QSize SessionTabs::pageSize() const
{
    return m_tabs->currentWidget()->size();
}

TDockPanel* SessionTabs::newSessionPage(const TQVRDElement* element)
{
    auto* panel = new TDockPanel(element->Name, Picture::Disconnected, m_tabs->window());
    panel->setObjectName("SessionPanel");
    return panel;
}

void SessionTabs::addSession(const TQVRDElement* element, TDockPanel* page)
{
    m_sessionPages.insert(element, page);
    showColour(element, page);
    addPage(page);
    m_tabs->setCurrentWidget(page);
}

TQVRDElement* SessionTabs::elementOf(const QWidget* page) const
{
    if (!page)
        return nullptr; // elements without a session tab must not match
    for (auto it = m_sessionPages.cbegin(); it != m_sessionPages.cend(); ++it)
        if (it.value() == page)
            return const_cast<TQVRDElement*>(it.key());
    return nullptr;
}

TQVRDElement* SessionTabs::elementInFront() const
{
    return elementOf(m_tabs->currentWidget());
}

QList<TQVRDElement*> SessionTabs::sessionsInTabOrder() const
{
    QList<TQVRDElement*> elements;
    for (int i = 0; i < m_tabs->count(); ++i)
        if (TQVRDElement* element = elementOf(m_tabs->widget(i)))
            elements.append(element);
    for (const TQVRDElement* element : m_detachOrder) // after the tabs, in the order they left them
        elements.append(const_cast<TQVRDElement*>(element));
    return elements;
}

void SessionTabs::removeSession(const TQVRDElement* element)
{
    DetachedSession* window = m_detached.take(element);
    m_detachOrder.removeAll(element);
    TDockPanel* page = m_sessionPages.take(element);
    // Its neighbour would come up in its place, perhaps the log: the overview does instead.
    if (page && m_tabs->currentWidget() == page && m_tabs->indexOf(this->page(FixedPage::Overview)) >= 0)
        m_tabs->setCurrentWidget(this->page(FixedPage::Overview));
    delete page; // and the session's frame with it
    delete window;
}

void SessionTabs::removeAllSessions()
{
    for (TDockPanel* page : std::as_const(m_sessionPages))
        delete page;
    m_sessionPages.clear();
    qDeleteAll(m_detached);
    m_detached.clear();
    m_detachOrder.clear();
}

void SessionTabs::hideEndedSession(const TQVRDElement* element, bool failed)
{
    if (isDetached(element)) {
        undock(element); // its window closes; the page hides as a tab's would
        return;
    }
    TDockPanel* page = m_sessionPages.value(element);
    TDockPanel* overview = this->page(FixedPage::Overview);
    if (failed && page && m_tabs->currentWidget() == page && m_tabs->indexOf(overview) >= 0) {
        // Removing the current tab would bring up its neighbour, perhaps another session, whose
        // activation selects its server in the tree. The overview selects nothing, and the tab
        // that failed is not activated on the way out.
        m_activeTab = nullptr;
        m_tabs->setCurrentWidget(overview);
    }
    if (page)
        setPageVisible(page, false);
}

void SessionTabs::showMessage(const QString& text, const QString& fileName)
{
    m_messageFile = fileName;
    m_messageBar->showMessage(text);
}

void SessionTabs::dismissMessageAbout(const QString& fileName)
{
    if (fileName == m_messageFile)
        m_messageBar->hide();
}

void SessionTabs::setPicture(const QString& fileName, int picture)
{
    for (auto it = m_sessionPages.cbegin(); it != m_sessionPages.cend(); ++it)
        if (it.key()->FileName == fileName)
            it.value()->setImageIndex(picture);
}

void SessionTabs::pageChanged()
{
    auto* panel = qobject_cast<TDockPanel*>(m_tabs->currentWidget());
    // The session tab that was left runs its activation too.
    if (auto* left = qobject_cast<TDockPanel*>(m_activeTab.data()); left && left != panel)
        if (const TQVRDElement* element = elementOf(left))
            emit sessionActivated(element->FileName);
    if (m_activeTab != panel)
        m_previousTab = m_activeTab;
    m_activeTab = panel;
    const TQVRDElement* session = elementOf(panel);
    // The session menu opens from the tab bar only: a right-click in the session is the server's.
    m_tabs->tabBar()->setContextMenuPolicy(session ? Qt::CustomContextMenu : Qt::NoContextMenu);
    if (session)
        emit sessionActivated(session->FileName);
    m_tabs->update();
    emit currentPageChanged(); // the actions on the session in front follow the tab
}

void SessionTabs::hideSessionInFront()
{
    if (auto* panel = qobject_cast<TDockPanel*>(m_tabs->currentWidget()))
        if (elementOf(panel))
            setPageVisible(panel, false);
    m_tabs->update();
}

void SessionTabs::detachSessionInFront()
{
    if (const TQVRDElement* element = elementInFront())
        detachSession(element);
}

DetachedSession* SessionTabs::takeOutOfTabs(const TQVRDElement* element)
{
    TDockPanel* page = m_sessionPages.value(element);
    if (!page || isDetached(element) || m_tabs->indexOf(page) < 0)
        return nullptr;
    // The window starts at the size the session had in its tab, so the remote desktop keeps it.
    const QSize size = page->size().isValid() && !page->size().isEmpty() ? page->size() : QSize(800, 600);
    if (m_tabs->currentWidget() == page) {
        // Its neighbour would come up in its place: the page shown before it does, else the
        // overview, chosen before the tab goes so that the neighbour is never activated.
        QWidget* before = m_previousTab;
        if (!before || before == page || m_tabs->indexOf(before) < 0)
            before = this->page(FixedPage::Overview);
        if (m_tabs->indexOf(before) >= 0)
            m_tabs->setCurrentWidget(before);
    }
    m_tabs->removeTab(m_tabs->indexOf(page));
    auto* window = new DetachedSession(page, m_tabs->window());
    m_detached.insert(element, window);
    m_detachOrder.append(element);
    connect(window, &DetachedSession::dockRequested, this, [this, element] { dockSession(element); });
    // Gone without being closed: the session's view comes back into the tabs all the same.
    connect(window, &DetachedSession::lost, this, [this, element] { dockSession(element); });
    // Its window coming up selects its server, as its tab coming in front did.
    connect(window, &DetachedSession::activationChanged, this, [this, window, element] {
        if (window->isActiveWindow())
            emit sessionActivated(element->FileName);
    });
    const int frame = page->tagColour().isValid() ? 2 * DetachedSession::FrameWidth : 0;
    window->resize(size + QSize(frame, frame));
    return window;
}

void SessionTabs::showDetached(const TQVRDElement* element, DetachedSession* window)
{
    window->show();
    window->raise();
    window->activateWindow();
    if (auto* session = window->page()->findChild<TFrameRDP*>())
        session->setFocus(Qt::OtherFocusReason); // the keys go to the session at once
    emit sessionDetached(element->FileName);
    emit currentPageChanged();
}

void SessionTabs::detachSession(const TQVRDElement* element, std::optional<QPoint> globalPosition)
{
    DetachedSession* window = takeOutOfTabs(element);
    if (!window)
        return;
    // Under the pointer that dragged it out, else a little off the tabs it left.
    window->move(globalPosition ? *globalPosition - QPoint(window->width() / 2, 10)
                                : m_tabs->mapToGlobal(QPoint(40, 40)));
    showDetached(element, window);
}

void SessionTabs::detachSessionTo(const TQVRDElement* element, const QRect& place)
{
    DetachedSession* window = takeOutOfTabs(element);
    if (!window)
        return;
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    if (const std::optional<QRect> fitted = MonitorLayout::PlaceOnScreen(place, areas)) {
        window->resize(fitted->size());
        window->move(fitted->topLeft()); // not shown yet: the frame's top left, as pos() gave it
    } else {
        window->move(m_tabs->mapToGlobal(QPoint(40, 40)));
    }
    showDetached(element, window);
}

std::optional<QRect> SessionTabs::detachedPlace(const TQVRDElement* element) const
{
    const DetachedSession* window = m_detached.value(element);
    if (!window)
        return std::nullopt;
    return QRect(window->pos(), window->size());
}

void SessionTabs::dockSession(const TQVRDElement* element)
{
    if (!isDetached(element))
        return;
    TDockPanel* page = undock(element);
    showPage(page); // back at its place, in front
    if (auto* session = page->findChild<TFrameRDP*>())
        session->setFocus(Qt::OtherFocusReason);
    emit sessionDocked(element->FileName);
}

QWidget* SessionTabs::detachedWindow(const TQVRDElement* element) const
{
    return m_detached.value(element);
}

TDockPanel* SessionTabs::undock(const TQVRDElement* element)
{
    DetachedSession* window = m_detached.take(element);
    m_detachOrder.removeAll(element);
    TDockPanel* page = window->takePage();
    page->setParent(m_tabs->window()); // parked, hidden, as a page removed from the tabs
    if (!window->isGoing()) {
        window->hide();
        window->deleteLater(); // this may run inside the window's own close event
    }
    return page;
}

void SessionTabs::setTagColours(TagColours* colours)
{
    m_colours = colours;
    connect(colours, &TagColours::changed, this, &SessionTabs::refreshColours);
    refreshColours();
}

void SessionTabs::refreshColours()
{
    for (auto it = m_sessionPages.cbegin(); it != m_sessionPages.cend(); ++it)
        showColour(it.key(), it.value());
}

void SessionTabs::showColour(const TQVRDElement* element, TDockPanel* page)
{
    const QColor colour = m_colours ? m_colours->ofServer(element) : QColor();
    page->setTagColour(colour); // its tab and its own window follow
    if (auto* session = page->findChild<TFrameRDP*>())
        session->SetTagColour(colour);
}

QIcon SessionTabs::tabIcon(const TDockPanel* page) const
{
    const QIcon picture = ImageLists::icon16(page->imageIndex());
    if (!page->tagColour().isValid())
        return picture;
    // The server's picture with its colour as a bar at its left, wide enough to tell at a glance.
    QPixmap icon(22, 16);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.fillRect(0, 0, 4, 16, page->tagColour());
    picture.paint(&painter, 6, 0, 16, 16);
    return icon;
}

bool SessionTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tabs->tabBar() && tabBarMouse(event))
        return true;
    return QObject::eventFilter(watched, event);
}

bool SessionTabs::tabBarMouse(QEvent* event)
{
    QTabBar* bar = m_tabs->tabBar();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int index = mouse->button() == Qt::LeftButton ? bar->tabAt(mouse->position().toPoint()) : -1;
        auto* page = index >= 0 ? qobject_cast<TDockPanel*>(m_tabs->widget(index)) : nullptr;
        m_pressedPage = elementOf(page) ? page : nullptr;
        m_pressedAt = mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressedPage || !(mouse->buttons() & Qt::LeftButton))
            return false;
        // Out of the bar by more than a small slip of the hand: the tab leaves with the pointer.
        const int slack = 2 * QApplication::startDragDistance();
        if (bar->rect().adjusted(-slack, -slack, slack, slack).contains(mouse->position().toPoint()))
            return false;
        const TQVRDElement* element = elementOf(m_pressedPage);
        m_pressedPage = nullptr;
        if (element)
            detachSession(element, mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressedPage = nullptr;
        return false;
    case QEvent::ContextMenu: {
        // The menu is about the session tab clicked, which comes in front for it, whatever page
        // was in front before.
        const auto* click = static_cast<QContextMenuEvent*>(event);
        const int index = bar->tabAt(click->pos());
        if (index < 0 || !elementOf(m_tabs->widget(index)))
            return false;
        m_tabs->setCurrentIndex(index);
        m_sessionMenu->popup(click->globalPos());
        return true;
    }
    default:
        return false;
    }
}
