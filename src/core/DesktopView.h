#pragma once

#include <QPoint>
#include <QRectF>
#include <QSize>

// Where a remote desktop appears in the widget that shows it, and back. Without smart sizing the
// desktop is drawn one remote pixel per device pixel: from the top left where it is larger than
// the view (the view scrolls to show the rest), centred on whole device pixels where it is smaller;
// with smart sizing it is scaled to fit the view, aspect kept, centred, with bars on the sides that
// do not fit. View coordinates are logical pixels. A value class without widgets.
class DesktopView
{
public:
    // centre false keeps a desktop smaller than the view at the top left (a desktop laid out over
    // several monitors, whose origin is the primary monitor's).
    DesktopView(QSize remote, QSizeF view, bool smartSizing, qreal deviceRatio = 1.0, bool centre = true);

    // The area of the view the desktop covers; empty when there is no desktop or no view.
    QRectF target() const { return m_target; }
    // The remote pixel under a view position, clamped to the desktop (a position on a bar goes
    // to the nearest edge); (0, 0) when there is no desktop.
    QPoint toRemote(QPointF viewPosition) const;
    // The view area that shows a remote rectangle.
    QRectF toView(const QRectF& remote) const;
    // The least size of the view that shows the whole desktop: its size in logical pixels without
    // smart sizing, nothing with it.
    static QSize minimumViewSize(QSize remote, bool smartSizing, qreal deviceRatio);
    // Whether a full-screen view scales the desktop to fit although smart sizing is off: a
    // full-screen view never scrolls, so a desktop larger than the screen (the server kept its
    // size) is shrunk to it. screen is the full-screen view's size in logical pixels.
    static bool shrinksToScreen(QSize remote, QSize screen, qreal deviceRatio);

private:
    QSize m_remote;
    QRectF m_target;
    qreal m_scale = 1.0; // view pixels per remote pixel
};
