#pragma once
// The volume popup over the player's volume button: a frameless popup window
// with a vertical slider from 0 to 100 on a dark rounded panel, centred above
// the button. Each change of the slider is announced as a fraction from 0 to 1.
// The popup frees itself when it closes.

#include <QWidget>

namespace clavory {

class Slider;

class VolumeController : public QWidget {
    Q_OBJECT

public:
    explicit VolumeController(QWidget* parent = nullptr);

    void setup();
    QWidget* volume_slider();
    // The slider at value × 100, truncated toward zero.
    void set_volume(double value);
    void on_slider_value_changed(int value);

    // Where a popup of the inner view's size hint stands against a target.
    static QPoint placement(const QPoint& target_top_left, int target_width, const QSize& view_size);

    QWidget* view() const { return _view; }
    Slider* slider = nullptr;

signals:
    void volume_changed(double volume);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _view = nullptr;
};

}  // namespace clavory
