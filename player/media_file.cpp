/*
 * Creates the segment records that groups hold and writes them as text. create_media_file fills in
 * the defaults for an absent segment id or video flag; the text functions only read.
 */
#include "player/media_file.h"

#include <charconv>

#include "common/utils/media_files.h"

namespace clavory {

QString shortest_decimal(double value)
{
    // The shortest form of a double takes at most 24 characters, so the conversion can't run out
    // of room.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

std::shared_ptr<MediaFile> create_media_file(const QString& filepath, const MediaFileInfoPtr& media_info,
                                             double start_time, double duration, int video_track_num,
                                             const std::optional<QString>& segment_id, double source_in,
                                             std::optional<bool> is_video, std::optional<int> audio_track_id)
{
    auto file = std::make_shared<MediaFile>();
    file->filepath = filepath;
    file->media_info = media_info;
    file->start_time = start_time;
    file->duration = duration;
    file->video_track_num = video_track_num;
    // An empty id counts as absent. Segments that fall back to the same path are equal to
    // same_file.
    file->segment_id = segment_id && !segment_id->isEmpty() ? *segment_id : filepath;
    file->source_in = source_in;
    file->is_video = is_video ? *is_video : is_video_file(filepath);
    file->audio_track_id = audio_track_id;
    return file;
}

QString media_file_text(const MediaFile& file)
{
    // One arg call replaces all the markers in a single pass, so a "%2" inside the path stays as
    // it is.
    return QStringLiteral("MediaFile(filepath='%1', start_time=%2, duration=%3, video_track_num=%4)")
        .arg(file.filepath, shortest_decimal(file.start_time), shortest_decimal(file.duration), QString::number(file.video_track_num));
}

}  // namespace clavory
