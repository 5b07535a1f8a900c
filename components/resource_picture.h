#pragma once
// Pictures of the application's resources that a control paints itself. The
// resource tree may lack a picture (a build without artwork, a renamed file):
// the control then paints a stand-in of its own, never nothing and never a crash.

#include <functional>

#include <QRect>
#include <QString>

class QPainter;

namespace clavory {

// Paints the resource picture at `path` scaled into `target`, smoothly; when it
// cannot be loaded, `stand_in` paints in its place. The painter's state is kept.
void paint_resource_picture(QPainter& painter, const QString& path, const QRect& target,
                            const std::function<void(QPainter&, const QRectF&)>& stand_in);

}  // namespace clavory
