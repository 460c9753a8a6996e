#include "Children.h"
#include "FakeRdpClientControl.h"
#include "RecordingShell.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "WindowManagerSession.h"
#include "app/TFormMain.h"
#include "app/TFormSession.h"
#include "core/DesktopView.h"
#include "core/TIniFile.h"
#include "core/TQVAppInfo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <cstdio>

Q_DECLARE_METATYPE(QRect)

namespace {
// The screen the reports came from: smaller than a 1920 x 1080 remote desktop.
constexpr QSize Screen{1600, 1000};
} // namespace

// The windows as a window manager frames and places them (openbox on a private display): where the
// main window comes back after a restart, full screen, the single-session window on a small screen.
class TestManagedWindows : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        TQVAppInfo::SetStartDirOverride(m_dir->path());
        m_prompts.records.clear();
    }
    void cleanup() { TQVAppInfo::SetStartDirOverride(QString()); }

    // LEFT and TOP are the frame's place: a restart puts the frame there again, not the client
    // area, so the window does not creep up by its title bar at every start.
    void theWindowComesBackWhereItWasLeft_data()
    {
        QTest::addColumn<QRect>("stored"); // the frame's top left, the client area's size
        QTest::newRow("middle") << QRect(200, 150, 900, 700);
        QTest::newRow("top left corner") << QRect(0, 0, 876, 742);
        QTest::newRow("lower right") << QRect(650, 250, 940, 730);
    }
    void theWindowComesBackWhereItWasLeft()
    {
        QFETCH(QRect, stored);
        writeFile(*m_dir, QStringLiteral("[MAIN]\nLEFT=%1\nTOP=%2\nWidth=%3\nHEIGHT=%4\n")
                              .arg(stored.x())
                              .arg(stored.y())
                              .arg(stored.width())
                              .arg(stored.height())
                              .toUtf8());
        for (int start = 1; start <= 3; ++start) {
            {
                TFormMain window(m_prompts, m_shell);
                window.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry().topLeft(), stored.topLeft(), 5000);
                QTRY_COMPARE(window.size(), stored.size());
                QVERIFY2(window.frameGeometry() != window.geometry(), "the window has no frame");
                window.close();
            }
            const TIniFile ini(m_dir->filePath("qvrd.ini"));
            const QRect saved(ini.ReadInteger("MAIN", "LEFT", -1), ini.ReadInteger("MAIN", "TOP", -1),
                              ini.ReadInteger("MAIN", "Width", -1), ini.ReadInteger("MAIN", "HEIGHT", -1));
            QVERIFY2(saved == stored, qPrintable(QStringLiteral("start %1 saved %2,%3 %4x%5")
                                                     .arg(start)
                                                     .arg(saved.x())
                                                     .arg(saved.y())
                                                     .arg(saved.width())
                                                     .arg(saved.height())));
        }
        QVERIFY(m_prompts.messages().isEmpty());
    }

    // Full screen is a window of its own at the screen's size in which every remote pixel can be
    // reached: the view scrolls, or scales with smart sizing, or the desktop takes the screen's size
    // with "Auto Expand"; leaving it puts the session back in its tab.
    void fullScreenCoversTheScreenAndComesBack_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("smartSizing");
        QTest::addColumn<bool>("displayControl");
        QTest::newRow("scrolls") << QByteArray("autoexpand:i:0\r\nsmart sizing:i:0\r\n") << false << false;
        QTest::newRow("scales") << QByteArray("autoexpand:i:0\r\nsmart sizing:i:1\r\n") << true << false;
        QTest::newRow("takes the screen's size") << QByteArray("autoexpand:i:1\r\n") << false << true;
    }
    void fullScreenCoversTheScreenAndComesBack()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, smartSizing);
        QFETCH(bool, displayControl);
        QDir(m_dir->path()).mkpath("Connections");
        writeFile(*m_dir, "full address:s:web.lan\r\n" + settings, "Connections/web.rdp");
        FakeRdpClientControl::Installation controls;
        TFormMain window(m_prompts, m_shell, controls.factory());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tree = child<QTreeWidget>(window, "TreeViewRDP");
        tree->setCurrentItem(tree->findItems("web", Qt::MatchExactly | Qt::MatchRecursive).value(0));
        child<QAction>(window, "acServerConnect")->trigger();
        QCOMPARE(controls.created.size(), 1);
        FakeRdpClientControl* control = controls.created.first();
        control->displayControl = displayControl;
        control->reportConnected(QSize(1920, 1080));
        auto* view = window.findChild<QScrollArea*>("SessionView");
        QVERIFY(view);
        QTest::qWait(2 * 200); // a desktop that follows its view has settled
        const QRect placed = control->geometry();
        const QRect screen = window.screen()->geometry();

        child<QAction>(window, "acFullscreen")->trigger();
        QWidget* full = control->window();
        QVERIFY(full != &window);
        QCOMPARE(full->objectName(), QString("SessionFullScreen"));
        QCOMPARE(view->window(), full);
        QTRY_VERIFY(full->isFullScreen());
        QTRY_COMPARE(full->frameGeometry(), screen);
        QTRY_COMPARE(full->geometry(), screen);
        QTRY_VERIFY(control->hasFocus());
        if (displayControl)
            QTRY_COMPARE(control->RemoteDesktopSize(), Screen);

        // Every corner of the remote desktop can be brought onto the screen.
        const QSize remote = control->RemoteDesktopSize();
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(remote.width() - 1, 0), QPoint(0, remote.height() - 1),
              QPoint(remote.width() - 1, remote.height() - 1)}) {
            const DesktopView shown(remote, QSizeF(control->size()), smartSizing);
            const QPointF middle = shown.toView(QRectF(corner, QSizeF(1, 1))).center();
            const QPoint at(int(std::floor(middle.x())), int(std::floor(middle.y())));
            view->ensureVisible(at.x(), at.y(), 1, 1);
            const QPoint inViewport = control->mapTo(view->viewport(), at);
            QVERIFY2(view->viewport()->rect().contains(inViewport) &&
                         screen.contains(control->mapToGlobal(at)),
                     qPrintable(QStringLiteral("remote %1,%2 at %3,%4 of the viewport")
                                    .arg(corner.x())
                                    .arg(corner.y())
                                    .arg(inViewport.x())
                                    .arg(inViewport.y())));
        }

        child<QAction>(window, "acFullscreen")->trigger();
        QVERIFY(!control->FullScreen());
        QCOMPARE(control->window(), &window);
        QCOMPARE(view->parentWidget()->objectName(), QString("FrameRDP"));
        QTRY_VERIFY(!window.findChild<QWidget*>("SessionFullScreen"));
        QTRY_COMPARE(control->geometry(), placed);
        QTRY_VERIFY(window.isActiveWindow());
        QVERIFY(m_prompts.messages().isEmpty());
    }

    // The single-session window takes the remote desktop's size as far as the screen's available
    // area allows, frame and status bar included.
    void theSingleSessionWindowFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<bool>("fits");
        QTest::newRow("larger than the screen") << QSize(1920, 1080) << false;
        QTest::newRow("as high as the screen") << QSize(1280, 1000) << false;
        QTest::newRow("smaller") << QSize(800, 600) << true;
    }
    void theSingleSessionWindowFitsTheScreen()
    {
        QFETCH(QSize, desktop);
        QFETCH(bool, fits);
        const QString file = writeFile(*m_dir,
                                       QStringLiteral("full address:s:web.lan\r\ndesktopwidth:i:%1\r\n"
                                                      "desktopheight:i:%2\r\n")
                                           .arg(desktop.width())
                                           .arg(desktop.height())
                                           .toUtf8(),
                                       "web.rdp");
        FakeRdpClientControl::Installation controls;
        TFormSession window(m_prompts, controls.factory());
        QString error;
        QVERIFY2(window.Open(file, &error), qPrintable(error));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = window.screen()->availableGeometry();
        QTRY_VERIFY2(window.frameGeometry() != window.geometry(), "the window has no frame");
        QTRY_VERIFY2(area.contains(window.frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(window.frameGeometry().x())
                                    .arg(window.frameGeometry().y())
                                    .arg(window.frameGeometry().width())
                                    .arg(window.frameGeometry().height())));
        const QStatusBar* status = window.statusBar();
        QVERIFY(status->isVisible());
        QVERIFY(area.contains(QRect(status->mapToGlobal(QPoint(0, 0)), status->size())));
        const QWidget* page = child<QWidget>(window, "SessionPage");
        if (fits)
            QTRY_COMPARE(page->size(), desktop);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedPrompts m_prompts;
    RecordingShell m_shell;
};

int main(int argc, char** argv)
{
    // The display and its window manager come first: the application connects to them.
    WindowManagerSession session;
    QString error;
    if (!session.start(Screen, &error)) {
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(error));
        return 1;
    }
    QApplication app(argc, argv);
    TestManagedWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_managedwindows.moc"
