#include "app/SessionTabs.h"

#include "app/TDockPanel.h"
#include "app/UiBuilders.h"
#include "core/Pictures.h"
#include "model/TQVRDElement.h"
#include "views/MessageBar.h"

#include <QMainWindow>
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

    for (TDockPanel* page : std::as_const(m_fixedPages))
        addPage(page);
    m_tabs->setCurrentWidget(page(FixedPage::Overview));

    connect(m_hideSession, &QAction::triggered, this, &SessionTabs::hideSessionInFront);
    connect(m_tabs, &QTabWidget::currentChanged, this, &SessionTabs::pageChanged);
    connect(m_tabs->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        m_sessionMenu->popup(m_tabs->tabBar()->mapToGlobal(position));
    });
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
    m_tabs->addTab(panel, ImageLists::icon16(panel->imageIndex()), panel->caption());
    connect(panel, &TDockPanel::captionChanged, this, [this, panel] {
        const int index = m_tabs->indexOf(panel);
        if (index < 0)
            return; // a removed page takes its caption along when it comes back
        m_tabs->setTabText(index, panel->caption());
        m_tabs->setTabIcon(index, ImageLists::icon16(panel->imageIndex()));
    });
}

void SessionTabs::setPageVisible(TDockPanel* panel, bool visible)
{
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
    m_tabs->insertTab(position, panel, ImageLists::icon16(panel->imageIndex()), panel->caption());
}

void SessionTabs::showPage(TDockPanel* panel)
{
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
    return elements;
}

void SessionTabs::removeSession(const TQVRDElement* element)
{
    TDockPanel* page = m_sessionPages.take(element);
    // Its neighbour would come up in its place, perhaps the log: the overview does instead.
    if (page && m_tabs->currentWidget() == page && m_tabs->indexOf(this->page(FixedPage::Overview)) >= 0)
        m_tabs->setCurrentWidget(this->page(FixedPage::Overview));
    delete page; // and the session's frame with it
}

void SessionTabs::removeAllSessions()
{
    for (TDockPanel* page : std::as_const(m_sessionPages))
        delete page;
    m_sessionPages.clear();
}

void SessionTabs::hideEndedSession(const TQVRDElement* element, bool failed)
{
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
