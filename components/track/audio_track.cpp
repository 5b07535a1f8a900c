/*
 * Adapts the general clip block to audio by choosing its tint and its picture; the layout itself
 * is built by the base class.
 */
#include "components/track/audio_track.h"

#include <cstdio>

#include "common/utils/style_sheet.h"

namespace clavory {

AudioTrack::AudioTrack(QString name, QPixmap icon, qint64 duration, qint64 offset, QWidget* parent, StyleSource style)
    : Track(std::move(name), std::move(icon), duration, offset, parent)
{
    if (style == OwnStyle) _set_style_sheet();
    _setup_ui();
}

void AudioTrack::_set_style_sheet()
{
    // Style sheets write the namespace separator as two dashes, and the leading dot matches this
    // exact class, not classes derived from it.
    setStyleSheet(QStringLiteral(".clavory--AudioTrack { background: rgba(0, 255, 153, 0.3); "
                                 "color: rgba(204, 204, 204, 1); }"));
}

void AudioTrack::_setup_ui()
{
    setup_layout(resource_pixmap(QStringLiteral(":/images/track_audio_default.png")), Qt::AlignVCenter, true);
}

void AudioTrack::edit_channels() { std::puts("edit channels"); }
void AudioTrack::mute() { std::puts("mute track"); }
void AudioTrack::play() { std::puts("play track"); }

}  // namespace clavory
