// What one media file, or one sync segment, contributes inside a clip: its
// video, its audio channels with roles and channel sources, the remaining
// keyword and the reel, scene and take metadata.

#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "define/utils.h"
#include "fcpxmlmaker/fcpxml_maker_impl.h"

using fcpxml::Time;

namespace {

// Gives "1, 3" for {1, 3} and an empty string for no numbers. The conform pass splits such lists
// at the commas again and strips the blanks.
std::string joinNumbers(const std::vector<int64_t>& numbers)
{
    std::string text;
    for (int64_t n : numbers) {
        if (!text.empty()) text += ", ";
        text += std::to_string(n);
    }
    return text;
}

// Only filled fields get an entry, so a file without reel, scene and take gives an empty map,
// which callers test before they write metadata. The take goes under the "shot" key.
fcpxml::MetadataMap reelSceneTake(const MediaFileInfo& file)
{
    fcpxml::MetadataMap map;
    if (!file.reelOrTape.empty()) map["com.apple.proapps.studio.reel"] = file.reelOrTape;
    if (!file.scene.empty()) map["com.apple.proapps.studio.scene"] = file.scene;
    if (!file.take.empty()) map["com.apple.proapps.studio.shot"] = file.take;
    return map;
}

}  // namespace

// Gives a clip the format of its own file when, for DaVinci, the file runs at another rate than
// the export. A clip that already has a format, or a rate that findRate does not know, is left
// alone.
void FcpXMLMaker::Impl::davinciFormatFix(Node clip, const MediaFileInfo& file, float fps)
{
    if (!isDaVinci() || clip.attribute("format")) return;
    const auto exportRate = sync_timecode::findRate(fps, false);
    const auto fileRate = sync_timecode::findRate(file.frameRate, false);
    if (!exportRate || !fileRate) return;
    // Compared as exact fractions, so two slightly different floats that map to the same rate
    // count as equal.
    if (exportRate->num == fileRate->num && exportRate->den == fileRate->den) return;
    const std::string key = formatKeyOf(file).key;
    const auto it = formatIds.find(key);
    // The format must have been registered under this key before the clip is written; a missing
    // one stops the export instead of leaving a dangling id.
    if (it == formatIds.end()) throw std::out_of_range("FCPXML format missing for " + key);
    fcpxml::setAttr(clip, "format", it->second);
}

// Applies to DaVinci clips without a format whose file has a BWF start time and exactly one audio
// track. If the start is off the frame grid, the clip starts at zero and its direct audio children
// move to offset zero with it. Their own start stays, so they still play the same media. It has to
// run after the audio elements are written.
void FcpXMLMaker::Impl::davinciFrameFix(Node clip, const MediaFileInfo& file, const Time& start, float fps)
{
    if (!isDaVinci() || clip.attribute("format")) return;
    if (!file.timeCode.bwf.startTime() || file.audioTracks.size() != 1) return;
    const auto rate = sync_timecode::findRate(fps, false);
    if (!rate || fcpxml::onFrameGrid(start, *rate)) return;
    fcpxml::setAttr(clip, "start", "0/1s");
    for (Node audio : clip.children("audio")) fcpxml::setAttr(audio, "offset", "0/1s");
}

void FcpXMLMaker::Impl::appendClipMedia(Node clip, const MediaFileInfo& file, float fps, bool remaining,
                                        Node laneParent, const Time& laneBase)
{
    const Time dur = file.getDuration();
    const Time as = assetStartTime(file);
    const std::string& id = assetIdOf(file);

    if (file.fileType == MediaFileType::Movie) {
        davinciFormatFix(clip, file, fps);
        Node video = appendVideo(clip, as, dur, as, id);
        if (fps != file.frameRate) appendConformRate(video, file.frameRate);

        // DaVinci movies with two or more tracks get their audio as separate lane clips; other
        // movies get audio elements nested in the video. With split audio there is one lane clip
        // per track, otherwise one per channel.
        const bool davinciMultiTrack = isDaVinci() && file.audioTracks.size() >= 2;
        const bool perTrackAssets = davinciMultiTrack && needsSplitAudio(file);

        // A null laneParent means the lane clips hang on the clip itself, placed at the asset's
        // start time.
        const Node P = laneParent ? laneParent : clip;
        const Time B = laneParent ? laneBase : as;
        // New clips go below whatever is there: a lowest lane of -3 gives -4, a lowest lane of 2
        // gives -1.
        int64_t L = std::min<int64_t>(-1, fcpxml::lowestLane(P, "clip") - 1);
        const auto appendLaneClip = [&](const Time& start) {
            const int64_t lane = L--;
            Node laneClip = appendClip(P, fcpxml::clipName(file), B, dur, start, lane, file.timeCode.isDF, "",
                                       std::nullopt);
            if (!syncSetting.keepCameraAudio) fcpxml::setAttr(laneClip, "enabled", "0");
            // FCPXML fixes the order of child elements: connected clips come before keywords,
            // channel sources and metadata. The new clip therefore moves in front of the first of
            // these that precedes it.
            for (Node child = P.first_child(); child; child = child.next_sibling()) {
                if (child == laneClip) break;
                const char* name = child.name();
                if (std::strcmp(name, "keyword") == 0 || std::strcmp(name, "metadata") == 0 ||
                    std::strcmp(name, "audio-channel-source") == 0) {
                    Node(P).insert_move_before(laneClip, child);
                    break;
                }
            }
            return laneClip;
        };

        // Counts channels over all tracks, muted ones included, so muting never renumbers the
        // rest. With tracks of 2 and 1 channels, the last channel has g = 3 but c = 1.
        int64_t g = 0;
        for (size_t k = 0; k < file.audioTracks.size(); ++k) {
            const AudioTrack& track = file.audioTracks[k];
            std::vector<int64_t> unmuted;
            for (int32_t c = 1; c <= track.channelCount; ++c) {
                ++g;
                if (mutedForExport(track, c)) continue;
                unmuted.push_back(c);
                if (!davinciMultiTrack) {
                    appendAudio(video, as, dur, as, id, std::to_string(c), -g, static_cast<int32_t>(k + 1),
                                version == fcpxml::kVersion15 ? "dialogue.Camera" : "");
                } else if (!perTrackAssets) {
                    // The audio element names the channel by its file-wide number, while the
                    // channel source says "1" because this wrapper holds a single channel.
                    Node wrapper = appendLaneClip(as);
                    appendAudio(wrapper, as, dur, as, id, std::to_string(g), 0, 1, "");
                    appendAudioChannelSource(wrapper, "dialogue.Camera", std::string("1"));
                }
            }
            if (perTrackAssets && !unmuted.empty()) {
                // The per-track asset is addressed from time zero, not from the file's start time.
                // A fully muted track gets no clip.
                Node wrapper = appendLaneClip(Time());
                appendAudio(wrapper, Time(), dur, Time(), fmt::format("{}_audio_{}", id, k + 1), joinNumbers(unmuted),
                            0, 1, "");
                // The audio element lists real channels, the channel source lists positions in
                // that list: unmuted channels {1, 3} give "1, 3" and "1, 2".
                std::vector<int64_t> running;
                for (size_t n = 1; n <= unmuted.size(); ++n) running.push_back(static_cast<int64_t>(n));
                appendAudioChannelSource(wrapper, "dialogue.Camera", joinNumbers(running));
            }
        }

        if (remaining) {
            remainingVideo = true;
            appendKeyword(clip, dur, fcpxml::exactStartOrZero(file, DoubleTimecodeMode::FileTC, false),
                          "remaining video");
        }

        // One source per track, numbered over the unmuted channels only. For tracks of 2 and 1
        // channels with the second channel muted, the lists are "1" and "2".
        if (!davinciMultiTrack) {
            int64_t running = 0;
            for (const AudioTrack& track : file.audioTracks) {
                std::vector<int64_t> numbers;
                for (int32_t c = 1; c <= track.channelCount; ++c)
                    if (!mutedForExport(track, c)) numbers.push_back(++running);
                appendAudioChannelSource(clip, "dialogue.Camera", joinNumbers(numbers));
            }
        }

        if (!file.reelOrTape.empty()) appendMetadata(clip, {{"com.apple.proapps.studio.reel", file.reelOrTape}});
        return;
    }

    // An audio file.
    clip.append_child("note");
    // A wave file with one multichannel track becomes a single audio element for DaVinci, listing
    // its unmuted channels, instead of one element per channel.
    const bool davinciMono = isDaVinci() && file.timeCode.bwf.isWave && file.audioTracks.size() == 1 &&
                             file.audioTracks.front().channelCount >= 2;
    // Channel numbers count over all tracks of the file, so that tracks of
    // different widths never share a lane or a channel name.
    const auto firstChannelOf = [&](size_t trackIndex) {
        int64_t before = 0;
        for (size_t t = 0; t < trackIndex; ++t) before += file.audioTracks[t].channelCount;
        return before;
    };

    if (davinciMono) {
        std::vector<int64_t> unmuted;
        const AudioTrack& track = file.audioTracks.front();
        for (int32_t c = 1; c <= track.channelCount; ++c)
            if (!mutedForExport(track, c)) unmuted.push_back(c);
        if (!unmuted.empty()) appendAudio(clip, as, dur, as, id, joinNumbers(unmuted), 0, 1, "");
    } else {
        // The first channel that is heard carries the clip; every other one hangs
        // below it on its own lane. A timecode channel is never the first.
        Node first;
        size_t firstTrack = 0;
        int32_t firstChannel = 0;
        for (size_t k = 0; k < file.audioTracks.size() && !first; ++k) {
            const AudioTrack& track = file.audioTracks[k];
            for (int32_t c = 1; c <= track.channelCount; ++c) {
                if (mutedForExport(track, c)) continue;
                const int64_t g = firstChannelOf(k) + c;
                first = appendAudio(clip, as, dur, as, id, std::to_string(c), 0, static_cast<int32_t>(k + 1),
                                    version == fcpxml::kVersion15 ? audioRole(file, g) : "");
                firstTrack = k;
                firstChannel = c;
                break;
            }
        }
        // With every channel muted there is no first element and the clip gets no audio. Otherwise
        // the search resumes right after the first heard channel, since all before it are muted.
        // For heard tracks of 2 and 1 channels the nested elements take lanes -2 and -3.
        if (first) {
            for (size_t k = firstTrack; k < file.audioTracks.size(); ++k) {
                const AudioTrack& track = file.audioTracks[k];
                for (int32_t c = 1; c <= track.channelCount; ++c) {
                    if (k == firstTrack && c <= firstChannel) continue;
                    if (mutedForExport(track, c)) continue;
                    const int64_t g = firstChannelOf(k) + c;
                    appendAudio(first, as, dur, as, id, std::to_string(c), -g, static_cast<int32_t>(k + 1),
                                version == fcpxml::kVersion15 ? audioRole(file, g) : "");
                }
            }
        }
    }

    if (remaining) {
        remainingAudio = true;
        appendKeyword(clip, dur, as, "remaining audio");
    }

    // The single DaVinci element needs positions in its channel list, other clips the channel
    // number within the track. With channel 2 of 3 muted that is 1, 2 against 1, 3. The role
    // lookup uses the file-wide number in both cases.
    int32_t written = 0;
    for (size_t t = 0; t < file.audioTracks.size(); ++t) {
        const AudioTrack& track = file.audioTracks[t];
        for (int32_t c = 1; c <= track.channelCount; ++c) {
            if (mutedForExport(track, c)) continue;
            const int64_t g = firstChannelOf(t) + c;
            appendAudioChannelSource(clip, audioRole(file, g), davinciMono ? ++written : c, false);
        }
    }

    const fcpxml::MetadataMap metadata = reelSceneTake(file);
    if (!metadata.empty()) appendMetadata(clip, metadata);

    davinciFrameFix(clip, file, as, fps);
}

// Writes one sync segment into its clip, either the video or the one audio track named by
// audioTrackId. An unknown track id or a fully muted track leaves the clip without audio.
void FcpXMLMaker::Impl::appendSegmentMedia(Node clip, const SyncFileInfo& segment, float fps, bool isAudio)
{
    const MediaFileInfo& file = *CHECKED_PTR(segment.fileInfo);
    // The segment's source-in counts from the asset's start: an asset at 3600s with a source-in of
    // 5s plays from 3605s.
    const Time srcStart = assetStartTime(file) + segment.exactSourceIn;
    const std::string& id = assetIdOf(file);

    if (!isAudio) {
        davinciFormatFix(clip, file, fps);
        Node video = appendVideo(clip, srcStart, segment.exactLength, srcStart, id);
        if (fps != file.frameRate) appendConformRate(video, file.frameRate);
        return;
    }

    // After the loop k is the 1-based track number and before is the channel count of the tracks
    // ahead of it.
    size_t k = 0;
    int64_t before = 0;
    const AudioTrack* track = nullptr;
    for (size_t t = 0; t < file.audioTracks.size(); ++t) {
        if (file.audioTracks[t].sourceTrackID == segment.audioTrackId) {
            track = &file.audioTracks[t];
            k = t + 1;
            break;
        }
        before += file.audioTracks[t].channelCount;
    }
    if (!track) return;

    // A split asset counts time from zero and has its own channels. An unsplit DaVinci asset is
    // one source with channels numbered through the file; elsewhere the track number selects the
    // source. A mono track after a stereo one is thus channel 3 of source 1 for DaVinci, channel 1
    // of source 2 otherwise.
    const bool perTrack = isDaVinci() && needsSplitAudio(file);
    const std::string ref = perTrack ? fmt::format("{}_audio_{}", id, k) : id;
    const Time start = perTrack ? segment.exactSourceIn : srcStart;
    const int64_t shiftChannels = isDaVinci() && !perTrack ? before : 0;

    std::vector<int64_t> listed;
    std::vector<int32_t> channels;
    for (int32_t c = 1; c <= track->channelCount; ++c) {
        if (mutedForExport(*track, c)) continue;
        listed.push_back(c + shiftChannels);
        channels.push_back(c);
    }
    if (channels.empty()) return;

    Node audio = appendAudio(clip, srcStart, segment.exactLength, start, ref, joinNumbers(listed), 0,
                             isDaVinci() ? 1 : static_cast<int32_t>(k), "");
    int32_t n = 0;
    for (int32_t c : channels) {
        const std::string role =
            file.fileType == MediaFileType::Movie ? std::string("dialogue.Camera") : audioRole(file, c + before);
        appendAudioChannelSource(clip, role, ++n, false);
        // The element can hold one role, so the first unmuted channel decides it.
        if (version == fcpxml::kVersion15 && !audio.attribute("role")) fcpxml::setAttr(audio, "role", role);
    }

    const fcpxml::MetadataMap metadata = reelSceneTake(file);
    if (!metadata.empty()) appendMetadata(clip, metadata);

    davinciFrameFix(clip, file, srcStart, fps);
}
