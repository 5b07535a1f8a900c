#pragma once
// A plain icon tool button (the player's transport buttons): not auto-raised,
// not checkable; while the mouse is pressed on it, it is drawn at opacity 0.5,
// and a release takes the effect off again. No hover look of its own.

#include "components/feedback_tool_button.h"

namespace clavory {

class IconButton : public FeedbackToolButton {
    Q_OBJECT
public:
    using FeedbackToolButton::FeedbackToolButton;
};

}  // namespace clavory
