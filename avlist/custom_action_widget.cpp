/*
 * Switches a menu row between a highlighted and a plain look by replacing its style sheet, and
 * fades it through a graphics effect. hover() and unhover() work as a pair: the second clears both
 * the highlight and any fade the first set.
 */
#include "avlist/custom_action_widget.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>

namespace clavory {

CustomActionWidget::CustomActionWidget(QWidget* parent) : QWidget(parent)
{
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    setMouseTracking(true);
}

void CustomActionWidget::hover()
{
    // A row's labels take no colour from the row itself: the second rule turns them white.
    setStyleSheet(QStringLiteral("clavory--CustomActionWidget { background: rgba(255, 191, 0, 0.5); color: #FFFFFF; "
                                 "border-radius: 8px; } clavory--CustomActionWidget QLabel { color: #FFFFFF; }"));
    if (_mouse_left_button_pressed()) set_opacity(0.5);
}

void CustomActionWidget::unhover()
{
    setStyleSheet(QStringLiteral("clavory--CustomActionWidget {}"));
    remove_opacity();
}

void CustomActionWidget::set_opacity(double value)
{
    auto* effect = new QGraphicsOpacityEffect;
    effect->setOpacity(value);
    // The widget owns the effect and deletes the one it replaces.
    setGraphicsEffect(effect);
}

void CustomActionWidget::remove_opacity() { setGraphicsEffect(nullptr); }

bool CustomActionWidget::_mouse_left_button_pressed()
{
    return (QApplication::mouseButtons() & Qt::LeftButton) != 0;
}

}  // namespace clavory
