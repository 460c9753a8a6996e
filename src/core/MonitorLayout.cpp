#include "core/MonitorLayout.h"

#include <QStringList>

#include <utility>

namespace {

// The screens a file selects, in the file's order, each once; none when it names none that exist.
QList<int> selectedScreens(const QString& selection, qsizetype count)
{
    QList<int> chosen;
    for (const QString& part : selection.split(u',', Qt::SkipEmptyParts)) {
        bool number = false;
        const int index = part.trimmed().toInt(&number);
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
    chosen.removeIf([&](int i) { return screens.at(i).isEmpty(); });
    if (chosen.isEmpty())
        return {};
    const int primary = chosen.contains(primaryIndex) ? primaryIndex : chosen.first();
    if (chosen.size() > MaxMonitors) {
        chosen.removeOne(primary);
        chosen.resize(MaxMonitors - 1);
        chosen.prepend(primary);
    }

    const QPoint origin = screens.at(primary).topLeft();
    QList<Monitor> monitors{{screens.at(primary).translated(-origin), true, primary}};
    for (const int i : std::as_const(chosen))
        if (i != primary)
            monitors.append({screens.at(i).translated(-origin), false, i});
    return monitors;
}

QRect Bounds(const QList<Monitor>& monitors)
{
    QRect bounds;
    for (const Monitor& monitor : monitors)
        bounds |= monitor.rect;
    return bounds;
}

} // namespace MonitorLayout
