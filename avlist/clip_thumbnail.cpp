#include "avlist/clip_thumbnail.h"

#include <cstdint>
#include <limits>

#include <QImage>

#include "common/utils/style_sheet.h"

namespace clavory {

bool has_usable_picture(const MediaFileInfo& info)
{
    if (info.imageWidth <= 0 || info.imageHeight <= 0) return false;
    // QImage takes the row length as an int.
    if (info.imageWidth > std::numeric_limits<int>::max() / 4) return false;
    const std::uint64_t needed =
        static_cast<std::uint64_t>(info.imageWidth) * static_cast<std::uint64_t>(info.imageHeight) * 4u;
    return info.imageData.size() >= needed;
}

QPixmap clip_thumbnail(const MediaFileInfo& info, int width, double aspect_ratio)
{
    if (info.videoTracks.empty()) {
        return QPixmap(QStringLiteral(":/images/audio_default.png")).scaledToWidth(width, Qt::SmoothTransformation);
    }
    if (!has_usable_picture(info)) {
        return QPixmap(QStringLiteral(":/images/video_default.png")).scaledToWidth(width, Qt::SmoothTransformation);
    }
    // A view over the record's bytes, rows of width x 4 bytes; the cut copies them.
    const QImage view(info.imageData.data(), info.imageWidth, info.imageHeight, info.imageWidth * 4,
                      QImage::Format_RGB32);
    const QRect cut = clipped_rect(view.width(), view.height(), aspect_ratio);
    QPixmap pixmap = QPixmap::fromImage(view.copy(cut)).scaledToWidth(width, Qt::SmoothTransformation);
    set_pixmap_rounded(pixmap, 4);
    return pixmap;
}

}  // namespace clavory
