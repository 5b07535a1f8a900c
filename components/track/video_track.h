#pragma once
// The clip block of a video clip: tinted blue, with the clip's small picture.

#include "components/track/track.h"

namespace clavory {

class VideoTrack : public Track {
    Q_OBJECT

public:
    VideoTrack(QString name, QPixmap icon, qint64 duration, qint64 offset, QWidget* parent = nullptr,
               StyleSource style = OwnStyle);

    void enable();
    void disable();

private:
    void _set_style_sheet();
    void _setup_ui();
};

}  // namespace clavory
