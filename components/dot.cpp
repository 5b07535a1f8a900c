/*
 * Draws one circle routine onto two kinds of surface: the widget in its paint event and an icon's
 * pixmap. Both use the same diameter for the surface and the circle, so the circle touches all
 * four edges.
 */
#include "components/dot.h"

#include <QPainter>
#include <QPixmap>

namespace clavory {

namespace {

void paint_circle(QPainter& painter, const QColor& color, int diameter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(0, 0, diameter, diameter));
}

}  // namespace

Dot::Dot(const QColor& color, int diameter, QWidget* parent) : QWidget(parent), _color(color), _diameter(diameter)
{
    setFixedSize(_diameter, _diameter);
}

void Dot::update_color(const QColor& color)
{
    _color = color;
    repaint();
}

void Dot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint_circle(painter, _color, _diameter);
}

QIcon DotIcon(const QColor& color, int diameter)
{
    QPixmap pixmap(diameter, diameter);
    // A new pixmap's pixels are undefined until filled; without this the corners round the circle
    // could show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint_circle(painter, color, diameter);
    painter.end();  // the icon must be built from the finished picture
    return QIcon(pixmap);
}

}  // namespace clavory
