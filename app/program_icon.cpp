/*
 * Paints the coin icon at a given size, and separately gathers the PNG files built in as resources
 * into one QIcon; the second never calls the first.
 */
#include "app/program_icon.h"

#include <QDir>
#include <QFont>
#include <QPainter>

QImage DrawProgramIcon(int size, const QColor& coin, const QColor& sign)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal edge = size / 16.0;
    p.setPen(QPen(coin.darker(170), edge));
    p.setBrush(coin);
    // The pen straddles the outline: at size 64 the edge is 4, so the rim reaches from 2 to 62 and
    // is not cut off.
    p.drawEllipse(QRectF(edge, edge, size - 2 * edge, size - 2 * edge));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qMax(1, int(size * 0.62)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(sign);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString(QChar(0x20AC)));
    return image;
}

QIcon ProgramIcon()
{
    QIcon icon;
    const QDir images(QStringLiteral(":/icon"));
    for (const QString& name : images.entryList({QStringLiteral("*.png")}))
        icon.addFile(images.filePath(name));
    return icon;
}
