#include "components/slider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace clavory {

Slider::Slider(int value, QWidget* parent) : QSlider(parent) { setValue(value); }

void Slider::mousePressEvent(QMouseEvent* event)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint pos = event->position().toPoint();
    if (handle.contains(pos)) {
        QSlider::mousePressEvent(event);  // Qt's own handle drag; it emits sliderPressed
        return;
    }
    // No QSlider handling here: no page step, and the slider is not put down, so
    // no sliderReleased follows.
    _position_to_value(pos);
    emit sliderPressed();
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) return;
    // During a drag that began on the handle the slider is down, and setValue
    // itself reports a new position as sliderMoved. A second emission would seek
    // the player twice, so ours comes only when setValue gave none.
    bool reported = false;
    const auto watch = connect(this, &QAbstractSlider::sliderMoved, this, [&reported] { reported = true; });
    _position_to_value(event->position().toPoint());
    disconnect(watch);
    if (!reported) emit sliderMoved(value());
}

void Slider::_position_to_value(const QPoint& pos)
{
    int span = 0;
    int position = 0;
    if (orientation() == Qt::Horizontal) {
        span = width();
        position = invertedAppearance() ? width() - pos.x() : pos.x();
    } else {
        span = height();
        position = invertedAppearance() ? pos.y() : height() - pos.y();
    }
    setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), position, span, false));
}

}  // namespace clavory
