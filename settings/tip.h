#pragma once
// The tip bubble of the settings page's help buttons.

#include "components/notices/tool_tip.h"

namespace clavory {

class Tip : public ToolTip {
    Q_OBJECT

public:
    Tip(QWidget* view, QWidget* target, QPoint target_position, QWidget* parent)
        : ToolTip(view, target, target_position, parent)
    {
    }
};

}  // namespace clavory
