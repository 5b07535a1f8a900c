/*
 * Swaps opacity effects in and out of a widget's effect slot and paints a rounded highlight for
 * buttons that draw themselves.
 */
#include "components/opacity_feedback.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QWidget>

namespace clavory::opacity_feedback {

void show(QWidget* widget, double opacity)
{
    if (!widget->isEnabled()) return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    widget->setGraphicsEffect(effect);  // deletes the effect it replaces
}

void clear(QWidget* widget)
{
    if (!widget->isEnabled()) return;
    widget->setGraphicsEffect(nullptr);
}

void paint_highlight(QPainter& painter, const QRect& rect, int radius)
{
    // The hint, pen and brush stay set on the caller's painter, since nothing is saved or restored
    // here.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 26));
    painter.drawRoundedRect(rect, radius, radius);
}

}  // namespace clavory::opacity_feedback
