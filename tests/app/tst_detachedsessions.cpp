#include "Children.h"
#include "FakeRdpClientControl.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "app/DetachedSession.h"
#include "app/SessionTabs.h"
#include "app/TDockPanel.h"
#include "app/TFormMain.h"
#include "app/TrayController.h"
#include "core/Catalogue.h"
#include "core/TIniFile.h"
#include "core/TQVAppInfo.h"
#include "model/TQVRDElement.h"
#include "session/TFrameRDP.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QRect>)

// A session tab taken out into a window of its own and docked back: the session and its control
// stay the same, the tab comes back at its place, and the tray, disconnects and full screen reach it.
class TestDetachedSessions : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedPrompts m_prompts;
    RecordingShell m_shell;

    // The window with the three servers connected, in tabs db, web, mail.
    struct Fixture
    {
        FakeRdpClientControl::Installation controls;
        std::unique_ptr<TFormMain> window;
        SessionTabs* tabs = nullptr;
        QTabWidget* tabWidget = nullptr;
        QHash<QString, TQVRDElement*> elements;

        FakeRdpClientControl* control(const QString& name) const
        {
            for (FakeRdpClientControl* control : controls.created)
                if (control && control->settingsAtConnect.value(0).Server.startsWith(name + u'.'))
                    return control;
            return nullptr;
        }
        QStringList tabCaptions() const
        {
            QStringList captions;
            for (int i = 0; i < tabWidget->count(); ++i)
                if (auto* page = qobject_cast<TDockPanel*>(tabWidget->widget(i));
                    page && tabs->elementOf(page))
                    captions << page->caption();
            return captions;
        }
        QStringList sessionOrder() const
        {
            QStringList names;
            for (const TQVRDElement* element : tabs->sessionsInTabOrder())
                names << element->Name;
            return names;
        }
        DetachedSession* detached(const QString& name) const
        {
            return qobject_cast<DetachedSession*>(tabs->detachedWindow(elements.value(name)));
        }
    };

    void open(Fixture& f)
    {
        f.window = std::make_unique<TFormMain>(m_prompts, m_shell, f.controls.factory());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.tabs = f.window->findChild<SessionTabs*>();
        f.tabWidget = child<QTabWidget>(*f.window, "TabContainerDockSiteMain");
        auto* tree = child<QTreeWidget>(*f.window, "TreeViewRDP");
        for (const QString& name : {u"db"_s, u"web"_s, u"mail"_s}) {
            tree->setCurrentItem(tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0));
            QVERIFY(f.window->GetSelectedElement());
            f.elements.insert(name, f.window->GetSelectedElement());
            child<QAction>(*f.window, "acServerConnect")->trigger();
            f.controls.created.last()->reportConnected();
        }
        QCOMPARE(f.tabCaptions(), (QStringList{u"db"_s, u"web"_s, u"mail"_s}));
    }

    static void bringToFront(Fixture& f, const QString& name)
    {
        f.tabWidget->setCurrentWidget(f.tabs->sessionPage(f.elements.value(name)));
    }
    static void detach(Fixture& f, const QString& name)
    {
        bringToFront(f, name);
        child<QAction>(*f.window, "DockDetach")->trigger();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        TQVAppInfo::SetStartDirOverride(m_dir->path());
        m_prompts.records.clear();
        m_prompts.buttonAnswers.clear();
        QDir(m_dir->path()).mkpath(u"Connections/Berlin"_s);
        for (const QString& name : {u"db"_s, u"web"_s, u"mail"_s})
            writeFile(*m_dir, "full address:s:" + name.toLatin1() + ".berlin.lan\r\n",
                      u"Connections/Berlin/"_s + name + u".rdp"_s);
    }
    void cleanup() { TQVAppInfo::SetStartDirOverride(QString()); }

    // "Open in own window" from the tab's menu, and a drag out of the tab bar, both detach; closing
    // the window docks the session back between its old neighbours.
    void detachAndDock_data()
    {
        QTest::addColumn<bool>("byDrag");
        QTest::newRow("menu") << false;
        QTest::newRow("drag") << true;
    }
    void detachAndDock()
    {
        QFETCH(bool, byDrag);
        Fixture f;
        open(f);
        FakeRdpClientControl* web = f.control(u"web"_s);
        QVERIFY(web);

        if (byDrag) {
            QTabBar* bar = f.tabWidget->tabBar();
            const int index = f.tabWidget->indexOf(f.tabs->sessionPage(f.elements.value(u"web"_s)));
            const QPoint start = bar->tabRect(index).center();
            const QPoint out = start + QPoint(0, 200);
            QMouseEvent press(QEvent::MouseButtonPress, start, bar->mapToGlobal(start), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &press);
            // A small slip stays in the bar.
            const QPoint slip = start + QPoint(0, 3);
            QMouseEvent nudge(QEvent::MouseMove, slip, bar->mapToGlobal(slip), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(bar, &nudge);
            QVERIFY(!f.detached(u"web"_s));
            QMouseEvent move(QEvent::MouseMove, out, bar->mapToGlobal(out), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, out, bar->mapToGlobal(out), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(bar, &release);
        } else {
            bringToFront(f, u"web"_s);
            child<QAction>(*f.window, "DockDetach")->trigger();
        }

        DetachedSession* own = f.detached(u"web"_s);
        QVERIFY(own);
        QVERIFY(own->isWindow());
        QVERIFY(own->isVisible());
        QCOMPARE(own->windowTitle(), u"web"_s);
        QCOMPARE(f.tabCaptions(), (QStringList{u"db"_s, u"mail"_s}));
        // The same control, still connected, now inside the window: nothing connected again.
        QVERIFY(web);
        QCOMPARE(web->window(), own);
        QVERIFY(web->isVisible());
        QCOMPARE(web->state(), TRdpClientControl::State::Connected);
        QCOMPARE(web->connectCalls, 1);
        QCOMPARE(web->disconnectCalls, 0);
        QCOMPARE(f.controls.created.size(), 3);
        // The session is still found through the tabs: listed after the tab pages.
        QCOMPARE(f.tabs->sessionPage(f.elements.value(u"web"_s))->window(), own);
        QCOMPARE(f.sessionOrder(), (QStringList{u"db"_s, u"mail"_s, u"web"_s}));
        // A second detach of the same session changes nothing.
        f.tabs->detachSession(f.elements.value(u"web"_s));
        QCOMPARE(f.window->findChildren<DetachedSession*>().size(), 1);

        // The title follows the caption, and the tab that was in front before is untouched.
        f.tabs->sessionPage(f.elements.value(u"web"_s))->setCaption(u"web (Console)"_s);
        QCOMPARE(own->windowTitle(), u"web (Console)"_s);

        own->close();
        QTRY_VERIFY(!f.detached(u"web"_s));
        QCOMPARE(f.tabCaptions(), (QStringList{u"db"_s, u"web (Console)"_s, u"mail"_s}));
        QCOMPARE(f.tabWidget->currentWidget(), f.tabs->sessionPage(f.elements.value(u"web"_s)));
        QCOMPARE(f.sessionOrder(), (QStringList{u"db"_s, u"web"_s, u"mail"_s}));
        QCOMPARE(web->window(), f.window.get());
        QCOMPARE(web->state(), TRdpClientControl::State::Connected);
        QCOMPARE(web->connectCalls, 1);
        QCOMPARE(web->disconnectCalls, 0);
        QTRY_COMPARE(f.window->findChildren<DetachedSession*>().size(), 0);
    }

    // A window that goes without being closed (deleted, as when its native window is destroyed
    // by another program) gives its session back to the tabs, still connected.
    void windowGoneFromOutside()
    {
        Fixture f;
        open(f);
        detach(f, u"web"_s);
        FakeRdpClientControl* web = f.control(u"web"_s);
        delete f.detached(u"web"_s);

        QVERIFY(!f.tabs->isDetached(f.elements.value(u"web"_s)));
        QCOMPARE(f.tabCaptions(), (QStringList{u"db"_s, u"web"_s, u"mail"_s}));
        QCOMPARE(f.tabWidget->currentWidget(), f.tabs->sessionPage(f.elements.value(u"web"_s)));
        QCOMPARE(f.control(u"web"_s), web);
        QCOMPARE(web->window(), f.window.get());
        QVERIFY(web->isVisible());
        QCOMPARE(web->state(), TRdpClientControl::State::Connected);
        QCOMPARE(web->connectCalls, 1);
        QCOMPARE(web->disconnectCalls, 0);
        // And it can leave again.
        child<QAction>(*f.window, "DockDetach")->trigger();
        QVERIFY(f.detached(u"web"_s));
    }

    // The session that leaves the tabs takes the page shown before it along to the front, else
    // the overview; its neighbour in the bar never comes up on the way.
    void detachShowsThePageBefore_data()
    {
        QTest::addColumn<QString>("before");  // a session's name or a fixed page's caption
        QTest::addColumn<bool>("beforeEnds"); // its session ends before the detach
        QTest::addColumn<QString>("front");
        QTest::newRow("the overview") << u"Overview"_s << false << u"Overview"_s;
        QTest::newRow("another session") << u"db"_s << false << u"db"_s;
        QTest::newRow("the log") << u"Log"_s << false << u"Log"_s;
        QTest::newRow("a page gone since: the overview") << u"mail"_s << true << u"Overview"_s;
    }
    void detachShowsThePageBefore()
    {
        QFETCH(QString, before);
        QFETCH(bool, beforeEnds);
        QFETCH(QString, front);
        Fixture f;
        open(f);
        const auto pageNamed = [&](const QString& name) -> QWidget* {
            if (f.elements.contains(name))
                return f.tabs->sessionPage(f.elements.value(name));
            for (int i = 0; i < f.tabWidget->count(); ++i)
                if (f.tabWidget->tabText(i) == name)
                    return f.tabWidget->widget(i);
            return nullptr;
        };
        QVERIFY(pageNamed(before));
        f.tabWidget->setCurrentWidget(pageNamed(before));
        bringToFront(f, u"web"_s);
        if (beforeEnds)
            f.control(before)->reportDisconnected(3);
        QSignalSpy activated(f.tabs, &SessionTabs::sessionActivated);

        child<QAction>(*f.window, "DockDetach")->trigger();

        QVERIFY(f.detached(u"web"_s));
        QCOMPARE(f.tabWidget->currentWidget(), pageNamed(front));
        for (const QList<QVariant>& signal : std::as_const(activated)) {
            const QString file = signal.value(0).toString();
            QVERIFY2(file == f.elements.value(u"web"_s)->FileName ||
                         (f.elements.contains(front) && file == f.elements.value(front)->FileName),
                     qPrintable(file));
        }
    }

    // A session tab's menu opens on it, also while a fixed page is in front, and is about it.
    void sessionMenuOnATabBehindTheOverview()
    {
        Fixture f;
        open(f);
        f.tabWidget->setCurrentWidget(f.tabs->page(SessionTabs::FixedPage::Overview));
        QTabBar* bar = f.tabWidget->tabBar();
        const QPoint at =
            bar->tabRect(f.tabWidget->indexOf(f.tabs->sessionPage(f.elements.value(u"db"_s)))).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &click);
        auto* menu = child<QMenu>(*f.window, "PopupMenuDock");
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        QCOMPARE(f.tabWidget->currentWidget(), f.tabs->sessionPage(f.elements.value(u"db"_s)));
        child<QAction>(*f.window, "DockDetach")->trigger();
        QVERIFY(f.detached(u"db"_s));
    }

    // The tray's entry and "connect or show" raise the session's own window; they do not pull it
    // back into the tabs.
    void trayAndTreeReachTheDetachedWindow()
    {
        Fixture f;
        open(f);
        bringToFront(f, u"db"_s);
        child<QAction>(*f.window, "DockDetach")->trigger();
        DetachedSession* own = f.detached(u"db"_s);
        QVERIFY(own);
        own->showMinimized();
        QAction* entry = f.window->tray().sessionEntry(f.elements.value(u"db"_s));
        QVERIFY(entry);
        entry->trigger();
        QVERIFY(f.detached(u"db"_s));
        QVERIFY(!own->isMinimized());
        QCOMPARE(f.tabCaptions(), (QStringList{u"web"_s, u"mail"_s}));

        auto* tree = child<QTreeWidget>(*f.window, "TreeViewRDP");
        tree->setCurrentItem(tree->findItems(u"db"_s, Qt::MatchExactly | Qt::MatchRecursive).value(0));
        child<QAction>(*f.window, "acServerConnectToggle")->trigger();
        QCOMPARE(f.control(u"db"_s)->connectCalls, 1);
        QVERIFY(f.detached(u"db"_s));
    }

    // A detached session that ends closes its window and hides its page as a tab's; connecting it
    // again shows it in its tab.
    void endedSessionClosesItsWindow()
    {
        Fixture f;
        open(f);
        bringToFront(f, u"mail"_s);
        child<QAction>(*f.window, "DockDetach")->trigger();
        QPointer<DetachedSession> own = f.detached(u"mail"_s);
        QVERIFY(own);
        f.control(u"mail"_s)->reportDisconnected(3);
        QTRY_VERIFY(own.isNull());
        QVERIFY(!f.tabs->isDetached(f.elements.value(u"mail"_s)));
        QCOMPARE(f.tabCaptions(), (QStringList{u"db"_s, u"web"_s}));
        QCOMPARE(f.sessionOrder(), (QStringList{u"db"_s, u"web"_s}));

        auto* tree = child<QTreeWidget>(*f.window, "TreeViewRDP");
        tree->setCurrentItem(tree->findItems(u"mail"_s, Qt::MatchExactly | Qt::MatchRecursive).value(0));
        child<QAction>(*f.window, "acServerConnect")->trigger();
        QCOMPARE(f.tabCaptions(), (QStringList{u"db"_s, u"web"_s, u"mail"_s}));
    }

    // Full screen moves the view out of the detached window and brings it back there.
    void fullScreenInTheDetachedWindow()
    {
        Fixture f;
        open(f);
        bringToFront(f, u"web"_s);
        child<QAction>(*f.window, "DockDetach")->trigger();
        DetachedSession* own = f.detached(u"web"_s);
        FakeRdpClientControl* web = f.control(u"web"_s);
        auto* frame = qobject_cast<TFrameRDP*>(web->parentWidget()->parentWidget()->parentWidget());
        QVERIFY(frame);
        web->SetFullScreen(true);
        QVERIFY(frame->FullScreenWindow());
        QCOMPARE(web->window(), frame->FullScreenWindow());
        web->SetFullScreen(false);
        QVERIFY(!frame->FullScreenWindow());
        QCOMPARE(web->window(), own);
    }

    // "Reopen the sessions that were open at close" brings a detached session back in its own
    // window where it was, and the tab order of the others as it was. The offscreen screen is
    // 800x800; placeAfter is the window's frame top left and size, none for the default place.
    void reopenedDetached_data()
    {
        QTest::addColumn<QRect>("placeAtClose");
        QTest::addColumn<QString>("storedPlace"); // how the file is edited before the start; null: not
        QTest::addColumn<std::optional<QRect>>("placeAfter");

        QTest::newRow("where it was")
            << QRect(60, 50, 500, 300) << QString() << std::optional(QRect(60, 50, 500, 300));
        QTest::newRow("larger than its screen now: shrunk onto it")
            << QRect(200, 100, 700, 900) << QString() << std::optional(QRect(100, 0, 700, 800));
        QTest::newRow("its screen is gone: the default place")
            << QRect(60, 50, 500, 300) << u"3000,2000,500,300"_s << std::optional<QRect>();
        QTest::newRow("stored by a build without places: the default place")
            << QRect(60, 50, 500, 300) << u""_s << std::optional<QRect>();
        QTest::newRow("not a place: the default place")
            << QRect(60, 50, 500, 300) << u"60,50,-5,300"_s << std::optional<QRect>();
    }
    void reopenedDetached()
    {
        QFETCH(QRect, placeAtClose);
        QFETCH(QString, storedPlace);
        QFETCH(std::optional<QRect>, placeAfter);
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
        {
            Fixture f;
            open(f);
            child<QCheckBox>(*f.window, "CheckBoxReopenSessions")->setChecked(true);
            bringToFront(f, u"web"_s);
            child<QAction>(*f.window, "DockDetach")->trigger();
            DetachedSession* own = f.detached(u"web"_s);
            own->move(placeAtClose.topLeft()); // the frame's top left
            own->resize(placeAtClose.size());
            m_prompts.buttonAnswers << Prompts::Yes; // "You have open RDP Sessions"
            QVERIFY(f.window->close());
        }
        const QString web = m_dir->filePath(u"Connections/Berlin/web.rdp"_s);
        {
            TIniFile ini(m_dir->filePath(u"qvrd.ini"_s));
            QCOMPARE(ini.ReadString(u"OPEN SESSIONS"_s, u"3"_s, {}), web);
            QCOMPARE(ini.ReadString(u"OPEN SESSIONS DETACHED"_s, u"1"_s, {}), web);
            if (storedPlace.isEmpty() && !storedPlace.isNull())
                ini.DeleteKey(u"OPEN SESSIONS DETACHED"_s, u"Place1"_s);
            else if (!storedPlace.isNull())
                ini.WriteString(u"OPEN SESSIONS DETACHED"_s, u"Place1"_s, storedPlace);
            QVERIFY(ini.UpdateFile());
        }

        FakeRdpClientControl::Installation controls;
        TFormMain window(m_prompts, m_shell, controls.factory());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tabs = window.findChild<SessionTabs*>();
        QTRY_COMPARE(controls.created.size(), 3);
        QStringList order, detached;
        for (const TQVRDElement* element : tabs->sessionsInTabOrder()) {
            order << element->Name;
            if (tabs->isDetached(element))
                detached << element->Name;
        }
        QCOMPARE(order, (QStringList{u"db"_s, u"mail"_s, u"web"_s}));
        QCOMPARE(detached, QStringList{u"web"_s});
        const QWidget* own = tabs->detachedWindow(window.catalogue().FindByFile(web));
        if (placeAfter) {
            QCOMPARE(QRect(own->pos(), own->size()), *placeAfter);
        } else {
            const auto* tabWidget = child<QTabWidget>(window, "TabContainerDockSiteMain");
            QCOMPARE(own->pos(), tabWidget->mapToGlobal(QPoint(40, 40)));
        }
    }

    // A session that goes (its server left the catalogue, or the window closes) takes its window.
    void removedSessionTakesItsWindow()
    {
        Fixture f;
        open(f);
        for (const QString& name : {u"db"_s, u"web"_s}) {
            bringToFront(f, name);
            child<QAction>(*f.window, "DockDetach")->trigger();
        }
        QPointer<DetachedSession> db = f.detached(u"db"_s);
        QPointer<DetachedSession> web = f.detached(u"web"_s);
        QCOMPARE(f.sessionOrder(), (QStringList{u"mail"_s, u"db"_s, u"web"_s}));
        f.tabs->removeSession(f.elements.value(u"db"_s));
        QVERIFY(db.isNull());
        QCOMPARE(f.sessionOrder(), (QStringList{u"mail"_s, u"web"_s}));
        f.tabs->removeAllSessions();
        QVERIFY(web.isNull());
        QVERIFY(f.sessionOrder().isEmpty());
    }
};

QTEST_MAIN(TestDetachedSessions)
#include "tst_detachedsessions.moc"
