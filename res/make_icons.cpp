// Draws an edition's program icon at build time:
//
//   make_icons <folder> <coin colour> <sign colour> <size>...
//       writes <folder>/<size>.png for every size;
//   make_icons <file>.ico <coin colour> <sign colour> <size>...
//       writes one Windows icon file holding every size.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>

#include "app/program_icon.h"

namespace {

void PutLe16(QByteArray& out, int v)
{
    const quint16 le = qToLittleEndian(static_cast<quint16>(v));
    out.append(reinterpret_cast<const char*>(&le), 2);
}
void PutLe32(QByteArray& out, quint32 v)
{
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// An .ico file with PNG images, which Windows reads since Vista: a header,
// one directory entry per size, then the images.
QByteArray IcoFile(const QList<QByteArray>& pngs, const QList<int>& sizes)
{
    QByteArray out;
    PutLe16(out, 0);  // reserved
    PutLe16(out, 1);  // an icon
    PutLe16(out, static_cast<int>(pngs.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(pngs.size());
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        const int side = sizes[i] >= 256 ? 0 : sizes[i];  // 0 stands for 256
        out.append(static_cast<char>(side));
        out.append(static_cast<char>(side));
        out.append('\0');  // no palette
        out.append('\0');
        PutLe16(out, 1);   // planes
        PutLe16(out, 32);  // bits per pixel
        PutLe32(out, static_cast<quint32>(pngs[i].size()));
        PutLe32(out, offset);
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        out += png;
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: make_icons <folder>|<file.ico> <coin colour> <sign colour> <size>...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString target = QString::fromLocal8Bit(argv[1]);
    const bool ico = target.endsWith(QStringLiteral(".ico"), Qt::CaseInsensitive);
    QDir().mkpath(ico ? QFileInfo(target).absolutePath() : target);
    QList<QByteArray> pngs;
    QList<int> sizes;
    for (int i = 4; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QImage image = DrawProgramIcon(size, QColor(argv[2]), QColor(argv[3]));
        if (ico) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            pngs.append(png);
            sizes.append(size);
            continue;
        }
        const QString file = QStringLiteral("%1/%2.png").arg(target).arg(size);
        if (!image.save(file)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    if (ico) {
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(IcoFile(pngs, sizes)) < 0 || !out.flush()) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
