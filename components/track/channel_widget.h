#pragma once
// One row of the channel mixer: "CH" and the channel's number, a volume slider
// that starts at the channel's volume, and the channel's name. A channel that
// carries muted audio timecode shows "AudioTC(muted)" in place of slider and name.

#include <memory>

#include <QWidget>

#include "components/track/channel.h"

namespace clavory {

class Slider;

class ChannelWidget : public QWidget {
    Q_OBJECT

public:
    explicit ChannelWidget(std::shared_ptr<Channel> item);

    Slider* slider() const { return _slider; }

private:
    void _setup_ui();
    // Every change of the slider's value becomes the channel's volume.
    void on_slider_changed();

    std::shared_ptr<Channel> _item;
    Slider* _slider = nullptr;
};

}  // namespace clavory
