/*
 * Builds an icon tool button that gives visible feedback on press and release and remembers
 * whether the pointer is over it. The four event handlers update that state first and then pass
 * the event to QToolButton.
 */
#include "components/feedback_tool_button.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include "components/opacity_feedback.h"

namespace clavory {

FeedbackToolButton::FeedbackToolButton(const QString& text, const QIcon& icon, const QSize& icon_size,
                                       Qt::ToolButtonStyle tool_button_style, QWidget* parent)
    : QToolButton(parent)
{
    setText(text);
    setIcon(icon);
    setIconSize(icon_size);
    setToolButtonStyle(tool_button_style);
    setAutoRaise(false);
    setCheckable(false);
}

void FeedbackToolButton::mousePressEvent(QMouseEvent* event)
{
    opacity_feedback::show(this, opacity_feedback::Pressed);
    QToolButton::mousePressEvent(event);
}

void FeedbackToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler can emit clicked, so the effect comes off before connected slots run.
    opacity_feedback::clear(this);
    QToolButton::mouseReleaseEvent(event);
}

void FeedbackToolButton::enterEvent(QEnterEvent* event)
{
    // The repaint lets subclasses that draw by is_hovered() follow the change.
    _hovered = true;
    update();
    QToolButton::enterEvent(event);
}

void FeedbackToolButton::leaveEvent(QEvent* event)
{
    _hovered = false;
    update();
    QToolButton::leaveEvent(event);
}

}  // namespace clavory
