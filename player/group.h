#pragma once
// One layout group of a sync result on the playback timeline: where it starts,
// how long it lasts and its member segments, with the queries the playback
// manager schedules by.

#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "common/vantor_wrapper.h"
#include "player/media_file.h"

namespace clavory {

class Group {
public:
    Group(double start_time, double duration, QList<MediaFilePtr> files);

    double start_time = 0.0;
    double duration = 0.0;
    QList<MediaFilePtr> files;

    // The first video member, in files order.
    MediaFilePtr video_file() const;
    // The video members, highest video track number first (stable).
    QList<MediaFilePtr> video_files() const;
    // The other members, in files order.
    QList<MediaFilePtr> audio_files() const;
    // The first member of that path, or none.
    MediaFilePtr find_file(const QString& filepath) const;

    // The group of one layout group, its members ordered by their start (stable)
    // and linked back to it. A segment the map lacks is skipped with a warning.
    static std::shared_ptr<Group> from_sync_group(const LayoutGroup& group, const SyncSegments& sync_file_infos);

    QString text() const;
};

using GroupPtr = std::shared_ptr<const Group>;

}  // namespace clavory
