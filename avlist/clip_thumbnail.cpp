#include "avlist/clip_thumbnail.h"

#include <cstdint>
#include <limits>

#include <QHash>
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

namespace {

// The sound and video pictures, read and scaled once per width: an import of
// many clips without pictures shares them (pixmaps share their data).
QPixmap default_picture(const QString& resource, int width)
{
    // Kept to the end of the program, past the application's own end.
    static auto* scaled = new QHash<std::pair<QString, int>, QPixmap>;
    const auto key = std::pair{resource, width};
    auto found = scaled->constFind(key);
    if (found == scaled->constEnd()) {
        found = scaled->insert(key, QPixmap(resource).scaledToWidth(width, Qt::SmoothTransformation));
    }
    return *found;
}

}  // namespace

QPixmap clip_thumbnail(const MediaFileInfo& info, int width, double aspect_ratio)
{
    if (info.videoTracks.empty()) return default_picture(QStringLiteral(":/images/audio_default.png"), width);
    if (!has_usable_picture(info)) return default_picture(QStringLiteral(":/images/video_default.png"), width);
    // A view over the record's bytes, rows of width x 4 bytes; the cut copies them.
    const QImage view(info.imageData.data(), info.imageWidth, info.imageHeight, info.imageWidth * 4,
                      QImage::Format_RGB32);
    const QRect cut = clipped_rect(view.width(), view.height(), aspect_ratio);
    QPixmap pixmap = QPixmap::fromImage(view.copy(cut)).scaledToWidth(width, Qt::SmoothTransformation);
    set_pixmap_rounded(pixmap, 4);
    return pixmap;
}

QSize clip_thumbnail_size(const MediaFileInfo& info, int width, double aspect_ratio)
{
    if (info.videoTracks.empty()) return default_picture(QStringLiteral(":/images/audio_default.png"), width).size();
    if (!has_usable_picture(info)) return default_picture(QStringLiteral(":/images/video_default.png"), width).size();
    // As the scaling rounds a rectangle mapped by the factor width / cut width.
    const QRect cut = clipped_rect(info.imageWidth, info.imageHeight, aspect_ratio);
    if (cut.width() <= 0 || width <= 0) return {};
    const double factor = static_cast<double>(width) / cut.width();
    return {qRound(factor * cut.width()), qRound(factor * cut.height())};
}

}  // namespace clavory
