// The multicam media resource: one angle per video sync track and one per audio
// sync track that holds something to show, each laying its segments out as
// clips at their timeline positions with pauses between them.

#include <fmt/format.h>

#include "fcpxmlmaker/fcpxml_maker_impl.h"

using fcpxml::Time;

// Builds the angles from exact times and moves them onto whole frames only at the end, and only
// for DaVinci, so the rounding sees each segment's exact position.
pugi::xml_node FcpXMLMaker::Impl::appendMulticamMedia(Node parent, const SyncInfo& syncInfo, const std::string& name,
                                                      float fps, bool isLinearTimeMode, int32_t assetCount,
                                                      bool exportIsDF)
{
    Node media = parent.append_child("media");
    mediaId = fmt::format("media_{}", assetCount);
    fcpxml::setAttr(media, "id", mediaId);
    fcpxml::setAttr(media, "name", name + " [Multicam]");

    const Time tcStart = isLinearTimeMode ? syncInfo.exactStartTime : Time();
    Node multicam = appendMulticam(media, "format_0", tcStart, exportIsDF);
    const bool carriesStart = syncSetting.syncType == SyncType::TC || syncSetting.syncType == SyncType::TC_Date;
    // Without linear time mode tcStart is zero, so the angles then count from zero under every
    // sync type.
    const Time angleOffset = carriesStart ? tcStart : Time();

    size_t i = 0;
    for (const auto& track : syncInfo.videoSyncTracks) {
        // Counts empty tracks too, so the number in a video angle's id is always the position of
        // its track.
        ++i;
        appendAngle(multicam, fmt::format("Video Angle {}", i), fmt::format("angle_v{}", i), track, fps,
                    syncInfo.exactLength, false, angleOffset);
    }

    audioAngleCount = 0;
    for (const auto& track : syncInfo.audioSyncTracks) {
        std::vector<SyncFileInfo> kept;
        for (const SyncFileInfo& segment : track) {
            const MediaFileInfo& file = *CHECKED_PTR(segment.fileInfo);
            if (syncSetting.syncType == SyncType::TC || file.fileType == MediaFileType::Audio)
                kept.push_back(segment);
        }
        // Leaving before the counter moves keeps the audio ids free of holes: if the second of
        // three tracks holds only movie files outside TC, the angles are angle_a1 and angle_a2 and
        // the count ends at 2.
        if (kept.empty()) continue;
        ++audioAngleCount;
        appendAngle(multicam, fmt::format("Audio Angle {}", audioAngleCount), fmt::format("angle_a{}", audioAngleCount),
                    kept, fps, syncInfo.exactLength, true, angleOffset);
    }

    if (isDaVinci()) {
        retimeDavinciTimeline(multicam, fps);
        // The angles end together, on the frame where the sync's end falls.
        const auto rate = sync_timecode::findRate(fps, false);  // the retiming checked it
        // The retiming has replaced tcStart, so the new value is read back from the node. At 25
        // fps under TC, a start of 10.01 s becomes 10.00 s, a length of 5.03 s becomes 126 frames
        // or 5.04 s, and the angles end at 15.04 s.
        endDavinciAngles(multicam, fcpxml::parseTimeAttr(multicam, "tcStart") +
                                       fcpxml::snapToFrames(angleOffset + syncInfo.exactLength - tcStart, *rate));
    }
    return media;
}

pugi::xml_node FcpXMLMaker::Impl::appendMulticam(Node media, const std::string& formatId, const Time& tcStart,
                                                 bool exportIsDF)
{
    Node multicam = media.append_child("multicam");
    fcpxml::setAttr(multicam, "format", formatId);
    fcpxml::setTime(multicam, "tcStart", tcStart);
    fcpxml::setAttr(multicam, "tcFormat", exportIsDF ? "DF" : "NDF");
    return multicam;
}

pugi::xml_node FcpXMLMaker::Impl::appendAngle(Node multicam, const std::string& name, const std::string& angleId,
                                              const std::vector<SyncFileInfo>& segments, float fps,
                                              const Time& syncLength, bool isAudio, const Time& offset)
{
    Node angle = multicam.append_child("mc-angle");
    fcpxml::setAttr(angle, "name", name);
    fcpxml::setAttr(angle, "angleID", angleId);

    // End of the previous segment, counted from the start of the sync without the offset. The
    // segments are expected in order of their start, since a gap is written only where the next
    // one begins after this point.
    Time pos;
    for (size_t index = 0; index < segments.size(); ++index) {
        const SyncFileInfo& segment = segments[index];
        const MediaFileInfo& file = *CHECKED_PTR(segment.fileInfo);
        const Time& startPos = segment.exactStartPos;
        const Time& length = segment.exactLength;

        // Distances of up to a millisecond count as touching. In a sync of 12 s, segments at 2 to
        // 5 s and 8 to 10 s get gaps at 0 to 2 s, 5 to 8 s and, from the check after the clip, 10
        // to 12 s.
        if (startPos != Time() && startPos - pos > fcpxml::kOneMillisecond)
            appendGap(angle, offset + pos, startPos - pos, fcpxml::kGapStart);

        Node clip = appendClip(angle, fcpxml::clipName(file), offset + startPos, length,
                               assetStartTime(file) + segment.exactSourceIn, 0, file.timeCode.isDF, "", std::nullopt);
        if (syncSetting.syncType == SyncType::TC)
            appendSegmentMedia(clip, segment, fps, isAudio);
        else
            appendClipMedia(clip, file, fps, false, Node(), Time());

        // Runs only for the last segment, so a track without segments leaves an angle with no gap
        // in it; endDavinciAngles passes over such an angle as well.
        if (index + 1 == segments.size() && syncLength - startPos - length > fcpxml::kOneMillisecond)
            appendGap(angle, offset + startPos + length, syncLength - startPos - length, fcpxml::kGapStart);
        pos = startPos + length;
    }
    return angle;
}
