/*
 * Draws a picture through Qt's shared pixmap cache, keyed by its path, or hands the painter to a
 * fallback.
 */
#include "components/resource_picture.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace clavory {

void paint_resource_picture(QPainter& painter, const QString& path, const QRect& target,
                            const std::function<void(QPainter&, const QRectF&)>& stand_in)
{
    QPixmap picture;
    if (!QPixmapCache::find(path, &picture)) {
        picture.load(path);
        // A failed load is not cached, so a missing picture is tried again on each paint.
        if (!picture.isNull()) QPixmapCache::insert(path, picture);
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture.isNull())
        painter.drawPixmap(target, picture);
    else
        stand_in(painter, QRectF(target));
    painter.restore();
}

}  // namespace clavory
