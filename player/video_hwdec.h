#pragma once
// Which libmpv "hwdec" mode a video file plays with. Only macOS's hardware
// decoder is picky: H.264 profiles other than Baseline, Main, Extended and
// High decode in software there. Everything else keeps libmpv's safe choice.

#include <optional>

#include <QSet>
#include <QString>

#include "define/records.h"

namespace clavory {

inline const QString DEFAULT_HWDEC = QStringLiteral("auto-safe");
inline const QString SOFTWARE_HWDEC = QStringLiteral("no");
inline const QSet<int> VIDEOTOOLBOX_H264_PROFILES{66, 77, 88, 100};
// FFmpeg's constrained (512) and intra (2048) bits on H.264 profile numbers.
inline constexpr int H264_PROFILE_FLAGS = 0xA00;

struct HwdecPolicy {
    QString hwdec;
    std::optional<int> profile;  // as read, flag bits included
    std::optional<QString> reason;
    bool operator==(const HwdecPolicy&) const = default;
};

// The track's profile when it is a positive number.
std::optional<int> video_profile(const VideoTrack* video_track);

// `system_name` empty: the running system ("Darwin" on macOS).
HwdecPolicy video_hwdec_policy(const VideoTrack* video_track, const QString& system_name = {});

}  // namespace clavory
