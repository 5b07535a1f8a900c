#pragma once
// The model of one clip block: which file, where the placed clip stands on the
// timeline and for how long, and which part of the file it shows. All times
// are whole milliseconds on one scale (64-bit, so weeks of timeline fit).

#include <optional>

#include <QPixmap>
#include <QString>

namespace clavory {

// The kind of a clip and of a row.
enum class MediaType { Audio, Video };

struct TrackItemModel {
    // segment_id falls back to file_path when empty; source_duration to
    // duration when not given (an explicit 0 stays 0).
    TrackItemModel(QString name, qint64 duration, qint64 offset, MediaType type, QString file_path,
                   QPixmap icon = {}, QString segment_id = {}, qint64 source_in = 0,
                   std::optional<qint64> source_duration = std::nullopt)
        : name(std::move(name)),
          duration(duration),
          offset(offset),
          type(type),
          file_path(std::move(file_path)),
          icon(std::move(icon)),
          segment_id(segment_id.isEmpty() ? this->file_path : std::move(segment_id)),
          source_in(source_in),
          source_duration(source_duration.value_or(duration))
    {
    }

    QString name;
    qint64 duration;
    qint64 offset;
    MediaType type;
    QString file_path;
    QPixmap icon;  // video clips only
    QString segment_id;
    qint64 source_in;
    qint64 source_duration;
};

}  // namespace clavory
