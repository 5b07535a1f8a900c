#pragma once
// The clip block of an audio clip: tinted green, with the default audio picture.

#include "components/track/track.h"

namespace clavory {

class AudioTrack : public Track {
    Q_OBJECT

public:
    // The picture is kept but never shown: audio blocks show the default one.
    AudioTrack(QString name, QPixmap icon, qint64 duration, qint64 offset, QWidget* parent = nullptr,
               StyleSource style = OwnStyle);

    // Traces only; the row controls own muting, soloing and the channels.
    void edit_channels();
    void mute();
    void play();

private:
    void _set_style_sheet();
    void _setup_ui();
};

}  // namespace clavory
