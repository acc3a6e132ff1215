/*
 * Paints a bold white letter on a filled, darker-outlined disc in a transparent square pixmap and
 * returns it as an icon.
 */
#include "GalleryIcons.h"

#include <QPainter>
#include <QPixmap>

QIcon MakeSampleIcon(const QColor& colour, const QString& letter, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(150));
    // The half-pixel inset and size - 1 keep the antialiased outline inside the pixmap, so its
    // edge is not clipped.
    painter.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    QFont font = painter.font();
    font.setPixelSize(size * 2 / 3);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}
