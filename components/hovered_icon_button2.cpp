/*
 * Draws a highlight first and the ordinary button on top of it, so the icon stays above the
 * highlight.
 */
#include "components/hovered_icon_button2.h"

#include <QPainter>

#include "components/opacity_feedback.h"

namespace clavory {

HoveredIconButton2::HoveredIconButton2(const QString& text, const QIcon& icon, const QSize& icon_size,
                                       Qt::ToolButtonStyle tool_button_style, int radius)
    : FeedbackToolButton(text, icon, icon_size, tool_button_style), _radius(radius)
{
}

QRect HoveredIconButton2::highlight_rect() const
{
    // A 20 x 20 icon gives a 24 x 24 highlight, 2 px more on every side.
    QRect rect(QPoint(0, 0), iconSize() + QSize(4, 4));
    rect.moveCenter(this->rect().center());
    return rect;
}

void HoveredIconButton2::paintEvent(QPaintEvent* event)
{
    // The painter must end with this block, because the base class then paints the same widget.
    if (isEnabled() && is_hovered() && !isDown()) {
        QPainter painter(this);
        opacity_feedback::paint_highlight(painter, highlight_rect(), _radius);
    }
    FeedbackToolButton::paintEvent(event);
}

}  // namespace clavory
