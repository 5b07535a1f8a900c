/*
 * Builds playback groups from a sync result and answers lookups on their members. from_sync_group
 * resolves each layout segment by its id, creates a media file from the resolved record, orders
 * the members and links them back to the group. The lookups scan the files list in order and pass
 * over null entries, so in a group built here "first" means earliest start.
 */
#include "player/group.h"

#include <algorithm>

#include "common/app_log.h"

namespace clavory {

Group::Group(double start_time_, double duration_, QList<MediaFilePtr> files_)
    : start_time(start_time_), duration(duration_), files(std::move(files_))
{
}

MediaFilePtr Group::video_file() const
{
    for (const MediaFilePtr& file : files)
        if (file && file->is_video) return file;
    return nullptr;
}

QList<MediaFilePtr> Group::video_files() const
{
    QList<MediaFilePtr> found;
    for (const MediaFilePtr& file : files)
        if (file && file->is_video) found << file;
    // Members with equal track numbers keep their files order, so the choice between them does not
    // vary from call to call.
    std::stable_sort(found.begin(), found.end(), [](const MediaFilePtr& a, const MediaFilePtr& b) {
        return a->video_track_num > b->video_track_num;
    });
    return found;
}

QList<MediaFilePtr> Group::audio_files() const
{
    QList<MediaFilePtr> found;
    for (const MediaFilePtr& file : files)
        if (file && !file->is_video) found << file;
    return found;
}

MediaFilePtr Group::find_file(const QString& filepath) const
{
    for (const MediaFilePtr& file : files)
        if (file && file->filepath == filepath) return file;
    return nullptr;
}

std::shared_ptr<Group> Group::from_sync_group(const LayoutGroup& group, const SyncSegments& sync_file_infos)
{
    QList<std::shared_ptr<MediaFile>> members;
    for (const SyncFileInfo& segment : group.segments) {
        const QString id = QString::fromStdString(segment.segmentId);
        const auto found = sync_file_infos.find(id);
        if (found == sync_file_infos.end()) {
            app_log::warn("playback skips a segment the sync result does not list: segment={}", id);
            continue;
        }
        // Times, source and track id come from the map's record; the layout's own segment supplies
        // only the id for the lookup.
        const SyncFileInfo& info = found->second.segment;
        const bool is_video = found->second.is_video;
        const MediaFileInfoPtr& media = info.fileInfo;
        if (!media) {
            app_log::warn("playback skips a segment without its file: segment={}", id);
            continue;
        }
        std::optional<int> audio_track_id;
        if (!is_video)
            for (size_t i = 0; i < media->audioTracks.size(); ++i)
                if (media->audioTracks[i].sourceTrackID == info.audioTrackId) {
                    // Stored 1-based: a match at index 0 becomes 1. Without a match the id stays
                    // empty, which reads as a whole file.
                    audio_track_id = int(i) + 1;
                    break;
                }
        members << create_media_file(QString::fromStdString(media->sourceURL), media, info.startPos, info.length,
                                     media->videoTrackNum, QString::fromStdString(info.segmentId), info.sourceIn,
                                     is_video, audio_track_id);
    }
    // Segments that start together keep their layout order.
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a->start_time < b->start_time; });
    QList<MediaFilePtr> files;
    for (const auto& member : members) files << member;
    auto built = std::make_shared<Group>(group.startPos, group.length, files);
    // The links can only be set once the shared group exists, and through the non-const members,
    // since files holds pointers to const. The link is weak, so group and members do not keep each
    // other alive.
    for (const auto& member : members) member->group = built;
    return built;
}

QString Group::text() const
{
    QStringList parts;
    for (const MediaFilePtr& file : files) parts << media_file_text(*file);
    return QStringLiteral("Group(start_time=%1, duraton=%2, files=[%3])")
        .arg(shortest_decimal(start_time), shortest_decimal(duration), parts.join(QStringLiteral(", ")));
}

}  // namespace clavory
