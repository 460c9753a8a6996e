// Writes the program's picture as the PNG files of the desktop's hicolor icon theme:
// <folder>/<size>x<size>/apps/<name>.png for every size the theme commonly asks for.
#include "platform/ImageLists.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: %s FOLDER NAME\n", argv[0]);
        return 2;
    }
    const QString folder = arguments[1];
    const QString name = arguments[2];
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = dir + '/' + name + ".png";
        if (!QDir().mkpath(dir) || !ImageLists::programPicture(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
