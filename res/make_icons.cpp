// Draws an edition's program icon as PNG files, one per size, at build time:
//
//   make_icons <folder> <coin colour> <sign colour> <size>...
//
// writes <folder>/<size>.png for every size.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "app/program_icon.h"

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: make_icons <folder> <coin colour> <sign colour> <size>...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    for (int i = 4; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString file = QStringLiteral("%1/%2.png").arg(folder).arg(size);
        if (!DrawProgramIcon(size, QColor(argv[2]), QColor(argv[3])).save(file)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
