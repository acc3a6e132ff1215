/*
 * Draws a named SVG from the plug-in's resources onto a transparent 32 by 32 pixmap and wraps it
 * as an icon; a drawing that cannot be read gives a null icon.
 */
#include "panel/pages/PanelIcons.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace panel {

QIcon PanelIcon(const char* name) {
    QSvgRenderer renderer(QStringLiteral(":/panel/icons/%1.svg").arg(QLatin1String(name)));
    if (!renderer.isValid()) {
        return {};
    }
    QPixmap pixmap(kPanelIconSize, kPanelIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return QIcon(pixmap);
}

}  // namespace panel
