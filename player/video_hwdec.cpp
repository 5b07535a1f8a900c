/*
 * Picks the decoding mode through a chain of early returns: a track that is not H.264 on macOS
 * gets the default, and only a known profile outside the supported set turns hardware decoding
 * off.
 */
#include "player/video_hwdec.h"

#include "common/utils/platform.h"

namespace clavory {

std::optional<int> video_profile(const VideoTrack* video_track)
{
    if (!video_track || video_track->profile <= 0) return std::nullopt;
    return int(video_track->profile);
}

HwdecPolicy video_hwdec_policy(const VideoTrack* video_track, const QString& system_name)
{
    const QString system = system_name.isEmpty() ? clavory::system_name() : system_name;
    if (system != QLatin1String("Darwin") || !video_track) return {DEFAULT_HWDEC, {}, {}};
    const QString codec = QString::fromStdString(video_track->codecName).trimmed().toLower();
    if (codec != QLatin1String("avc") && codec != QLatin1String("h264") && codec != QLatin1String("avc1"))
        return {DEFAULT_HWDEC, {}, {}};
    const std::optional<int> profile = video_profile(video_track);
    if (!profile) return {DEFAULT_HWDEC, {}, {}};
    // The flag bits are masked for the lookup only: 578 (512 + 66) is looked up as 66 and passes,
    // while 110 has none and goes to software.
    if (!VIDEOTOOLBOX_H264_PROFILES.contains(*profile & ~H264_PROFILE_FLAGS))
        return {SOFTWARE_HWDEC, profile, QStringLiteral("VIDEOTOOLBOX_UNSUPPORTED_H264_PROFILE")};
    return {DEFAULT_HWDEC, profile, {}};
}

}  // namespace clavory
