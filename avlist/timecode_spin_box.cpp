/*
 * Keeps the text and the frame count in step both ways. Typed text goes through on_text_changed()
 * to setValue(), which ends in on_value_changed(); that method keeps the text if it stands for the
 * value and rewrites it if not. While _editing is set, textFromValue() returns the typed text, so
 * the base class does not reformat it during typing.
 */
#include "avlist/timecode_spin_box.h"

#include <cmath>

#include <QLineEdit>

#include "common/utils/media_files.h"
#include "common/utils/text_format.h"

namespace clavory {

TimecodeSpinBox::TimecodeSpinBox(std::function<double()> get_fps, QWidget* parent)
    : QSpinBox(parent), _get_fps(std::move(get_fps))
{
    connect(lineEdit(), &QLineEdit::textChanged, this, &TimecodeSpinBox::on_text_changed);
}

double TimecodeSpinBox::fps() const
{
    const double rate = _get_fps ? _get_fps() : 0;
    return rate != 0 && std::isfinite(rate) ? rate : 25;
}

double TimecodeSpinBox::frames_of(const QString& text, double fps)
{
    return round_half_even(timecode_to_seconds(text, fps).value_or(0) * fps);
}

QString TimecodeSpinBox::textFromValue(int value) const
{
    if (_editing) return _editing_text;
    const double rate = fps();
    return formatted_timecode(value / rate, rate);
}

void TimecodeSpinBox::setValue(int value)
{
    QSpinBox::setValue(value);
    on_value_changed(value);
}

void TimecodeSpinBox::on_text_changed(const QString& timecode_text)
{
    _editing = true;
    _editing_text = timecode_text;
    const double rate = fps();
    // Bounded as a double, so the cast to int below stays in range.
    const double frames = qBound<double>(-MaxInt, frames_of(timecode_text, rate), MaxInt);
    setValue(static_cast<int>(frames));
}

void TimecodeSpinBox::on_value_changed(int value)
{
    const double rate = fps();
    // Ends the round trip between text and value: 00:00:02:00 typed at 25 fps gives 50 frames, the
    // same 50 is found here and the text stays.
    if (frames_of(_editing_text, rate) == value) return;
    _editing = false;
    _editing_text.clear();
    // A text that differs from the one shown comes back through on_text_changed.
    lineEdit()->setText(formatted_timecode(value / rate, rate));
}

}  // namespace clavory
