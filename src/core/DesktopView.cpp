/*
 * Maps between a remote desktop of a given size and a widget's view. The constructor fixes a scale
 * and a target rectangle once, and toRemote and toView convert points and rectangles through them.
 * The static helpers answer sizing questions without an instance.
 */
#include "core/DesktopView.h"

#include <algorithm>
#include <cmath>

DesktopView::DesktopView(QSize remote, QSizeF view, bool smartSizing, qreal deviceRatio, bool centre)
    : m_remote(remote)
{
    if (remote.isEmpty() || deviceRatio <= 0)
        return;
    if (!smartSizing) {
        // Without smart sizing, one remote pixel is one device pixel. For example, a view 1000
        // wide at ratio 1.5 with a remote 1200 wide gives a margin of floor((1500−1200)/2) = 150
        // device pixels, which is 100 in view units.
        m_scale = 1.0 / deviceRatio;
        // The margin is whole device pixels: every remote pixel stays on one device pixel.
        const auto margin = [&](qreal viewLength, int remoteLength) {
            return centre ? std::max(0.0, std::floor((viewLength * deviceRatio - remoteLength) / 2)) /
                                deviceRatio
                          : 0.0;
        };
        m_target =
            QRectF(QPointF(margin(view.width(), remote.width()), margin(view.height(), remote.height())),
                   QSizeF(remote) * m_scale);
        return;
    }
    if (view.isEmpty())
        return;
    // The smaller ratio keeps the whole desktop visible with its aspect. A view of 800×600 and a
    // remote of 1600×900 give 0.5, so the desktop is shown at 800×450 and centred 75 down.
    m_scale = std::min(view.width() / remote.width(), view.height() / remote.height());
    const QSizeF shown = QSizeF(remote) * m_scale;
    m_target =
        QRectF(QPointF((view.width() - shown.width()) / 2, (view.height() - shown.height()) / 2), shown);
}

QPoint DesktopView::toRemote(QPointF viewPosition) const
{
    if (m_target.isEmpty())
        return {};
    const QPointF remote = (viewPosition - m_target.topLeft()) / m_scale;
    // Floored, then clamped, so a point in the margin maps to the nearest edge pixel.
    return {std::clamp(int(std::floor(remote.x())), 0, m_remote.width() - 1),
            std::clamp(int(std::floor(remote.y())), 0, m_remote.height() - 1)};
}

QRectF DesktopView::toView(const QRectF& remote) const
{
    if (m_target.isEmpty())
        return {};
    return {m_target.topLeft() + remote.topLeft() * m_scale, remote.size() * m_scale};
}

QSize DesktopView::minimumViewSize(QSize remote, bool smartSizing, qreal deviceRatio)
{
    if (smartSizing || remote.isEmpty() || deviceRatio <= 0)
        return {0, 0};
    // Rounded up so no remote pixel is cut off: a remote 1921 wide at ratio 1.5 needs 1281.
    return {int(std::ceil(remote.width() / deviceRatio)), int(std::ceil(remote.height() / deviceRatio))};
}

bool DesktopView::shrinksToScreen(QSize remote, QSize screen, qreal deviceRatio)
{
    if (remote.isEmpty() || screen.isEmpty() || deviceRatio <= 0)
        return false;
    // For example, a 1280×720 screen at ratio 1.5 gives 1920×1080, so a 1920×1080 remote does not
    // shrink.
    const QSize device = screen * deviceRatio; // rounded as the size asked of the server
    return remote.width() > device.width() || remote.height() > device.height();
}
