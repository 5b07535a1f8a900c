#pragma once
// The kit's slider: a press anywhere off the handle jumps straight to the value
// under the pointer (no page steps), and a move with the left button held makes
// the value follow the pointer's own position, also in a drag that began on the
// handle. Orientation, range and the look are the holder's; until it sets them
// they are QSlider's (vertical, 0 to 99).
//
// Signals are QAbstractSlider's: a jump sets the value (valueChanged) and then
// emits sliderPressed, so a listener of sliderPressed reads the new value; every
// move with the left button held emits sliderMoved exactly once, with the value.

#include <QSlider>

class QMouseEvent;

namespace clavory {

class Slider : public QSlider {
    Q_OBJECT
public:
    // The value is bounded by the range in force now, QSlider's 0 to 99; a holder
    // that widens the range and needs a larger value sets it again.
    explicit Slider(int value = 0, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Sets the value for a point in the slider's own coordinates, spread evenly
    // over its whole width (horizontal) or height (vertical, bottom is the
    // minimum unless the appearance is inverted).
    void _position_to_value(const QPoint& pos);
};

}  // namespace clavory
