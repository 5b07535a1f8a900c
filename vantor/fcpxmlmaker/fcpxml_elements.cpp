// The element writers every clip-level part of the document is made with. Each
// writes its attributes in one fixed order; optional ones only when they apply.

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "define/utils.h"
#include "fcpxmlmaker/fcpxml_maker_impl.h"

using fcpxml::Time;

namespace {

// An audio-channel-source (1.6 and later) or audio-source (1.5) of the channels
// srcCh names. markInactive adds active "0", except to camera sound that is kept.
pugi::xml_node appendChannelSource(pugi::xml_node parent, const std::string& role, const std::string& srcCh,
                                   int32_t version, bool keepCameraAudio, bool markInactive)
{
    if (version == fcpxml::kVersion15) {
        pugi::xml_node source = parent.append_child("audio-source");
        // A 1.5 audio-source has a name instead of a role, so the nine characters of "dialogue."
        // are cut off: "dialogue.Boom" becomes "Boom". A role of nine characters or fewer gives an
        // empty name, which also keeps substr inside the string. markInactive has no effect on
        // this branch, because no active attribute is written for 1.5.
        fcpxml::setAttr(source, "name", role.size() > 9 ? role.substr(9) : std::string());
        fcpxml::setAttr(source, "srcCh", srcCh);
        return source;
    }
    pugi::xml_node source = parent.append_child("audio-channel-source");
    fcpxml::setAttr(source, "role", role);
    // Camera sound is recognised by the exact role "dialogue.Camera", so renaming that role
    // elsewhere would stop keepCameraAudio from keeping it active.
    if (markInactive && !(role == "dialogue.Camera" && keepCameraAudio)) fcpxml::setAttr(source, "active", "0");
    fcpxml::setAttr(source, "srcCh", srcCh);
    return source;
}

// The sequence audio rates the DTD accepts, in Hz and as written.
constexpr std::array<std::pair<int32_t, std::string_view>, 7> kAudioRates{{{32000, "32k"},
                                                                           {44100, "44.1k"},
                                                                           {48000, "48k"},
                                                                           {88200, "88.2k"},
                                                                           {96000, "96k"},
                                                                           {176400, "176.4k"},
                                                                           {192000, "192k"}}};

// The source rates a conform-rate may name.
constexpr std::array<std::string_view, 10> kConformRates{"23.98", "24",    "25", "29.97", "30",
                                                         "60",    "47.95", "48", "50",    "59.94"};

// "48k", "44.1k": thousands with one decimal when the rate has a fraction of a kHz.
std::string audioRateText(int32_t audioRate)
{
    const float x = static_cast<float>(audioRate) / 1000.0f;
    std::string text;
    // The fraction decides between the two spellings. 44100 gives 44.1, which rounds to the digits
    // "441" and is split into "44.1"; 48000 has no fraction and gives "48". A single digit needs
    // its own zero, as 500 Hz gives "5" and then "0.5".
    if (x - std::trunc(x) >= 0.001f) {
        const std::string digits = std::to_string(std::llround(static_cast<double>(x) * 10.0));
        text = digits.size() > 1 ? digits.substr(0, digits.size() - 1) + "." + digits.substr(digits.size() - 1)
                                 : "0." + digits;
    } else {
        text = std::to_string(static_cast<int64_t>(std::trunc(x)));
    }
    text += "k";
    // The comparison is made on the rounded text, so a rate slightly off a listed one can still
    // match: 44056 Hz becomes "44.1k" and is returned here without the distance search.
    for (const auto& [hz, written] : kAudioRates)
        if (written == text) return text;
    // Outside the closed list: the nearest rate it holds (48k for no rate at all).
    if (audioRate <= 0) return "48k";
    std::string_view best = kAudioRates.front().second;
    int64_t bestDistance = INT64_MAX;
    for (const auto& [hz, written] : kAudioRates) {
        const int64_t distance = std::llabs(static_cast<int64_t>(hz) - audioRate);
        // The strict comparison keeps the earlier, lower rate on a tie: 46050 Hz lies 1950 from
        // both 44100 and 48000 and is written as "44.1k".
        if (distance < bestDistance) {
            bestDistance = distance;
            best = written;
        }
    }
    return std::string(best);
}

}  // namespace

// Appends the sequence with its attributes only; the caller fills in the content through the
// returned node. Drop-frame display comes from the maker's isDF member, whereas appendClip is told
// per clip.
pugi::xml_node FcpXMLMaker::Impl::appendSequence(Node project, const Time& duration, const std::string& formatId,
                                                 const Time& tcStart, const std::string& audioLayout,
                                                 int32_t audioRate, const std::string& keywords)
{
    Node sequence = project.append_child("sequence");
    fcpxml::setTime(sequence, "duration", duration);
    fcpxml::setAttr(sequence, "format", formatId);
    fcpxml::setTime(sequence, "tcStart", tcStart);
    fcpxml::setAttr(sequence, "tcFormat", isDF ? "DF" : "NDF");
    fcpxml::setAttr(sequence, "audioLayout", audioLayout);
    fcpxml::setAttr(sequence, "audioRate", audioRateText(audioRate));
    // The test is for equality with 1.6, so no other version gets this attribute.
    if (version == fcpxml::kVersion16) fcpxml::setAttr(sequence, "renderColorSpace", "Rec. 709");
    fcpxml::setAttr(sequence, "keywords", keywords);
    return sequence;
}

// Serves both browser clips and clips inside a timeline. A browser clip passes no offset because
// it has no parent timeline to sit in, while a clip in a spine or gap passes one. The duration and
// start are written in either case.
pugi::xml_node FcpXMLMaker::Impl::appendClip(Node parent, const std::string& name, std::optional<Time> offset,
                                             const Time& duration, const Time& start, int64_t lane, bool dropFrame,
                                             const std::string& formatId, std::optional<Time> tcStart)
{
    Node clip = parent.append_child("clip");
    fcpxml::setAttr(clip, "name", name);
    if (offset) fcpxml::setTime(clip, "offset", *offset);
    fcpxml::setTime(clip, "duration", duration);
    fcpxml::setTime(clip, "start", start);
    fcpxml::setAttr(clip, "tcFormat", dropFrame ? "DF" : "NDF");
    // Lane 0 is the primary position and is expressed by leaving the attribute out; negative lanes
    // lie below the parent and positive ones above it.
    if (lane != 0) fcpxml::setAttr(clip, "lane", lane);
    if (!formatId.empty()) fcpxml::setAttr(clip, "format", formatId);
    if (tcStart) fcpxml::setTime(clip, "tcStart", *tcStart);
    return clip;
}

// The start given here is the origin of the gap's inner time, so the offsets of clips connected to
// the gap must be counted from the same value. appendGapAudio relies on this by adding kGapStart
// to its offsets.
pugi::xml_node FcpXMLMaker::Impl::appendGap(Node parent, const Time& offset, const Time& duration, const Time& start)
{
    Node gap = parent.append_child("gap");
    fcpxml::setAttr(gap, "name", "Pause");
    fcpxml::setTime(gap, "offset", offset);
    fcpxml::setTime(gap, "duration", duration);
    fcpxml::setTime(gap, "start", start);
    return gap;
}

pugi::xml_node FcpXMLMaker::Impl::appendVideo(Node parent, const Time& offset, const Time& duration,
                                              const Time& start, const std::string& ref)
{
    Node video = parent.append_child("video");
    fcpxml::setTime(video, "offset", offset);
    fcpxml::setTime(video, "duration", duration);
    fcpxml::setTime(video, "start", start);
    fcpxml::setAttr(video, "ref", ref);
    return video;
}

pugi::xml_node FcpXMLMaker::Impl::appendAudio(Node parent, const Time& offset, const Time& duration,
                                              const Time& start, const std::string& ref, const std::string& srcCh,
                                              int64_t lane, int32_t srcID, const std::string& role)
{
    Node audio = parent.append_child("audio");
    fcpxml::setTime(audio, "offset", offset);
    fcpxml::setTime(audio, "duration", duration);
    fcpxml::setTime(audio, "start", start);
    fcpxml::setAttr(audio, "ref", ref);
    // Source 1 is what a reader assumes when srcID is missing, so only higher numbers are written.
    if (srcID > 1) fcpxml::setAttr(audio, "srcID", srcID);
    fcpxml::setAttr(audio, "srcCh", srcCh);
    if (!role.empty()) fcpxml::setAttr(audio, "role", role);
    if (lane != 0) fcpxml::setAttr(audio, "lane", lane);
    return audio;
}

pugi::xml_node FcpXMLMaker::Impl::appendAudioChannelSource(Node parent, const std::string& role,
                                                           const std::string& srcCh)
{
    // With no channels to name, nothing is appended and an empty node is returned. pugixml ignores
    // edits made through an empty node, but a caller that needs the element has to test the
    // result.
    if (srcCh.empty()) return {};
    return appendChannelSource(parent, role, srcCh, version, syncSetting.keepCameraAudio, true);
}

pugi::xml_node FcpXMLMaker::Impl::appendAudioChannelSource(Node parent, const std::string& role, int32_t srcCh,
                                                           bool active)
{
    return appendChannelSource(parent, role, std::to_string(srcCh), version, syncSetting.keepCameraAudio, active);
}

pugi::xml_node FcpXMLMaker::Impl::appendConformRate(Node parent, float rate)
{
    Node conform = parent.append_child("conform-rate");
    // Whole rates are printed without decimals to match entries such as "24"; others get two, so
    // 23.976 becomes "23.98". The finite and magnitude checks come first because converting a NaN
    // or an oversized float to an integer is undefined.
    const bool whole = std::isfinite(rate) && std::fabs(rate) < 1.0e6f && rate == std::floor(rate);
    const std::string text = whole ? std::to_string(static_cast<int64_t>(rate)) : fmt::format("{:.2f}", rate);
    // The attribute holds a closed list of rates; any other source rate is left to
    // the asset's own format rather than written as a value no reader accepts.
    for (std::string_view allowed : kConformRates)
        if (allowed == text) fcpxml::setAttr(conform, "srcFrameRate", text);
    // Written even when the rate was not in the list, so a 15 fps source yields a conform-rate
    // with scaleEnabled "0" and no srcFrameRate.
    fcpxml::setAttr(conform, "scaleEnabled", "0");
    return conform;
}

pugi::xml_node FcpXMLMaker::Impl::appendKeyword(Node parent, const Time& duration, const Time& start,
                                                const std::string& value)
{
    Node keyword = parent.append_child("keyword");
    fcpxml::setTime(keyword, "duration", duration);
    fcpxml::setTime(keyword, "start", start);
    fcpxml::setAttr(keyword, "value", value);
    return keyword;
}

// One md child is written per entry, in the map's iteration order. An empty map still leaves an
// empty metadata element behind.
pugi::xml_node FcpXMLMaker::Impl::appendMetadata(Node parent, const fcpxml::MetadataMap& map)
{
    Node metadata = parent.append_child("metadata");
    for (const auto& [key, value] : map) {
        Node md = metadata.append_child("md");
        fcpxml::setAttr(md, "key", key);
        fcpxml::setAttr(md, "value", value);
    }
    return metadata;
}

// A channel counts as muted only while the automatic muting of timecode channels is switched on;
// with the setting off, the track's own mute state is not consulted.
bool FcpXMLMaker::Impl::mutedForExport(const AudioTrack& track, int32_t channel) const
{
    return syncSetting.autoMuteAudioTCChannel && IsAudioChannelMuted(track, channel);
}

std::string FcpXMLMaker::Impl::audioRole(const MediaFileInfo& file, int64_t channel) const
{
    // Channels are counted from 1 and names from 0, so channel 2 takes channelNames[1]. The lower
    // bound is tested first, since a zero or negative channel would turn into a huge index when
    // cast to size_t.
    if (channel >= 1 && file.channelNames.size() >= static_cast<size_t>(channel))
        return "dialogue." + file.channelNames[static_cast<size_t>(channel - 1)];
    // Reached when the file has fewer names than channels: with one name, channel 2 gets the
    // configured prefix followed by "2". The result still starts with "dialogue.", which
    // appendChannelSource strips for 1.5.
    return fmt::format("dialogue.{}{}", syncSetting.unnamedTrackSubrolePrefix, channel);
}
