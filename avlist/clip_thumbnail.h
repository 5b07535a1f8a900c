#pragma once
// The first-frame picture of a clip as a list row or a grid tile shows it.
//
// A clip without video shows the sound picture and one without picture data
// the video picture, both scaled to `width` and neither cut nor rounded. A
// picture is used only when its size is positive and the data holds at least
// width x height x 4 bytes; otherwise the video picture stands in for it, so a
// short or damaged buffer is never read past its end. A usable picture is cut
// centred to `aspect_ratio`, scaled smoothly to `width` and given corners of
// radius 4.

#include <QPixmap>

#include "define/records.h"

namespace clavory {

// Whether the record's picture data holds a whole picture of its stated size.
bool has_usable_picture(const MediaFileInfo& info);

QPixmap clip_thumbnail(const MediaFileInfo& info, int width, double aspect_ratio);
// The size of clip_thumbnail(info, width, aspect_ratio), found without scaling.
QSize clip_thumbnail_size(const MediaFileInfo& info, int width, double aspect_ratio);

}  // namespace clavory
