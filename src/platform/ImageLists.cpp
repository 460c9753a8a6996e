#include "platform/ImageLists.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

namespace {

QIcon square(int index, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(QColor::fromHsv((index * 37) % 360, 160, 220));
    painter.drawRect(1, 1, size - 3, size - 3);
    return QIcon(pixmap);
}

} // namespace

namespace ImageLists {

QIcon icon16(int index)
{
    return index < 0 ? QIcon() : square(index, 16);
}

QIcon icon24(int index)
{
    return index < 0 ? QIcon() : square(index, 24);
}

QIcon trayIcon(int index)
{
    return square(index, 22);
}

int trayIconCount()
{
    return 4;
}

} // namespace ImageLists
