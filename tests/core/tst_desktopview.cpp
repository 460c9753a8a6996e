/*
 * Tests DesktopView, which maps between the view's logical coordinates and the remote desktop's
 * pixels. Without smart sizing, the desktop is drawn one remote pixel per device pixel: it scrolls
 * where it is larger than the view, and when centring is on it is centred on whole device pixels
 * where it is smaller. With smart sizing it is scaled to fit with the aspect ratio kept, leaving
 * bars on one axis. toRemote floors and clamps a view point to a remote pixel, and toView and
 * target give the drawn rectangle. The static shrinksToScreen and minimumViewSize helpers are
 * checked from the same sizes.
 */
#include "core/DesktopView.h"

#include <QTest>

class TestDesktopView : public QObject
{
    Q_OBJECT

private slots:
    void toRemote_data()
    {
        QTest::addColumn<QSize>("remote");
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<bool>("smart");
        QTest::addColumn<bool>("centre");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QPoint>("expected");
        const QSize xga(1024, 768);
        // Without smart sizing the view scrolls: every pixel is reachable at its own place.
        QTest::newRow("1:1 origin") << xga << QSizeF(815, 600) << false << true << 1.0 << QPointF(0, 0)
                                    << QPoint(0, 0);
        // Without smart sizing, 1023.7 and 767.2 floor to the pixel under them.
        QTest::newRow("1:1 beyond the tab's width")
            << xga << QSizeF(815, 600) << false << true << 1.0 << QPointF(1023.7, 767.2) << QPoint(1023, 767);
        // With centring off and a view larger than the desktop, points past it clamp to the last
        // pixel, (1023, 767).
        QTest::newRow("1:1 past the desktop clamps")
            << xga << QSizeF(1200, 900) << false << false << 1.0 << QPointF(1100, 800) << QPoint(1023, 767);
        // At ratio 2 the point is scaled to device pixels: 100.25 × 2 = 200.5 floors to 200, and
        // 10.5 × 2 = 21.
        QTest::newRow("HiDPI 2x") << xga << QSizeF(512, 384) << false << true << 2.0 << QPointF(100.25, 10.5)
                                  << QPoint(200, 21);
        // Without smart sizing a smaller desktop is centred on whole device pixels.
        QTest::newRow("1:1 centred: origin")
            << xga << QSizeF(1600, 900) << false << true << 1.0 << QPointF(288, 66) << QPoint(0, 0);
        // 100 − 288 is negative and clamps to 0, while 100 − 66 = 34.
        QTest::newRow("1:1 centred: left of the desktop clamps")
            << xga << QSizeF(1600, 900) << false << true << 1.0 << QPointF(100, 100) << QPoint(0, 34);
        // 1311.5 − 288 = 1023.5 and 833.5 − 66 = 767.5, which floor to the last pixel.
        QTest::newRow("1:1 centred: last pixel") << xga << QSizeF(1600, 900) << false << true << 1.0
                                                 << QPointF(1311.5, 833.5) << QPoint(1023, 767);
        // The vertical margin is (901 − 800) / 2 = 50.5, which rounds down to 50, so (165, 55) −
        // (160, 50) = (5, 5).
        QTest::newRow("1:1 centred: an odd margin rounds down")
            << QSize(1280, 800) << QSizeF(1600, 901) << false << true << 1.0 << QPointF(165, 55)
            << QPoint(5, 5);
        // The 800-wide view is narrower than 1024, so x scrolls and maps directly to 500. The
        // height leaves a margin of (1000 − 768) / 2 = 116, so y is 0.
        QTest::newRow("1:1 centred on one axis, scrolled on the other")
            << xga << QSizeF(800, 1000) << false << true << 1.0 << QPointF(500, 116) << QPoint(500, 0);
        // At 2x the view is 2560 × 1600 device pixels, with margins 640 and 400. (320.5, 200.5) ×
        // 2 = (641, 401), which gives pixel (1, 1).
        QTest::newRow("1:1 centred HiDPI 2x") << QSize(1280, 800) << QSizeF(1280, 800) << false << true << 2.0
                                              << QPointF(320.5, 200.5) << QPoint(1, 1);
        // At 1.5x the view is 1050 × 750 device pixels, with margins 25 and 75. (23.67, 57) × 1.5
        // ≈ (35.5, 85.5), and taking the margins off gives (10.5, 10.5), which floors to (10, 10).
        QTest::newRow("1:1 centred at 1.5x") << QSize(1000, 600) << QSizeF(700, 500) << false << true << 1.5
                                             << QPointF(23.67, 57) << QPoint(10, 10);
        // With centring off the desktop stays at the top left, so the point maps straight through.
        QTest::newRow("1:1 kept at the top left")
            << xga << QSizeF(1600, 900) << false << false << 1.0 << QPointF(100, 100) << QPoint(100, 100);
        // Smart sizing: half size, both axes fit.
        QTest::newRow("half: origin")
            << xga << QSizeF(512, 384) << true << true << 1.0 << QPointF(0, 0) << QPoint(0, 0);
        // The scale is 0.5, so 511.9 / 0.5 = 1023.8, which floors to the last pixel.
        QTest::newRow("half: last view pixel is the last remote pixel")
            << xga << QSizeF(512, 384) << true << true << 1.0 << QPointF(511.9, 383.9) << QPoint(1023, 767);
        QTest::newRow("half: middle")
            << xga << QSizeF(512, 384) << true << true << 1.0 << QPointF(256, 192) << QPoint(512, 384);
        // Smart sizing with bars: 800 x 800 shows 800 x 600 from y = 100.
        QTest::newRow("bars: top edge of the picture")
            << xga << QSizeF(800, 800) << true << true << 1.0 << QPointF(400, 100) << QPoint(512, 0);
        // A point on a bar clamps to the picture's nearest edge.
        QTest::newRow("bars: on the top bar")
            << xga << QSizeF(800, 800) << true << true << 1.0 << QPointF(400, 50) << QPoint(512, 0);
        // (790 − 100) / 0.78125 = 883.2, which clamps to 767.
        QTest::newRow("bars: on the bottom bar")
            << xga << QSizeF(800, 800) << true << true << 1.0 << QPointF(0, 790) << QPoint(0, 767);
        // Side bars: 2000 x 768 shows 1024 x 768 from x = 488.
        QTest::newRow("side bars: left edge")
            << xga << QSizeF(2000, 768) << true << true << 1.0 << QPointF(488, 0) << QPoint(0, 0);
        // x = 10 lies left of 488 and clamps to 0, while y keeps its value at scale 1.
        QTest::newRow("side bars: left bar")
            << xga << QSizeF(2000, 768) << true << true << 1.0 << QPointF(10, 5) << QPoint(0, 5);
        // The scale is 2, so 1279.5 / 2 = 639.75 and 1.9 / 2 = 0.95, which floor to (639, 0).
        QTest::newRow("enlarged 2x") << QSize(640, 480) << QSizeF(1280, 960) << true << true << 1.0
                                     << QPointF(1279.5, 1.9) << QPoint(639, 0);
        // With smart sizing, the result at ratio 2 equals the ratio-1 case at the same view point.
        QTest::newRow("smart sizing ignores the device ratio")
            << xga << QSizeF(512, 384) << true << true << 2.0 << QPointF(256, 192) << QPoint(512, 384);
        // An empty desktop or an empty view maps every point to (0, 0).
        QTest::newRow("no desktop") << QSize() << QSizeF(800, 600) << true << true << 1.0 << QPointF(10, 10)
                                    << QPoint(0, 0);
        QTest::newRow("no view") << xga << QSizeF(0, 0) << true << true << 1.0 << QPointF(10, 10)
                                 << QPoint(0, 0);
    }
    void toRemote()
    {
        QFETCH(QSize, remote);
        QFETCH(QSizeF, view);
        QFETCH(bool, smart);
        QFETCH(bool, centre);
        QFETCH(qreal, ratio);
        QFETCH(QPointF, position);
        QFETCH(QPoint, expected);
        QCOMPARE(DesktopView(remote, view, smart, ratio, centre).toRemote(position), expected);
    }

    // Exactness: the centre of every remote pixel as drawn maps back to that pixel, at odd scales
    // and with bars.
    void drawnPixelsMapBack_data()
    {
        QTest::addColumn<QSize>("remote");
        QTest::addColumn<QSizeF>("view");
        QTest::newRow("shrunk 815 wide") << QSize(1024, 768) << QSizeF(815, 700);
        QTest::newRow("shrunk, side bars") << QSize(1024, 768) << QSizeF(1000, 401);
        QTest::newRow("enlarged by 1.37") << QSize(300, 200) << QSizeF(411, 400);
    }
    void drawnPixelsMapBack()
    {
        QFETCH(QSize, remote);
        QFETCH(QSizeF, view);
        const DesktopView mapping(remote, view, true);
        // The fitted picture fills the view along at least one axis.
        QVERIFY(view.width() - mapping.target().width() < 0.001 ||
                view.height() - mapping.target().height() < 0.001);
        QCOMPARE(mapping.target().width() / mapping.target().height(),
                 qreal(remote.width()) / remote.height());
        for (int x = 0; x < remote.width(); ++x) {
            // y cycles through the rows, so one pass touches every column and spreads over the
            // rows.
            const int y = x % remote.height();
            const QPointF centre = mapping.toView(QRectF(x, y, 1, 1)).center();
            // The centre of each pixel's drawn rectangle must map back to that same pixel.
            QCOMPARE(mapping.toRemote(centre), QPoint(x, y));
        }
    }

    // A centred desktop starts on a whole device pixel, as near the middle as that allows, and
    // keeps one remote pixel per device pixel.
    void centredOnWholeDevicePixels_data()
    {
        QTest::addColumn<QSize>("remote");
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPoint>("deviceOrigin");
        // Margins are (1600 − 1280) / 2 = 160 and (900 − 800) / 2 = 50 device pixels.
        QTest::newRow("1:1") << QSize(1280, 800) << QSizeF(1600, 900) << 1.0 << QPoint(160, 50);
        // At 2x the device view is 2560 × 1600, giving margins (2560 − 1280) / 2 = 640 and 400.
        QTest::newRow("2x") << QSize(1280, 800) << QSizeF(1280, 800) << 2.0 << QPoint(640, 400);
        // At 1.25x the device view is 1707.5 × 960. (1707.5 − 1280) / 2 = 213.75 becomes 213, and
        // (960 − 800) / 2 = 80.
        QTest::newRow("1.25x, odd margins")
            << QSize(1280, 800) << QSizeF(1366, 768) << 1.25 << QPoint(213, 80);
        // At 1.5x the device view is 1050 × 750. (1050 − 1000) / 2 = 25, and (750 − 601) / 2 =
        // 74.5 becomes 74.
        QTest::newRow("1.5x") << QSize(1000, 601) << QSizeF(700, 500) << 1.5 << QPoint(25, 74);
        // A desktop wider than the view starts at x = 0 and is centred only vertically.
        QTest::newRow("wider than the view") << QSize(2000, 800) << QSizeF(1600, 900) << 1.0 << QPoint(0, 50);
    }
    void centredOnWholeDevicePixels()
    {
        QFETCH(QSize, remote);
        QFETCH(QSizeF, view);
        QFETCH(qreal, ratio);
        QFETCH(QPoint, deviceOrigin);
        const QRectF target = DesktopView(remote, view, false, ratio).target();
        QCOMPARE(target.topLeft() * ratio, QPointF(deviceOrigin));
        // The drawn size in device pixels equals the remote size, so there is no scaling.
        QCOMPARE(target.size() * ratio, QSizeF(remote));
    }

    void shrinksToScreen_data()
    {
        QTest::addColumn<QSize>("remote");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("expected");
        QTest::newRow("smaller: centred") << QSize(1280, 800) << QSize(1600, 900) << 1.0 << false;
        // A desktop exactly the screen's size does not shrink. One row more, as in the next row,
        // already does.
        QTest::newRow("the screen's size") << QSize(1600, 900) << QSize(1600, 900) << 1.0 << false;
        QTest::newRow("larger") << QSize(1920, 1200) << QSize(1600, 900) << 1.0 << true;
        QTest::newRow("taller only") << QSize(1600, 901) << QSize(1600, 900) << 1.0 << true;
        // At 2x the 1280 × 800 screen holds 2560 × 1600 device pixels, so 2560 × 1600 fits and
        // 2562 does not.
        QTest::newRow("2x: fits in device pixels") << QSize(2560, 1600) << QSize(1280, 800) << 2.0 << false;
        QTest::newRow("2x: larger") << QSize(2562, 1600) << QSize(1280, 800) << 2.0 << true;
        // 1366 × 1.25 = 1707.5, yet a 1708-wide desktop does not shrink.
        QTest::newRow("1.25x rounds as the request") << QSize(1708, 960) << QSize(1366, 768) << 1.25 << false;
        // An empty screen size gives false even for a large desktop.
        QTest::newRow("not full screen") << QSize(1920, 1200) << QSize() << 1.0 << false;
        QTest::newRow("no desktop") << QSize() << QSize(1600, 900) << 1.0 << false;
    }
    void shrinksToScreen()
    {
        QFETCH(QSize, remote);
        QFETCH(QSize, screen);
        QFETCH(qreal, ratio);
        QFETCH(bool, expected);
        QCOMPARE(DesktopView::shrinksToScreen(remote, screen, ratio), expected);
    }

    void minimumViewSize_data()
    {
        QTest::addColumn<QSize>("remote");
        QTest::addColumn<bool>("smart");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("scroll at 1:1") << QSize(1024, 768) << false << 1.0 << QSize(1024, 768);
        QTest::newRow("scroll at 2x") << QSize(1024, 768) << false << 2.0 << QSize(512, 384);
        // 1025 / 1.5 = 683.3 rounds up to 684, and 768 / 1.5 = 512.
        QTest::newRow("scroll at 1.5x rounds up") << QSize(1025, 768) << false << 1.5 << QSize(684, 512);
        // Smart sizing gives a minimum of 0 × 0, as does an empty desktop in the next row.
        QTest::newRow("smart sizing never scrolls") << QSize(1024, 768) << true << 1.0 << QSize(0, 0);
        QTest::newRow("no desktop") << QSize() << false << 1.0 << QSize(0, 0);
    }
    void minimumViewSize()
    {
        QFETCH(QSize, remote);
        QFETCH(bool, smart);
        QFETCH(qreal, ratio);
        QFETCH(QSize, expected);
        QCOMPARE(DesktopView::minimumViewSize(remote, smart, ratio), expected);
    }
};

QTEST_APPLESS_MAIN(TestDesktopView)
#include "tst_desktopview.moc"
