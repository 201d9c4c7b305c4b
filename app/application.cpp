#include "app/application.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include "app/outside_world.h"

int RunProgram(int argc, char** argv, const ProgramInfo& info, const DialogFactory& makeDialog)
{
    // The layout is computed in physical pixels from the real DPI.
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(info.name));
    QApplication::setOrganizationName(QString::fromLatin1(info.name));
    QApplication::setApplicationVersion(QStringLiteral(NUMORA_VERSION));
    QApplication::setWindowIcon(ProgramIcon());

    DesktopWorld world;
    const std::unique_ptr<QDialog> dialog = makeDialog(world);
    dialog->exec();
    return 0;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // A gold coin with a blue euro sign: the till's two colours.
        const qreal edge = size / 16.0;
        p.setPen(QPen(QColor(0x8a, 0x6d, 0x1c), edge));
        p.setBrush(QColor(0xf2, 0xc9, 0x4c));
        p.drawEllipse(QRectF(edge, edge, size - 2 * edge, size - 2 * edge));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(int(size * 0.62));
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0, 0, 255));
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString(QChar(0x20AC)));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
