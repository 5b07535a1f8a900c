#pragma once
// The function bar's icon button: pressed it is drawn at opacity 0.5, and while
// it is enabled and hovered or pressed a soft highlight (white at alpha 26, a
// rounded rectangle of the icon's size) lies over the icon, centred across the
// button and 2 px below its top edge. Made without a parent.

#include "components/feedback_tool_button.h"

namespace clavory {

class HoveredIconButton : public FeedbackToolButton {
    Q_OBJECT
public:
    HoveredIconButton(const QString& text, const QIcon& icon, const QSize& icon_size,
                      Qt::ToolButtonStyle tool_button_style, int radius = 6);

    // Where the highlight goes, in the button's coordinates.
    QRect highlight_rect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _radius;
};

}  // namespace clavory
