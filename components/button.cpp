/*
 * Wraps QPushButton's mouse handling in opacity feedback: each override sets or clears the effect
 * first, then passes the event to the base class.
 */
#include "components/button.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QVariant>

#include "components/opacity_feedback.h"

namespace clavory {

Button::Button(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

Button::Button(const QString& text, const QString& style_name, QWidget* parent) : QPushButton(text, parent)
{
    // Set before the first polish, so style sheet rules on it match; a later change needs a
    // repolish.
    setProperty("style", style_name);
}

void Button::mousePressEvent(QMouseEvent* event)
{
    opacity_feedback::show(this, opacity_feedback::Pressed);
    QPushButton::mousePressEvent(event);
}

void Button::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the base call, because that call emits clicked() and its slots should see the
    // button undimmed.
    opacity_feedback::clear(this);
    QPushButton::mouseReleaseEvent(event);
}

void Button::enterEvent(QEnterEvent* event)
{
    opacity_feedback::show(this, opacity_feedback::Hovered);
    QPushButton::enterEvent(event);
}

void Button::leaveEvent(QEvent* event)
{
    opacity_feedback::clear(this);
    QPushButton::leaveEvent(event);
}

}  // namespace clavory
