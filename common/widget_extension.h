#pragma once
// Class-level widget helpers: dimming a disabled widget, telling a window that
// has closed, and wrapping a text to a pixel width. A class may take
// WidgetExtension as a base beside its Qt widget; it has no state.

#include <functional>

#include <QFontMetrics>
#include <QString>

class QWidget;

namespace clavory {

class WidgetExtension {
public:
    // Enables the widget without any graphics effect, or disables it under a new
    // opacity effect of 0.3 (an effect it had before is replaced and deleted).
    static void set_enable(QWidget* widget, bool enable);

    // Whether the window `widget` stands in has closed: it showed, then went.
    // A window not shown yet has not. Nothing new is shown over a closed one.
    static bool window_closed(const QWidget* widget);

    // Inserts "\n" so that the lines fit `max_line_width` pixels, measuring each
    // character by the ink width of its bounding rectangle. Spaces of one pixel
    // may turn into the line break; otherwise a line breaks right in front of the
    // character that no longer fits. Characters are never split or reordered.
    static QString wrap_line(const QFontMetrics& font, const QString& text, int max_line_width);

    // The same walk with any measure of one character (a code point as text).
    static QString wrap_line(const std::function<int(const QString&)>& measure, const QString& text,
                             int max_line_width);
};

}  // namespace clavory
