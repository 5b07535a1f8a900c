/*
 * Builds a clip block on Track's shared layout with a rounded picture, and fades it through an
 * opacity effect.
 */
#include "components/track/video_track.h"

#include <QGraphicsOpacityEffect>

#include "common/utils/style_sheet.h"

namespace clavory {

VideoTrack::VideoTrack(QString name, QPixmap icon, qint64 duration, qint64 offset, QWidget* parent, StyleSource style)
    : Track(std::move(name), std::move(icon), duration, offset, parent)
{
    // With RowStyle the tint comes from the row's sheet, which saves a sheet per block.
    if (style == OwnStyle) _set_style_sheet();
    _setup_ui();
}

void VideoTrack::_set_style_sheet()
{
    setStyleSheet(QStringLiteral(".clavory--VideoTrack { background: rgba(0, 124, 255, 0.3); height: 30px; }"));
}

void VideoTrack::_setup_ui()
{
    QPixmap picture = icon();
    if (!picture.isNull()) set_pixmap_rounded(picture, 2);
    setup_layout(picture, {}, false);
}

// Setting a null effect deletes the installed one, which restores full opacity.
void VideoTrack::enable() { setGraphicsEffect(nullptr); }

void VideoTrack::disable()
{
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.3);
    setGraphicsEffect(effect);
}

}  // namespace clavory
