/*
 * Builds a popup around one slider and ties it to a volume given as a fraction. A value set from
 * outside moves the slider, and the slider's change signal is sent on as a fraction, so set_volume
 * also reaches the listeners of volume_changed when the position changes. The place on screen is
 * worked out anew at each show.
 */
#include "player/volume_controller.h"

#include <algorithm>
#include <cmath>

#include <QShowEvent>
#include <QVBoxLayout>

#include "components/slider.h"

namespace clavory {

VolumeController::VolumeController(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setup();
}

void VolumeController::setup()
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    setLayout(layout);
    layout->addWidget(volume_slider());
}

QWidget* VolumeController::volume_slider()
{
    _view = new QWidget;
    _view->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(_view);
    slider = new Slider;
    slider->setRange(0, 100);
    slider->setOrientation(Qt::Vertical);
    connect(slider, &QSlider::valueChanged, this, &VolumeController::on_slider_value_changed);
    layout->addWidget(slider);
    _view->setStyleSheet(QStringLiteral("\n            background: rgba(38, 38, 38, 1);\n"
                                        "            border-radius: 8px;\n        "));
    return _view;
}

void VolumeController::set_volume(double value)
{
    const double scaled = std::trunc(value * 100.0);
    // The finite test guards the cast to int: NaN and both infinities give 0, while other values
    // are clamped first.
    slider->setValue(std::isfinite(scaled) ? int(std::clamp(scaled, 0.0, 100.0)) : 0);
}

void VolumeController::on_slider_value_changed(int value) { emit volume_changed(value / 100.0); }

QPoint VolumeController::placement(const QPoint& target_top_left, int target_width, const QSize& view_size)
{
    // A view 45 wide over a target 40 wide gives a difference of 5 and a half of 2, so the popup
    // starts 2 pixels left of the target.
    const int difference = view_size.width() - target_width;
    // Division rounded toward negative infinity: -5 gives -3.
    const int half = difference >= 0 ? difference / 2 : -((-difference + 1) / 2);
    return {target_top_left.x() - half, target_top_left.y() - view_size.height() - 6};
}

void VolumeController::showEvent(QShowEvent*)
{
    const QWidget* target = parentWidget();
    if (!target || !_view) return;
    move(placement(target->mapToGlobal(QPoint(0, 0)), target->width(), _view->sizeHint()));
}

}  // namespace clavory
