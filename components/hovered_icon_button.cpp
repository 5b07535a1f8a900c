/*
 * Draws the ordinary button first and then, while it is enabled and hovered or held down, a
 * translucent highlight over it. The order matters: painted earlier, the highlight would lie under
 * the icon.
 */
#include "components/hovered_icon_button.h"

#include <QPainter>

#include "components/opacity_feedback.h"

namespace clavory {

HoveredIconButton::HoveredIconButton(const QString& text, const QIcon& icon, const QSize& icon_size,
                                     Qt::ToolButtonStyle tool_button_style, int radius)
    : FeedbackToolButton(text, icon, icon_size, tool_button_style), _radius(radius)
{
}

QRect HoveredIconButton::highlight_rect() const
{
    const QSize icon = iconSize();
    // A 60 px wide button with a 32 px icon gets its highlight at x 14, y 2.
    return QRect((width() - icon.width()) / 2, 2, icon.width(), icon.height());
}

void HoveredIconButton::paintEvent(QPaintEvent* event)
{
    FeedbackToolButton::paintEvent(event);
    if (!isEnabled() || !(is_hovered() || isDown())) return;
    QPainter painter(this);
    opacity_feedback::paint_highlight(painter, highlight_rect(), _radius);
}

}  // namespace clavory
