/*
 * Turns the local screens' rectangles into the monitor list a session announces. The file's
 * selection is parsed, and it falls back to every screen when it selects none. Empty screens are
 * dropped, a primary is chosen, and the list is cut to MaxMonitors with the primary kept. Every
 * rectangle is then shifted so the primary sits at 0,0. Bounds unions the result. PlaceOnScreen
 * separately picks the available area that overlaps a stored window most and fits the window into
 * it.
 */
#include "core/MonitorLayout.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// The screens a file selects, in the file's order, each once; none when it names none that exist.
QList<int> selectedScreens(const QString& selection, qsizetype count)
{
    QList<int> chosen;
    for (const QString& part : selection.split(u',', Qt::SkipEmptyParts)) {
        bool number = false;
        const int index = part.trimmed().toInt(&number);
        // Non-numbers, out-of-range numbers and repeats are skipped: with 3 screens, "2, 0,2,x"
        // gives [2, 0].
        if (number && index >= 0 && index < count && !chosen.contains(index))
            chosen.append(index);
    }
    return chosen;
}

} // namespace

namespace MonitorLayout {

QList<Monitor> Layout(const QList<QRect>& screens, int primaryIndex, const QString& selectedMonitors)
{
    QList<int> chosen = selectedScreens(selectedMonitors, screens.size());
    if (chosen.isEmpty())
        for (int i = 0; i < screens.size(); ++i)
            chosen.append(i);
    // This runs after the fallback, so a selection that names only empty screens yields no
    // monitors.
    chosen.removeIf([&](int i) { return screens.at(i).isEmpty(); });
    if (chosen.isEmpty())
        return {};
    const int primary = chosen.contains(primaryIndex) ? primaryIndex : chosen.first();
    if (chosen.size() > MaxMonitors) {
        chosen.removeOne(primary);
        // Example: 20 chosen with primary 5 leaves 19 after the removal, 15 after the resize, and
        // 16 once the primary is put back in front.
        chosen.resize(MaxMonitors - 1);
        chosen.prepend(primary);
    }

    // With the primary at (1920,0), a screen at (0,0) becomes (-1920,0), which is why negative
    // coordinates can occur.
    const QPoint origin = screens.at(primary).topLeft();
    QList<Monitor> monitors{{screens.at(primary).translated(-origin), true, primary}};
    for (const int i : std::as_const(chosen))
        if (i != primary)
            monitors.append({screens.at(i).translated(-origin), false, i});
    return monitors;
}

QRect Bounds(const QList<Monitor>& monitors)
{
    // A default QRect is null, and uniting with a null rectangle gives the other one, so the first
    // monitor seeds the bounds.
    QRect bounds;
    for (const Monitor& monitor : monitors)
        bounds |= monitor.rect;
    return bounds;
}

std::optional<QRect> PlaceOnScreen(const QRect& place, const QList<QRect>& areas)
{
    if (place.isEmpty())
        return std::nullopt;
    // In 64 bits: the ends of a place far out overflow int.
    const auto overlap = [&](const QRect& area) {
        const qint64 width =
            std::min<qint64>(qint64(place.x()) + place.width(), qint64(area.x()) + area.width()) -
            std::max(place.x(), area.x());
        const qint64 height =
            std::min<qint64>(qint64(place.y()) + place.height(), qint64(area.y()) + area.height()) -
            std::max(place.y(), area.y());
        // Rectangles that do not meet give a zero or negative width or height, which counts as no
        // overlap.
        return width > 0 && height > 0 ? width * height : 0;
    };
    const QRect* best = nullptr;
    qint64 bestOverlap = 0;
    for (const QRect& area : areas)
        if (const qint64 shared = area.isEmpty() ? 0 : overlap(area); shared > bestOverlap) {
            best = &area;
            bestOverlap = shared;
        }
    if (!best)
        return std::nullopt;
    // The size is shrunk first, so each clamp's upper limit is never below its lower one. On an
    // area at 0,0 of 1024 by 768, a 800-wide window at x=500 moves to x=224.
    const QSize size = place.size().boundedTo(best->size());
    const int x = std::clamp(place.x(), best->x(), best->x() + best->width() - size.width());
    const int y = std::clamp(place.y(), best->y(), best->y() + best->height() - size.height());
    return QRect(QPoint(x, y), size);
}

} // namespace MonitorLayout
