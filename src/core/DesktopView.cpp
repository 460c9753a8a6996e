#include "core/DesktopView.h"

#include <algorithm>
#include <cmath>

DesktopView::DesktopView(QSize remote, QSizeF view, bool smartSizing, qreal deviceRatio) : m_remote(remote)
{
    if (remote.isEmpty() || deviceRatio <= 0)
        return;
    if (!smartSizing) {
        m_scale = 1.0 / deviceRatio;
        m_target = QRectF(QPointF(0, 0), QSizeF(remote) * m_scale);
        return;
    }
    if (view.isEmpty())
        return;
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
    return {int(std::ceil(remote.width() / deviceRatio)), int(std::ceil(remote.height() / deviceRatio))};
}
