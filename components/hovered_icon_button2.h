#pragma once
// The media panel header's icon button: while it is enabled, hovered and not
// pressed, a soft highlight (white at alpha 26, 4 px larger than the icon,
// rounded by `radius`) lies behind the icon in the middle of the button;
// pressed it is drawn at opacity 0.5 instead. The highlight shows where the
// button's own background is transparent, as the header's sheet makes it
// (.clavory--HoveredIconButton2 { background: none }). Made without a parent.

#include "components/feedback_tool_button.h"

namespace clavory {

class HoveredIconButton2 : public FeedbackToolButton {
    Q_OBJECT
public:
    HoveredIconButton2(const QString& text, const QIcon& icon, const QSize& icon_size,
                       Qt::ToolButtonStyle tool_button_style, int radius = 4);

    // Where the highlight goes, in the button's coordinates.
    QRect highlight_rect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _radius;
};

}  // namespace clavory
