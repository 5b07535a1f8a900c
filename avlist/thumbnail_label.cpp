/*
 * Works out the picture's size at once but puts off the picture itself until the first paint or an
 * earlier call of ensure_picture().
 */
#include "avlist/thumbnail_label.h"

#include "avlist/clip_thumbnail.h"

namespace clavory {

ThumbnailLabel::ThumbnailLabel(MediaFileInfoPtr media_info, int width, double aspect_ratio, QWidget* parent)
    : QLabel(parent), _media_info(std::move(media_info)), _width(width), _aspect_ratio(aspect_ratio)
{
    // media_info must not be null: it is dereferenced here and when the picture is made.
    _picture_size = clip_thumbnail_size(*_media_info, _width, _aspect_ratio);
}

void ThumbnailLabel::ensure_picture()
{
    if (_made) return;
    // setPixmap() asks for another paint, which finds the flag set.
    _made = true;
    setPixmap(clip_thumbnail(*_media_info, _width, _aspect_ratio));
}

void ThumbnailLabel::paintEvent(QPaintEvent* event)
{
    ensure_picture();
    QLabel::paintEvent(event);
}

}  // namespace clavory
