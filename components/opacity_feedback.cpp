#include "components/opacity_feedback.h"

#include <QGraphicsOpacityEffect>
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

}  // namespace clavory::opacity_feedback
