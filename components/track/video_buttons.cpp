/*
 * Turns clicks on the two toggles of a video row into signals that carry the row's sources, and
 * dims or restores the row's blocks on the way. The row is held weakly, so once it is deleted the
 * signals still go out and only the dimming is skipped.
 */
#include "components/track/video_buttons.h"

#include <cstdio>

#include <QHBoxLayout>

#include "components/toggle_button.h"
#include "components/track/track_line.h"

namespace clavory {

VideoButtons::VideoButtons(int number, TrackLine* track_line, QStringList sources)
    : QWidget(nullptr), _number(number), _track_line(track_line), _sources(std::move(sources))
{
    setContentsMargins(0, 0, 0, 0);
    setMinimumHeight(30);
    auto* layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    name_button = new ToggleButton(QStringLiteral("V%1").arg(_number), QStringLiteral("track"));
    connect(name_button, &ToggleButton::clicked, this, &VideoButtons::on_solo);
    layout->addWidget(name_button, 1);
    btn = new ToggleButton(QString(), QStringLiteral("eye"));
    connect(btn, &ToggleButton::clicked, this, &VideoButtons::hide_video);
    layout->addWidget(btn, 0);
    setFixedWidth(120);
}

// Flips the state in both directions, going by _visible and not by the eye's check state: after
// set_visible(false) the next call shows the row.
void VideoButtons::hide_video()
{
    if (!_visible) {
        _visible = true;
        if (_track_line) _track_line->active();
    } else {
        _visible = false;
        if (_track_line) _track_line->deactive();
    }
    std::printf("visible %s\n", _visible ? "True" : "False");
    std::fflush(stdout);
    emit visible_changed(_sources, _visible);
}

void VideoButtons::set_number(int n)
{
    _number = n;
    name_button->setText(QStringLiteral("V%1").arg(n));
}

// Reports the check state as it stands at the call.
void VideoButtons::on_solo() { emit play_clicked(_sources, name_button->isChecked()); }

}  // namespace clavory
