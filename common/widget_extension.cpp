/*
 * Dims widgets, detects a closed window and breaks text into lines. The font overload of
 * wrap_line() only supplies a measure. The other one walks the text once by code point, keeping
 * the running width and the last place to break.
 */
#include "common/widget_extension.h"

#include <QGraphicsOpacityEffect>
#include <QList>
#include <QWidget>

namespace clavory {

void WidgetExtension::set_enable(QWidget* widget, bool enable)
{
    widget->setEnabled(enable);
    if (enable) {
        // setGraphicsEffect() deletes the effect the widget carries, also one set elsewhere, so a
        // pointer kept to it must not be used afterwards.
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.3);
    widget->setGraphicsEffect(effect);
}

bool WidgetExtension::window_closed(const QWidget* widget)
{
    const QWidget* window = widget->window();
    // Hidden after an explicit show or hide: a close hides the window.
    return window->isHidden() && window->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

QString WidgetExtension::wrap_line(const QFontMetrics& font, const QString& text, int max_line_width)
{
    return wrap_line([&font](const QString& character) { return font.boundingRect(character).width(); }, text,
                     max_line_width);
}

QString WidgetExtension::wrap_line(const std::function<int(const QString&)>& measure, const QString& text,
                                   int max_line_width)
{
    const QString line_break = QStringLiteral("\n");
    const QList<uint> codes = text.toUcs4();

    int count = 0;
    int last_count = 0;
    QList<QString> chars;
    qsizetype break_pos = 0;
    bool is_break_alpha = true;
    qsizetype n_inside_break = 0;

    for (qsizetype i = 0; i < codes.size(); ++i) {
        const char32_t code = codes[i];
        const QString c = QString::fromUcs4(&code, 1);
        const bool is_space = code == U' ';
        const int length = measure(c);
        count += length;
        // A space 1 wide marks a place to break. A wider character clears that, so the line then
        // breaks in front of the character that overflows.
        if (is_space || length > 1) {
            break_pos = i + n_inside_break;
            last_count = count;
            is_break_alpha = length == 1;
        }
        if (count <= max_line_width) {
            chars.append(c);
            continue;
        }
        if (break_pos > 0 && is_break_alpha) {
            if (!is_space) {
                // With each character 1 wide and a limit of 4, "ab cd" overflows at d with count
                // 5: the space at index 2 becomes the break, and count drops by 3 to 2, the width
                // of "cd".
                if (break_pos < chars.size()) chars[break_pos] = line_break;
                chars.append(c);
                if (last_count != 0) {
                    count -= last_count;
                    last_count = 0;
                } else {
                    chars.insert(std::min(i, chars.size()), line_break);
                    break_pos = i;
                    n_inside_break += 1;
                }
            } else {
                chars.append(line_break);
                count = 0;
                last_count = 0;
            }
        } else {
            // With letters 3 wide and a limit of 7, "abc" reaches 9 at c, so the break goes before
            // c and count restarts at 3.
            chars.append(line_break);
            chars.append(c);
            count = length;
        }
    }
    return chars.join(QString());
}

}  // namespace clavory
