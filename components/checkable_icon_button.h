#pragma once
// A HoveredIconButton with a second icon for its checked state: it shows
// `checked_icon` while checked and `icon` otherwise, switching on every
// toggled(). It starts with `icon` and is checkable only once the caller makes it so.

#include "components/hovered_icon_button.h"

namespace clavory {

class CheckableIconButton : public HoveredIconButton {
    Q_OBJECT
public:
    CheckableIconButton(const QString& text, const QIcon& icon, const QIcon& checked_icon, const QSize& icon_size,
                        Qt::ToolButtonStyle tool_button_style);

private:
    QIcon _icon;
    QIcon _checked_icon;
};

}  // namespace clavory
