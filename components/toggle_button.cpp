/*
 * Turns a push button into a checkable one; the constructor with a style name runs the plain one
 * first.
 */
#include "components/toggle_button.h"

#include <QVariant>

namespace clavory {

ToggleButton::ToggleButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setCheckable(true);
    setChecked(false);
}

ToggleButton::ToggleButton(const QString& text, const QString& style_name, QWidget* parent)
    : ToggleButton(text, parent)
{
    setProperty("style", style_name);
}

}  // namespace clavory
