// The timing answers of a media file record (which timecode gives the start, at
// which rate, as exact time, seconds and text) and its text dump.

#include <cmath>
#include <cstdio>
#include <iterator>

#include <fmt/format.h>

#include "define/records.h"
#include "define/timecode.h"

using sync_timecode::Rate;
using sync_timecode::Time;

namespace {

// Which stored text the seconds accessors should count; None stands for a requested source whose
// text is empty, or for both texts being empty.
enum class Chosen { None, File, Audio };

// The text the seconds accessors read, by the same priority as the exact start.
Chosen chooseTimecodeText(const MediaFileInfo& info, DoubleTimecodeMode mode)
{
    // An explicit mode does not fall over to the other source: asking for FileTC with only an
    // audio text gives None. Auto alone weighs both texts, and isPreferenceAudioTC matters only
    // when both are present. useAudioTimecode applies the same rule for the exact accessors, so a
    // change here has to be made there too, or the seconds and the exact start would come from
    // different texts.
    const bool hasFile = !info.timeCode.fileTC.empty();
    const bool hasAudio = !info.timeCode.audioTC.empty();
    switch (mode) {
    case DoubleTimecodeMode::FileTC:
        return hasFile ? Chosen::File : Chosen::None;
    case DoubleTimecodeMode::AudioTC:
        return hasAudio ? Chosen::Audio : Chosen::None;
    case DoubleTimecodeMode::Auto:
        break;
    }
    if (hasFile && hasAudio) return info.isPreferenceAudioTC ? Chosen::Audio : Chosen::File;
    if (hasAudio) return Chosen::Audio;
    if (hasFile) return Chosen::File;
    return Chosen::None;
}

// The file timecode's rate number: its own when known, else the file's frame rate.
float fileFps(const MediaFileInfo& info)
{
    // Zero is the default of fileTcFPS and means that no rate was stored.
    return info.timeCode.fileTcFPS > 0 ? info.timeCode.fileTcFPS : info.frameRate;
}

// Looks both numbers up as non-drop rates. The fallback is tried only when the first number has no
// entry, such as a frameRate of 0 for a file without video, and the result is still empty when
// neither is found.
std::optional<Rate> rateOrFallback(float fps, float fallbackFps)
{
    if (auto rate = sync_timecode::findRate(fps, false)) return rate;
    return sync_timecode::findRate(fallbackFps, false);
}

}  // namespace

// False does not mean that a file timecode exists: it is also the answer for AudioTC with an empty
// audio text and for Auto with both texts empty. Callers have to check the file side themselves,
// as getTimecodeRate does.
bool MediaFileInfo::useAudioTimecode(DoubleTimecodeMode mode) const
{
    const bool hasAudio = !timeCode.audioTC.empty();
    switch (mode) {
    case DoubleTimecodeMode::AudioTC:
        return hasAudio;
    case DoubleTimecodeMode::FileTC:
        return false;
    case DoubleTimecodeMode::Auto:
        break;
    }
    return hasAudio && (timeCode.fileTC.empty() || isPreferenceAudioTC);
}

// Gives the rate that belongs to the source useAudioTimecode picks, or nothing when that source
// has no text or its rate cannot be resolved. The other exact accessors build on this, so an empty
// rate here also means no exact start.
std::optional<Rate> MediaFileInfo::getTimecodeRate(DoubleTimecodeMode mode) const
{
    const auto& tc = timeCode;
    if (useAudioTimecode(mode)) {
        // A measured audio rate slightly off the table snaps to it, preferably to the file's own rate.
        const std::optional<Rate> hint = tc.bwf.valid ? std::optional<Rate>(tc.bwf.rate)
                                                      : sync_timecode::findRate(fileFps(*this), false);
        return sync_timecode::resolveRate(tc.audioTcFPS, tc.isDFAudioTC, hint);
    }
    // AudioTC gets this far only when the audio text is empty. Without this test the file's rate
    // would be returned, and getExactTime would then pass the file's start off as the audio start.
    if (mode == DoubleTimecodeMode::AudioTC || tc.fileTC.empty()) return std::nullopt;
    // The broadcast-wave rate is returned whole, so isDF and the fileTcFPS or frameRate numbers
    // are not consulted for such a file.
    if (tc.bwf.valid) return tc.bwf.rate;
    return sync_timecode::findRate(fileFps(*this), tc.isDF);
}

// Resolves the rate first, then takes the start from the chosen text or from the wave's sample
// position, and adds the user offset last. Nothing is returned when the rate is unknown or the
// text does not parse; without a value the offset is not applied either.
std::optional<Time> MediaFileInfo::getExactTime(DoubleTimecodeMode mode, bool offset) const
{
    const auto rate = getTimecodeRate(mode);
    if (!rate) return std::nullopt;

    Time start;
    const bool audio = useAudioTimecode(mode);
    // A chosen audio text is parsed even when the broadcast-wave data is valid, because that data
    // describes the file side only.
    if (audio || !timeCode.bwf.valid) {
        const auto frames = sync_timecode::parseTimecode(audio ? timeCode.audioTC : timeCode.fileTC, *rate);
        if (!frames) return std::nullopt;
        start = Time::fromFrames(*frames, *rate);
    } else {
        // A broadcast-wave file starts at its sample-exact time reference, not at the label.
        start = timeCode.bwf.requireStartTime();
    }
    // offsetTime is in milliseconds and may be negative: -500 becomes -500/1000, moving the start
    // half a second earlier without rounding to a frame.
    if (offset) start = start + Time(offsetTime, 1000);
    return start;
}

// A file without timecode starts at zero here, offset included, so zero cannot tell a missing
// timecode from a real one at midnight. HasNoTimecode makes that distinction.
Time MediaFileInfo::getStartTime() const
{
    return getExactTime(DoubleTimecodeMode::Auto, true).value_or(Time());
}

// Picks one of three ways to count: the exact container length, the seconds rounded to
// microseconds, or SecondsToFrames when no table rate matches or the seconds are too large.
int64_t FileWholeFrames(const MediaFileInfo& info, float fps)
{
    const auto rate = sync_timecode::findRate(fps, false);
    // This comes first, so a NaN or infinite fileDuration gives 0 even when an exact video length
    // is present.
    if (!std::isfinite(info.fileDuration)) return 0;
    // The limit protects the microsecond count below: 1e12 seconds are 1e18 microseconds, which
    // still fit in int64_t (about 9.2e18). An exact length does not take that route and needs no
    // limit.
    if (!rate || (!info.exactVideoDuration && std::fabs(info.fileDuration) > 1e12))
        return SecondsToFrames(info.fileDuration, fps);
    if (info.exactVideoDuration) return WholeUnitsIn(*info.exactVideoDuration, rate->num, rate->den);
    // Half a microsecond of tolerance: the seconds are known to the microsecond.
    const int64_t micro = Time::fromSeconds(info.fileDuration).rescale(1000000);
    // One frame at 30 fps lasts 33333.33 microseconds but is stored as 33333. With the half added,
    // 33333.5 reaches the frame end and counts as 1 frame; without it the result would be 0.
    return WholeUnitsIn(Time(micro, 1000000) + Time(1, 2000000), rate->num, rate->den);
}

// Asks for the start itself rather than for a non-empty text, so a text that does not parse or has
// no usable rate counts as no timecode too. The offset is left out because it cannot change the
// answer.
bool HasNoTimecode(const MediaFileInfo& info)
{
    return !info.getExactTime(DoubleTimecodeMode::Auto, false).has_value();
}

// A wave's sample count gives its length without rounding: 72000 samples at 48000 Hz are exactly
// 3/2 s. This needs only isWave and positive counts, not valid, so a wave without a usable
// timecode still gets its exact length.
Time MediaFileInfo::getDuration() const
{
    const auto& bwf = timeCode.bwf;
    if (bwf.isWave && bwf.sampleRate > 0 && bwf.sampleCount > 0) return Time(bwf.sampleCount, bwf.sampleRate);
    return Time::fromSeconds(fileDuration);
}

// Works on the text directly and not through getExactTime, so the result can differ from the exact
// start, for instance with drop frame or a sample-exact wave start. Without a text it returns 0
// and ignores the offset.
double MediaFileInfo::timecodeSeconds(DoubleTimecodeMode mode, bool withOffset) const
{
    // Nominal fields (hours, minutes, seconds, frames / fps); drop frame is not applied here.
    const int64_t offsetMs = withOffset ? offsetTime : 0;
    switch (chooseTimecodeText(*this, mode)) {
    case Chosen::Audio:
        return TCToSeconds(timeCode.audioTC, timeCode.audioTcFPS, offsetMs);
    case Chosen::File:
        return TCToSeconds(timeCode.fileTC, frameRate, offsetMs);
    case Chosen::None:
        break;
    }
    return 0;
}

// Converts the exact start back to a frame count at the same mode's rate, so a wave start or an
// offset that falls between frames is shown as a frame label. No start gives an empty string.
std::string MediaFileInfo::getOffsetTimecodeString(DoubleTimecodeMode mode) const
{
    const auto start = getExactTime(mode, true);
    const auto rate = getTimecodeRate(mode);
    if (!start || !rate) return {};
    return sync_timecode::formatTimecode(start->toFrames(*rate), *rate);
}

std::string MediaFileInfo::getPlaybackTimecodeString(double positionSeconds, float fallbackFps) const
{
    const auto start = getExactTime(DoubleTimecodeMode::Auto, true);
    // With a start, the label runs at the timecode's own rate and drop setting. Without one it
    // counts from zero at the non-drop frameRate, or at fallbackFps. A start of 01:00:00:00 at 25
    // fps and a position of 2 s give 01:00:02:00.
    const auto rate = start ? getTimecodeRate(DoubleTimecodeMode::Auto) : rateOrFallback(frameRate, fallbackFps);
    if (!rate) return {};
    return TimeToTimecodeString(start.value_or(Time()) + Time::fromSeconds(positionSeconds), *rate);
}

// A length is counted at the picture's frameRate, not at the timecode's rate, and as non-drop.
std::string MediaFileInfo::getDurationTimecodeString(float fallbackFps) const
{
    const auto rate = rateOrFallback(frameRate, fallbackFps);
    if (!rate) return {};
    return TimeToTimecodeString(getDuration(), *rate);
}

// Returns the stored number of the source Auto would choose, without the frameRate fallback or a
// table lookup, and 0 when there is no text.
double MediaFileInfo::preferredTimecodeFps() const
{
    const bool hasFile = !timeCode.fileTC.empty();
    const bool hasAudio = !timeCode.audioTC.empty();
    if (!hasFile && !hasAudio) return 0;
    if (hasFile && (!hasAudio || !isPreferenceAudioTC)) return timeCode.fileTcFPS;
    return timeCode.audioTcFPS;
}

// Differs from preferredTimecodeFps when only an audio text exists and audio is not preferred:
// this returns fileTcFPS, the other audioTcFPS. It also returns fileTcFPS when both texts are
// empty.
float MediaFileInfo::getTimecodeFps() const
{
    if (isPreferenceAudioTC && !timeCode.audioTC.empty()) return timeCode.audioTcFPS;
    return timeCode.fileTcFPS;
}

namespace {

// Collects the dump in one growing string. The string is public so that toString can format
// multi-line blocks straight into it.
class DumpWriter {
public:
    template <typename T>
    void line(const char* label, const T& value, const char* ending = ",\n")
    {
        fmt::format_to(std::back_inserter(text), "{}{}{}", label, value, ending);
    }
    void raw(std::string_view part) { text.append(part); }
    void entries(const MapString& map)
    {
        for (const auto& [key, value] : map) fmt::format_to(std::back_inserter(text), "    {}: {},\n", key, value);
    }

    std::string text;
};

// printf's "%f": six decimals.
std::string fixed(double value)
{
    // The largest double prints 309 digits before the point, so with sign, point and six decimals
    // it still fits in 512 bytes.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

std::string timeRange(const std::pair<double, double>& range)
{
    // The header describes a track's pair as start and duration, so "2.000000 - 5.000000" means
    // five seconds from 2 s, not an end at 5 s.
    return fixed(range.first) + " - " + fixed(range.second);
}

const char* dropName(bool isDF)
{
    return isDF ? "DF" : "NDF";
}

}  // namespace

// Prints the stored fields as they are and calls none of the timing methods, so FileDuration is
// fileDuration and not the sample-exact getDuration.
std::string MediaFileInfo::toString() const
{
    DumpWriter out;

    out.raw("\n+++ general +++ \n");
    out.line("File: ", file);
    out.line("FileCreationDate: ", fileCreationDate);
    out.line("OriginalCreationDate: ", originalCreationDate);
    out.line("FileSize: ", fileSize, " bytes,\n");
    out.line("r3dFileListCount: ", r3dFileListCount);
    out.line("r3dReelIDFull: ", r3dReelIDFull);
    out.line("FileDuration: ", fixed(fileDuration), " s,\n");
    out.line("FileType: ", fileType == MediaFileType::Audio ? "Audio" : "Movie");
    out.line("FileUTI: ", fileUTI);
    out.line("FileTypeDescription: ", fileTypeDescription);
    out.line("FileContainerType: ", fileContainerType);
    out.line("OffsetTime: ", offsetTime, " ms,\n");
    out.line("frameRate: ", FpsToString(frameRate));
    out.line("UniqueDeviceID: ", uniqueDeviceID);
    out.line("sourceURL: ", sourceURL);
    out.line("isSync: ", isSync ? "true" : "false");
    out.line("groupID: ", groupID);
    out.raw("channelNames: [");
    for (size_t i = 0; i < channelNames.size(); ++i) {
        if (i) out.raw(",");
        out.raw(channelNames[i]);
    }
    out.raw("], \n");

    out.raw("\n+++ video tracks +++ \n");
    for (const auto& track : videoTracks) {
        out.line("TrackNumber: ", track.trackNumber);
        out.line("SourceTrackID: ", track.sourceTrackID);
        out.line("MediaTrackID: ", track.mediaTrackID);
        out.line("CodecName: ", track.codecName);
        out.line("FourCC: ", track.fourCC);
        out.line("VideoWidth: ", track.videoWidth);
        out.line("VideoHeight: ", track.videoHeight);
        out.line("DisplayRotation: ", track.displayRotation);
        out.line("DisplayWidth: ", track.displayWidth);
        out.line("DisplayHeight: ", track.displayHeight);
        out.line("FrameRate: ", FpsToString(track.frameRate));
        out.line("TimeRange: ", timeRange(track.timeRange));
        // Zero is the default of profile and level, so those lines appear only when a value was
        // set.
        if (track.profile != 0) out.line("profile: ", track.profile);
        if (track.level != 0) out.line("level: ", track.level);
        out.raw("video mateData: {\n");
        out.entries(track.trackMateData);
        out.raw("}\n");
    }

    out.raw("\n+++ audio tracks +++ \n");
    for (const auto& track : audioTracks) {
        out.line("TrackNumber: ", track.trackNumber);
        out.line("SourceTrackID: ", track.sourceTrackID);
        out.line("MediaTrackID: ", track.mediaTrackID);
        out.line("CodecName: ", track.codecName);
        out.line("FourCC: ", track.fourCC);
        out.line("ChannelCount: ", track.channelCount);
        out.line("SampleRate: ", track.sampleRate);
        out.line("BitDepth: ", track.bitDepth);
        out.line("TimeRange: ", timeRange(track.timeRange));
        out.line("ChannelMuteMask: ", track.channelMuteMask);
        out.raw("audio mateData: {\n");
        out.entries(track.trackMateData);
        out.raw("}\n");
        out.raw("channelMuteMaskExpand: [");
        for (const int16_t channel : track.channelMuteMaskExpand) out.line("", channel, ", ");
        out.raw("]\n");
    }

    const auto& tc = timeCode;
    out.raw("\n+++ time code +++ \n");
    out.line("TimecodeType: ", dropName(tc.isDF));
    out.line("audio-TimecodeType: ", dropName(tc.isDFAudioTC));
    out.line("fileTcFPS: ", FpsToString(tc.fileTcFPS));
    out.line("audioTcFPS: ", FpsToString(tc.audioTcFPS));
    out.line("fileTC: ", tc.fileTC);
    out.line("audioTC: ", tc.audioTC);
    out.line("timeReference: ", tc.timeReference);
    out.line("fileUbits: ", tc.fileUbits);
    out.line("audioUbits: ", tc.audioUbits);
    out.raw("audio mateData: {\n");
    out.entries(tc.streamTags);
    out.raw("}\n");
    out.raw("audioTCExpand: [\n");
    for (const auto& entry : tc.audioTCExpand) {
        // Doubled braces are fmt's escape for a literal brace; single ones would be read as
        // placeholders.
        fmt::format_to(std::back_inserter(out.text),
                       "  {{\n    audioTC: {}\n    audioUbits: {}\n    audioTcFPS: {} {}\n    audioTrackID: {}\n"
                       "    audioChannelID: {}\n  }}, \n",
                       entry.audioTC, entry.audioUbits, FpsToString(entry.audioTcFPS), dropName(entry.isDF),
                       entry.audioTrackID, entry.audioChannelID);
    }
    out.raw("]\n");

    out.raw("\n+++ mate data +++ \n");
    out.raw("{\n");
    out.entries(mateData);
    out.raw("}\n");

    out.raw("\n+++ Used Matedata +++ \n");
    // Pointers avoid copying the strings. Unlike the sections above, empty values are skipped, so
    // a missing line here means an empty field.
    const std::pair<const char*, const std::string*> used[] = {
        {"Reel/Tape: ", &reelOrTape},     {"Scene: ", &scene},
        {"Take: ", &take},                {"Manufacturer: ", &manufacturer},
        {"ModelName: ", &modelName},      {"SerialNumber: ", &serialNumber},
        {"File UUID: ", &fileUUID},
    };
    for (const auto& [label, value] : used)
        if (!value->empty()) out.line(label, *value);

    out.raw("\n+++ XML mate data +++ \n");
    out.raw(xmlMateData);
    return out.text;
}
