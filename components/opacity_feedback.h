#pragma once
// The press and hover feedback the kit's buttons share: the button is drawn
// through an opacity effect while it is pressed (0.5) or hovered (0.7).
//
// The effect lives in the widget's one graphics-effect slot, which
// WidgetExtension::set_enable also uses to dim a disabled widget (0.3). So the
// feedback acts only while the widget is enabled: a pointer leaving a dimmed
// button must not take its dimming away.

class QPainter;
class QRect;
class QWidget;

namespace clavory::opacity_feedback {

inline constexpr double Pressed = 0.5;
inline constexpr double Hovered = 0.7;

// Puts a new opacity effect of `opacity` on an enabled widget, replacing the one it had.
void show(QWidget* widget, double opacity);
// Takes the effect off an enabled widget.
void clear(QWidget* widget);

// The hover highlight of the icon buttons: white at alpha 26, rounded, no outline.
void paint_highlight(QPainter& painter, const QRect& rect, int radius);

}  // namespace clavory::opacity_feedback
