/*
 * Tests pure geometry helpers for multi-screen sessions. Layout turns screen rectangles, a primary
 * index and a selection text into a monitor list, with the primary first at 0,0 and the others
 * shifted by the same offset, and Bounds gives their enclosing rectangle. PlaceOnScreen brings a
 * stored window rectangle back onto the available areas or gives none, and ScaleFactors maps a
 * device pixel ratio to a desktop and a device factor. Each helper is driven by data rows and its
 * result is compared whole.
 */
#include "core/MonitorLayout.h"
#include "core/ScaleFactors.h"

#include <QTest>

using namespace Qt::StringLiterals;
using MonitorLayout::Monitor;

Q_DECLARE_METATYPE(Monitor)
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace QTest {
// QCOMPARE prints mismatched values through these specializations; QTest frees the returned text
// with delete[], which is why it comes from qstrdup.
template <> char* toString(const Monitor& monitor)
{
    const QRect& r = monitor.rect;
    return qstrdup(QByteArray::number(r.x()) + ',' + QByteArray::number(r.y()) + ' ' +
                   QByteArray::number(r.width()) + 'x' + QByteArray::number(r.height()) +
                   (monitor.primary ? " primary" : "") + " screen " + QByteArray::number(monitor.screen));
}
template <> char* toString(const std::optional<QRect>& place)
{
    return place ? toString(*place) : qstrdup("none");
}
} // namespace QTest

// The plain functions behind several monitors and high-resolution screens.
class TestMonitorLayout : public QObject
{
    Q_OBJECT

private slots:
    void layout_data()
    {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<int>("primary");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QList<Monitor>>("monitors");

        const QRect left(0, 0, 1920, 1080), right(1920, 0, 2560, 1440);
        QTest::newRow("one screen") << QList<QRect>{left} << 0 << QString()
                                    << QList<Monitor>{{left, true, 0}};
        QTest::newRow("primary on the left")
            << QList<QRect>{left, right} << 0 << QString()
            << QList<Monitor>{{left, true, 0}, {QRect(1920, 0, 2560, 1440), false, 1}};
        // The primary's top-left becomes the origin and every other screen moves by the same
        // offset: right at 1920,0 goes to 0,0, so left at 0,0 goes to -1920,0.
        QTest::newRow("primary on the right: the left one moves to negative x")
            << QList<QRect>{left, right} << 1 << QString()
            << QList<Monitor>{{QRect(0, 0, 2560, 1440), true, 1}, {QRect(-1920, 0, 1920, 1080), false, 0}};
        QTest::newRow("stacked, primary below")
            << QList<QRect>{QRect(100, 0, 1280, 1024), QRect(0, 1024, 1920, 1080)} << 1 << QString()
            << QList<Monitor>{{QRect(0, 0, 1920, 1080), true, 1}, {QRect(100, -1024, 1280, 1024), false, 0}};
        QTest::newRow("the desktop does not start at 0,0")
            << QList<QRect>{QRect(-1280, 200, 1280, 1024), QRect(0, 0, 1920, 1080)} << 1 << QString()
            << QList<Monitor>{{QRect(0, 0, 1920, 1080), true, 1}, {QRect(-1280, 200, 1280, 1024), false, 0}};
        const QList<QRect> three{left, right, QRect(4480, 0, 1024, 768)};
        // Spaces in the selection are allowed; screen 2 at x 4480 moves by the primary's -1920 to
        // 2560.
        QTest::newRow("selected: the primary among them")
            << three << 1 << u"2, 1"_s
            << QList<Monitor>{{QRect(0, 0, 2560, 1440), true, 1}, {QRect(2560, 0, 1024, 768), false, 2}};
        // Screen 2 leads at 0,0, so screen 1 at 1920 lands at 1920 - 4480 = -2560.
        QTest::newRow("selected without the primary: the first selected leads")
            << three << 0 << u"2,1"_s
            << QList<Monitor>{{QRect(0, 0, 1024, 768), true, 2}, {QRect(-2560, 0, 2560, 1440), false, 1}};
        // 7, x and -1 are dropped and the second 1 is ignored, leaving screen 1 alone; it leads
        // although the primary is 0.
        QTest::newRow("selected numbers that do not exist, repeated or not numbers")
            << three << 0 << u"7,x,1,1,-1"_s << QList<Monitor>{{QRect(0, 0, 2560, 1440), true, 1}};
        QTest::newRow("nothing that exists selected: every screen")
            << QList<QRect>{left, right} << 0 << u"5"_s
            << QList<Monitor>{{left, true, 0}, {QRect(1920, 0, 2560, 1440), false, 1}};
        // Screen 0 is the primary but has no area, so it is dropped and screen 1 leads.
        QTest::newRow("an empty screen is left out") << QList<QRect>{QRect(), right} << 0 << QString()
                                                     << QList<Monitor>{{QRect(0, 0, 2560, 1440), true, 1}};
        QTest::newRow("no screens") << QList<QRect>{} << 0 << QString() << QList<Monitor>{};
    }
    void layout()
    {
        QFETCH(QList<QRect>, screens);
        QFETCH(int, primary);
        QFETCH(QString, selected);
        QFETCH(QList<Monitor>, monitors);
        QCOMPARE(MonitorLayout::Layout(screens, primary, selected), monitors);
    }

    // Of twenty screens, the primary 19 leads and screens 0 to 14 follow, sixteen in all. Screen
    // 14 at 11200 lands at 11200 - 15200 = -4000, and Bounds still reaches back to screen 0 at
    // -15200 and on to the primary's right edge at 800.
    void atMostSixteenAndTheirBounds()
    {
        QList<QRect> screens;
        for (int i = 0; i < 20; ++i)
            screens << QRect(i * 800, 0, 800, 600);
        const QList<Monitor> monitors = MonitorLayout::Layout(screens, 19);
        QCOMPARE(monitors.size(), MonitorLayout::MaxMonitors);
        QCOMPARE(monitors.first(), (Monitor{QRect(0, 0, 800, 600), true, 19}));
        QCOMPARE(monitors.last().rect, QRect(-19 * 800 + 14 * 800, 0, 800, 600));
        QCOMPARE(MonitorLayout::Bounds(monitors), QRect(-19 * 800, 0, 20 * 800, 600));
    }

    // A window stored with the open sessions, or the main window, coming back on the screens there
    // are now (available areas in logical pixels).
    void placeOnScreen_data()
    {
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<std::optional<QRect>>("expected");

        const QRect left(0, 0, 1920, 1050), right(1920, 0, 1280, 1024);
        QTest::newRow("on its screen: as stored") << QRect(100, 80, 800, 600) << QList<QRect>{left, right}
                                                  << std::optional(QRect(100, 80, 800, 600));
        QTest::newRow("on the second screen") << QRect(2000, 100, 800, 600) << QList<QRect>{left, right}
                                              << std::optional(QRect(2000, 100, 800, 600));
        // The window covers 220 pixels of the left area and 580 of the right, so it goes to the
        // right one and its x is pulled to 1920.
        QTest::newRow("across both: the screen holding most of it, pulled onto it")
            << QRect(1700, 100, 800, 600) << QList<QRect>{left, right}
            << std::optional(QRect(1920, 100, 800, 600));
        QTest::newRow("stored at scale 1, back at scale 2: shrunk to the screen")
            << QRect(40, 30, 1800, 1000) << QList<QRect>{QRect(0, 0, 1280, 775)}
            << std::optional(QRect(0, 0, 1280, 775));
        // The window is too far right by 380 (1500 + 800 - 1920) and too far down by 450 (900 +
        // 600 - 1050), so it moves back by those amounts to 1120,450.
        QTest::newRow("hanging over the bottom right edge")
            << QRect(1500, 900, 800, 600) << QList<QRect>{left} << std::optional(QRect(1120, 450, 800, 600));
        QTest::newRow("a screen left of the primary")
            << QRect(-1000, 50, 640, 480) << QList<QRect>{QRect(-1280, 0, 1280, 1024), left}
            << std::optional(QRect(-1000, 50, 640, 480));
        QTest::newRow("its screen is gone")
            << QRect(2000, 100, 800, 600) << QList<QRect>{left} << std::optional<QRect>();
        // QRect(1920, 0, ...) starts just past the left area, which ends at x 1919, so nothing
        // overlaps.
        QTest::newRow("touching the edge only is off the screen")
            << QRect(1920, 0, 400, 300) << QList<QRect>{left} << std::optional<QRect>();
        QTest::newRow("no size") << QRect(10, 10, 0, 0) << QList<QRect>{left} << std::optional<QRect>();
        QTest::newRow("no screens") << QRect(10, 10, 800, 600) << QList<QRect>{} << std::optional<QRect>();
    }
    void placeOnScreen()
    {
        QFETCH(QRect, place);
        QFETCH(QList<QRect>, areas);
        QFETCH(std::optional<QRect>, expected);
        QCOMPARE(MonitorLayout::PlaceOnScreen(place, areas), expected);
    }

    void scaleFactors_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<uint>("desktop");
        QTest::addColumn<uint>("device");

        // Per the rows, desktop follows the ratio times 100 up to a cap of 500, while device takes
        // only 100, 140 or 180. Ratios below 1, zero, NaN and infinity all give 100 and 100, so
        // infinity does not reach the cap.
        QTest::newRow("1") << 1.0 << 100u << 100u;
        QTest::newRow("1.2: halfway stays small") << 1.2 << 120u << 100u;
        QTest::newRow("1.25") << 1.25 << 125u << 140u;
        QTest::newRow("1.5") << 1.5 << 150u << 140u;
        QTest::newRow("1.75") << 1.75 << 175u << 180u;
        QTest::newRow("2") << 2.0 << 200u << 180u;
        QTest::newRow("3") << 3.0 << 300u << 180u;
        QTest::newRow("6 is capped") << 6.0 << 500u << 180u;
        QTest::newRow("below 1") << 0.75 << 100u << 100u;
        QTest::newRow("0") << 0.0 << 100u << 100u;
        QTest::newRow("not a number") << qQNaN() << 100u << 100u;
        QTest::newRow("infinite") << qInf() << 100u << 100u;
    }
    void scaleFactors()
    {
        QFETCH(qreal, ratio);
        QFETCH(uint, desktop);
        QFETCH(uint, device);
        QCOMPARE(ScaleFactors::ForDevicePixelRatio(ratio), (ScaleFactors{desktop, device}));
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestMonitorLayout)
#include "tst_monitorlayout.moc"
