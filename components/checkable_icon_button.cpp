/*
 * Keeps both icons and swaps them on toggled(), so the picture follows the checked state whether a
 * click or setChecked() changed it.
 */
#include "components/checkable_icon_button.h"

namespace clavory {

CheckableIconButton::CheckableIconButton(const QString& text, const QIcon& icon, const QIcon& checked_icon,
                                         const QSize& icon_size, Qt::ToolButtonStyle tool_button_style)
    : HoveredIconButton(text, icon, icon_size, tool_button_style), _icon(icon), _checked_icon(checked_icon)
{
    connect(this, &QToolButton::toggled, this, [this](bool checked) { setIcon(checked ? _checked_icon : _icon); });
}

}  // namespace clavory
