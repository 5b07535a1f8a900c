/*
 * Builds sync results for export tests, writes them out as xmeml and checks the written document
 * against expectations worked out here. The makeScenario overloads pair a SyncInfo with the
 * timecode frame expected per file name; writeAndLoad exports it, validates it against the DTD and
 * loads it; checkDocument then compares the document with the same SyncInfo and ExportParams. The
 * expected numbers come from exact rational arithmetic on a small table of frame rates, so a
 * rounding error in the exporter shows up as a difference. Export parameters must be the ones the
 * document was written with, and file names must be unique within a sync result, because files are
 * looked up by name and not by path.
 */
#include "xmeml_fixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <tuple>

#include "define/timecode.h"
#include "xmeml/xml_timeline_maker.h"

namespace xmeml_test {

namespace {

// ---- Reference arithmetic, kept apart from the library's own ----------------

// n / d rounded to nearest, halves away from zero (d > 0).
int64_t roundRatio(__int128 n, __int128 d)
{
    // Adding half of d before an integer division rounds to nearest, and doubling both sides keeps
    // that half whole for odd d. For 5/2 this gives (10 + 2) / 4 = 3. A negative n is mirrored
    // through the positive case because integer division truncates towards zero, so -5/2 gives -3.
    if (n >= 0) return static_cast<int64_t>((2 * n + d) / (2 * d));
    return -static_cast<int64_t>((-2 * n + d) / (2 * d));
}

// An exact rate of num/den frames per second, next to the two values xmeml writes for it. 29.97 is
// 30000/1001 with timebase 30 and ntsc true. Conversions use only num and den; timebase serves for
// labels and for comparing rate elements.
struct RefRate {
    int64_t num;
    int64_t den;
    int32_t timebase;
    bool ntsc;
};

// Finds the exact rate behind a float such as 23.976, or nothing when the rate is not in the
// table. Callers that dereference the result directly rely on a listed rate.
std::optional<RefRate> refRate(float fps)
{
    static constexpr std::array<RefRate, 9> rates{{{24, 1, 24, false},
                                                   {25, 1, 25, false},
                                                   {30, 1, 30, false},
                                                   {48, 1, 48, false},
                                                   {50, 1, 50, false},
                                                   {60, 1, 60, false},
                                                   {24000, 1001, 24, true},
                                                   {30000, 1001, 30, true},
                                                   {60000, 1001, 60, true}}};
    // The tolerance absorbs the rounding of values like 29.97 but must stay well below 0.024, the
    // distance between 24 and 24000/1001. With 0.005 at most one entry can match, so the table
    // order does not matter.
    for (const RefRate& r : rates)
        if (std::fabs(static_cast<double>(fps) - static_cast<double>(r.num) / static_cast<double>(r.den)) < 0.005)
            return r;
    return std::nullopt;
}

// Turns a time in seconds, held as value/scale, into the nearest frame number. One second at
// 30000/1001 is 29.97 frames and becomes 30. The product is formed in 128 bits so that a large
// value times the rate does not overflow before the division.
int64_t units(const Time& t, const RefRate& r)
{
    return roundRatio(static_cast<__int128>(t.value()) * r.num, static_cast<__int128>(t.scale()) * r.den);
}

// Whole frames of a timecode label: hours, minutes, seconds, frames in any separators.
std::optional<int64_t> labelFrames(const std::string& text, int32_t timebase, bool dropFrame)
{
    // Hours, minutes, seconds and frames, filled from left to right as separators are met.
    int64_t fields[4] = {0, 0, 0, 0};
    size_t field = 0;
    bool digit = false;
    for (char c : text) {
        // A separator counts only after at least one digit and only while a field is left, which
        // rejects "10::00" and keeps the index inside the four fields. Other characters, a minus
        // sign included, make the label invalid.
        if (c >= '0' && c <= '9') {
            fields[field] = fields[field] * 10 + (c - '0');
            digit = true;
        } else if ((c == ':' || c == ';' || c == '.') && digit && field < 3) {
            ++field;
            digit = false;
        } else {
            return std::nullopt;
        }
    }
    // Fewer than four fields, or a label ending in a separator, gives no result. An empty string
    // ends up here too. Field ranges are not checked, so 75 seconds would simply be counted as 75.
    if (field != 3 || !digit) return std::nullopt;
    const int64_t minutes = fields[0] * 60 + fields[1];
    int64_t frames = (minutes * 60 + fields[2]) * timebase + fields[3];
    // Drop-frame labels skip 2 numbers per minute at timebase 30 and 4 at 60, except in every
    // tenth minute. For 10:00:00;00 at 30 there are 600 minutes, so 1080000 - 2 * (600 - 60) =
    // 1078920 frames.
    if (dropFrame) frames -= (timebase / 15) * (minutes - minutes / 10);
    return frames;
}

// Tells whether a channel, counted from 1, is silenced, either by the list or by the single value.
// Despite its name, channelMuteMask is compared as a channel number and not as bits: 8 mutes
// channel 8 alone, and 0 mutes nothing.
bool muted(const AudioTrack& track, int32_t channel)
{
    if (std::find(track.channelMuteMaskExpand.begin(), track.channelMuteMaskExpand.end(), channel) !=
        track.channelMuteMaskExpand.end())
        return true;
    return track.channelMuteMask == channel;
}

// Cuts at the last dot only, so "A001.mov" gives "A001" and "a.b.wav" gives "a.b". Clip items are
// matched to files through this form of the name.
std::string stem(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Reads a node strictly as a whole number. A missing node, empty text, a fraction, a space or a
// plus sign gives nothing, where pugixml's own conversions would quietly return a default or a
// partial number. Comparing the result with a plain integer therefore also fails when the element
// is absent.
std::optional<int64_t> integer(const pugi::xml_node& node)
{
    const std::string text = node.text().get();
    if (text.empty()) return std::nullopt;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
    return std::stoll(text);
}

// ---- What a file should show -------------------------------------------------

struct FileExpectation {
    // The duration counts frames of this rate, not of the sequence rate.
    RefRate rate;
    int64_t duration;
};

// Works out the rate and length that the document must give for a media file. Both the file
// elements and the clip items are checked against it, and expectClip uses it to limit a segment to
// its media.
FileExpectation expectFile(const MediaFileInfo& file, float sequenceFps)
{
    // Files with no usable video rate, such as plain sound, have a frame rate below 23 and are
    // counted at the rate of the sequence they are exported into.
    const float fps = file.frameRate < 23.0f ? sequenceFps : file.frameRate;
    // A rate outside the table becomes 0/1 with timebase 0. The denominator of 1 keeps the
    // divisions below defined.
    const RefRate rate = refRate(fps).value_or(RefRate{0, 1, 0, false});
    const auto& bwf = file.timeCode.bwf;
    // A broadcast wave with a timecode rate of its own counts its frames to the nearest;
    // sound without one (no speed line) holds the whole frames its samples fill.
    const bool ownRate = bwf.rate.num > 0;
    // The two rules differ by a frame whenever the fraction is a half or more. 10.5 s at
    // 24000/1001 is 251.748 frames: 252 for a wave with its own rate, 251 for one without. A wave
    // with no sample count falls back to its duration in seconds, rounded to nearest.
    int64_t duration = 0;
    if (bwf.isWave && bwf.sampleRate > 0 && bwf.sampleCount > 0 && ownRate)
        duration = roundRatio(static_cast<__int128>(bwf.sampleCount) * rate.num,
                              static_cast<__int128>(bwf.sampleRate) * rate.den);
    else if (bwf.isWave && bwf.sampleRate > 0 && bwf.sampleCount > 0)
        duration = static_cast<int64_t>(static_cast<__int128>(bwf.sampleCount) * rate.num /
                                        (static_cast<__int128>(bwf.sampleRate) * rate.den));
    else if (bwf.isWave)
        duration = units(Time::fromSeconds(file.fileDuration), rate);
    else
        duration = sync_fixtures::mediaFrameCount(file, rate.num, rate.den);
    return {rate, duration};
}

// One timeline clip item in comparable form. start and end are sequence frames, in and out are
// frames of the file, and sourceTrack is 0 for video or the channel's number within the file, from
// 1, for audio.
struct ClipEntry {
    std::string name;
    std::string kind;
    int64_t start, end, in, out, sourceTrack;
    // Sorting and equality share this tuple, so a field added to the struct must be added here as
    // well or a difference in it goes unnoticed.
    auto tie() const { return std::tie(name, kind, start, end, in, out, sourceTrack); }
    bool operator<(const ClipEntry& o) const { return tie() < o.tie(); }
    bool operator==(const ClipEntry& o) const { return tie() == o.tie(); }
};

std::string describe(const ClipEntry& e)
{
    return e.name + " " + e.kind + " start " + std::to_string(e.start) + " end " + std::to_string(e.end) + " in " +
           std::to_string(e.in) + " out " + std::to_string(e.out) + " sourcetrack " + std::to_string(e.sourceTrack);
}

// Whole frames of `frames` frames of rate `from` that fit at rate `to`.
int64_t framesThatFit(int64_t frames, const RefRate& from, const RefRate& to)
{
    // An in point at or past the end of the media leaves nothing to show; the caller then gets a
    // piece of zero length instead of a negative one.
    if (frames <= 0) return 0;
    // The division truncates on purpose, unlike convertFrames. 100 frames at 25 last 4 s, which is
    // 95.9 frames at 24000/1001: 95 fit, while the nearest count is 96 and would reach past the
    // media.
    return static_cast<int64_t>(static_cast<__int128>(frames) * from.den * to.num /
                                (static_cast<__int128>(from.num) * to.den));
}

// Frames of rate `from` as frames of rate `to`, nearest.
int64_t convertFrames(int64_t frames, const RefRate& from, const RefRate& to)
{
    return roundRatio(static_cast<__int128>(frames) * from.den * to.num, static_cast<__int128>(from.num) * to.den);
}

// Leaves out timebase and ntsc because rateOfNode does not fill timebase. Comparing num and den
// without reducing them works because both sources write NTSC rates as a multiple of 1000 over
// 1001.
bool sameRate(const RefRate& a, const RefRate& b)
{
    return a.num == b.num && a.den == b.den;
}

// "in" and "start" at the nearest frame of their rates; the timeline piece ends at the
// nearest frame, but never past the whole frames the media holds after "in"; "out" is
// "in" plus the timeline length in frames of the file.
ClipEntry expectClip(const SyncFileInfo& segment, const RefRate& sequenceRate, float sequenceFps,
                     const std::string& kind, int64_t sourceTrack)
{
    const MediaFileInfo& file = *segment.fileInfo;
    const FileExpectation fe = expectFile(file, sequenceFps);
    // The end is rounded from the exact sum, not added up from a rounded start and a rounded
    // length. A segment from 0.02 s to 0.04 s at 25 fps runs from frame 1 to frame 1; rounding the
    // length on its own would give an end of 2.
    ClipEntry e{stem(file.file), kind, units(segment.exactStartPos, sequenceRate),
                units(segment.exactStartPos + segment.exactLength, sequenceRate), units(segment.exactSourceIn, fe.rate),
                0, sourceTrack};
    // With start 50, a planned end of 150, in 10 and a file of 100 frames at the same rate, only
    // 90 frames fit, so the end becomes 140.
    e.end = std::min(e.end, e.start + framesThatFit(fe.duration - e.in, fe.rate, sequenceRate));
    // Must follow the cut above, since out is measured from the shortened piece: in the same
    // example, 10 + 90 = 100, the end of the file. At different rates the timeline length is
    // converted to file frames, to the nearest.
    e.out = e.in + (sameRate(fe.rate, sequenceRate) ? e.end - e.start
                                                     : convertFrames(e.end - e.start, sequenceRate, fe.rate));
    return e;
}

// Rebuilds the exact rate from a written rate element, so that clip items can be checked by the
// document's own numbers. Timebase 30 with ntsc TRUE gives 30000/1001, the same pair as in the
// reference table.
RefRate rateOfNode(const pugi::xml_node& rate)
{
    const int64_t timebase = rate.child("timebase").text().as_llong();
    if (std::string(rate.child("ntsc").text().get()) == "TRUE") return {timebase * 1000, 1001, 0, true};
    return {timebase, 1, 0, false};
}

}  // namespace

// ---- Fixture records -----------------------------------------------------------

FilePtr makeMovie(const std::string& path, float fps, bool isDF, const std::string& timecode, double seconds,
                  const std::vector<int16_t>& audioChannels, int32_t width, int32_t height)
{
    return sync_fixtures::makeMovie(path, fps, isDF, timecode, seconds, sync_fixtures::pcmTracks(audioChannels), width,
                                    height);
}

FilePtr makeWave(const std::string& path, float fps, bool isDF, const Time& start, double seconds, int16_t channels,
                 int16_t muteMask)
{
    sync_fixtures::AudioSpec audio;
    audio.channels = channels;
    audio.muteMask = muteMask;
    return sync_fixtures::makeWave(path, fps, isDF, start, seconds, audio);
}

// ---- The table's scenarios ------------------------------------------------------

Scenario makeScenario(Kind kind, float fps, bool isDF, bool linear)
{
    // The rate must be one from the reference table; the result is dereferenced without a check.
    const RefRate rate = *refRate(fps);
    const std::string ten = isDF ? "10:00:00;00" : "10:00:00:00";
    const std::string eleven = isDF ? "11:30:00;00" : "11:30:00:00";
    const std::string tenFive = isDF ? "10:00:05;00" : "10:00:05:00";
    Scenario s;

    // Expected timecode frames of a label, and of a broadcast-wave start.
    const auto labelAt = [&](const std::string& label) { return *labelFrames(label, rate.timebase, isDF); };
    // Rounds to ticks of 1/num second first and only then drops to whole frames. Frame 1 at
    // 30000/1001 starts at sample 1601.6; a reference stored as 1601 is 1000.6 ticks, which rounds
    // to 1001 and gives frame 1, where dividing straight down would give 0. The sample reference
    // must be counted at 48000 per second.
    const auto waveAt = [&](const FilePtr& f) {
        const int64_t ticks = roundRatio(static_cast<__int128>(f->timeCode.bwf.timeReference) * rate.num, 48000);
        return ticks / rate.den;
    };

    SyncSetting setting;
    setting.syncType = SyncType::TC;
    // Needed for the recorder scenario: the checker leaves muted channels out of the expected clip
    // items only while this is on.
    setting.autoMuteAudioTCChannel = true;

    switch (kind) {
    case Kind::AVGroup: {
        setting.keepCameraAudio = true;
        setting.syncedClipsNameMode = SyncedClipsNameMode::Video_Audio;
        setting.addSyncInfoSuffix = true;
        // 60.37 s is not a whole number of frames at any rate in the table, so ends and durations
        // depend on correct rounding.
        auto a1 = makeMovie("/media/Day 1/A001.mov", fps, isDF, ten, 60.37, {2});
        auto b1 = makeMovie("/media/Day 1/B001.mov", fps, isDF, tenFive, 45.5, {1, 1}, 3840, 2160);
        // The recorder starts 10 s before the first camera and runs 95 s, so it spans both cameras
        // of the group and has pieces without picture at either end.
        auto r1 = makeWave("/media/Day 1/Sound/R001.WAV", fps, isDF, a1->getStartTime() - Time(10, 1), 95, 2);
        auto a2 = makeMovie("/media/Day 1/A002.mov", fps, isDF, eleven, 30.2, {2});
        auto r2 = makeWave("/media/Day 1/Sound/R002.WAV", fps, isDF, a2->getStartTime() - Time(2, 1), 40.25, 2);
        SyncBuilder b(setting);
        b.addGroup({a1, b1, r1});
        b.addGroup({a2, r2});
        b.placeVideo(a1, 0);
        b.placeVideo(a2, 0);
        b.placeVideo(b1, 1);
        b.placeAudio(a1, 0, 0);
        b.placeAudio(a2, 0, 0);
        // B001 carries two mono tracks instead of a stereo one, so its sound takes two timeline
        // rows and its second track must come out as source track 2.
        b.placeAudio(b1, 0, 1);
        b.placeAudio(b1, 1, 2);
        b.placeAudio(r1, 0, 3);
        b.placeAudio(r2, 0, 3);
        s.info = b.build(linear);
        s.timecodeFrames = {{"A001.mov", labelAt(ten)},
                            {"B001.mov", labelAt(tenFive)},
                            {"A002.mov", labelAt(eleven)},
                            {"R001.WAV", waveAt(r1)},
                            {"R002.WAV", waveAt(r2)}};
        break;
    }
    // The cameras do have sound, but none of it is placed. The sync result then has no audio rows
    // and the document must have no audio element.
    case Kind::VideoOnly: {
        auto a1 = makeMovie("/media/Day 1/A001.mov", fps, isDF, ten, 60.37, {2});
        auto b1 = makeMovie("/media/Day 1/B001.mov", fps, isDF, tenFive, 45.5, {2}, 1280, 720);
        auto a2 = makeMovie("/media/Day 1/A002.mov", fps, isDF, eleven, 30.2, {2});
        SyncBuilder b(setting);
        b.addGroup({a1, b1});
        b.addGroup({a2});
        b.placeVideo(a1, 0);
        b.placeVideo(a2, 0);
        b.placeVideo(b1, 1);
        s.info = b.build(linear);
        s.timecodeFrames = {{"A001.mov", labelAt(ten)}, {"B001.mov", labelAt(tenFive)}, {"A002.mov", labelAt(eleven)}};
        break;
    }
    case Kind::AudioOnly: {
        // Real seconds, not a label: 36000 s is ten hours, whatever the frame rate or drop-frame
        // setting.
        auto start = Time(36000, 1);
        auto r1 = makeWave("/media/Sound/R001.WAV", fps, isDF, start, 95, 2);
        auto r2 = makeWave("/media/Sound/R002.WAV", fps, isDF, start + Time(5400, 1), 40.25, 1);
        auto z = makeAudioFile("/media/Sound/Z001.m4a", 12.345, {2});
        SyncBuilder b(setting);
        b.addGroup({r1});
        b.addGroup({r2});
        b.addGroup({z});  // no timecode: laid out after the timed groups
        b.placeAudio(r1, 0, 0);
        b.placeAudio(r2, 0, 1);
        b.placeAudio(z, 0, 2);
        s.info = b.build(false);
        if (linear) {
            // Untimed files follow the timed ones; the real gap stays between the two recordings.
            s.info = [&] {
                // Only the timed recordings go through the linear build. The untimed file is then
                // added by hand to everything the checker reads: the sync map, the file map, the
                // audio rows and the total length.
                SyncBuilder timed(setting);
                timed.addGroup({r1});
                timed.addGroup({r2});
                timed.placeAudio(r1, 0, 0);
                timed.placeAudio(r2, 0, 1);
                SyncInfo info = timed.build(true);
                auto tail = std::make_shared<SyncGroup>();
                tail->group = {z};
                tail->exactStart = Time();
                tail->exactLength = z->getDuration();
                tail->exactEnd = tail->exactLength;
                // The group and its segment both start at the length of the timed part, so they
                // must read exactLength before it is extended below.
                tail->exactPosition = info.exactLength;
                info.syncMap["0"].push_back(tail);
                info.fileInfoMap[z->sourceURL] = z;
                info.audioSyncTracks.push_back({makeSegment(z, info.exactLength, z->getDuration(), Time(), 1)});
                info.exactLength = info.exactLength + z->getDuration();
                return info;
            }();
        }
        // Z001.m4a is left out deliberately: the checker reports a timecode on any file that has
        // no entry here.
        s.timecodeFrames = {{"R001.WAV", waveAt(r1)}, {"R002.WAV", waveAt(r2)}};
        break;
    }
    case Kind::MultiChannelRecorder: {
        setting.keepCameraAudio = true;
        // A camera with a stereo and a mono track, and a poly recorder whose
        // channel 8 carries timecode.
        auto a1 = makeMovie("/media/Day 1/A001.mov", fps, isDF, ten, 60.37, {2, 1});
        auto r1 = makeWave("/media/Day 1/Sound/R001.WAV", fps, isDF, a1->getStartTime() - Time(3, 1), 95, 8, 8);
        // Channel 7 is muted through the list and 8 through the single value, so both paths of
        // muted() are used. Expected clip items remain for source tracks 1 to 6 of the recorder,
        // and for 1 to 3 of the camera with its stereo and mono tracks.
        r1->audioTracks[0].channelMuteMaskExpand = {7};
        r1->scene = "12A";
        r1->take = "3";
        r1->reelOrTape = "SR01";
        SyncBuilder b(setting);
        b.addGroup({a1, r1});
        b.placeVideo(a1, 0);
        b.placeAudio(a1, 0, 0);
        b.placeAudio(a1, 1, 1);
        b.placeAudio(r1, 0, 2);
        s.info = b.build(linear);
        s.timecodeFrames = {{"A001.mov", labelAt(ten)}, {"R001.WAV", waveAt(r1)}};
        break;
    }
    }
    return s;
}

// Derives the expected timecode frames of a prepared day from its own file records, so the day can
// go through the same checker as the built scenarios.
Scenario makeScenario(const sync_fixtures::DayCase& day)
{
    Scenario s;
    s.info = day.info;
    for (const auto& [path, file] : day.info.fileInfoMap) {
        // The timecode rate wins over the picture rate where a file has one, since the label
        // counts frames of the former.
        const auto rate = refRate(file->timeCode.fileTcFPS > 0 ? file->timeCode.fileTcFPS : file->frameRate);
        // A file with an unlisted rate or no timecode gets no entry, which the checker takes to
        // mean that its file element must have no timecode.
        if (!rate || file->timeCode.fileTC.empty()) continue;
        const auto& bwf = file->timeCode.bwf;
        // A broadcast wave is placed by its sample reference, rounded to ticks and then cut to
        // whole frames as for the built scenarios, but at its own sample rate. Other files are
        // placed by their label, and a label that cannot be parsed adds no entry.
        if (bwf.isWave)
            s.timecodeFrames[file->file] =
                roundRatio(static_cast<__int128>(bwf.timeReference) * rate->num, bwf.sampleRate) / rate->den;
        else if (const auto frames = labelFrames(file->timeCode.fileTC, rate->timebase, file->timeCode.isDF))
            s.timecodeFrames[file->file] = *frames;
    }
    return s;
}

// ---- Writing and validating ----------------------------------------------------------

bool writeXmeml(const SyncInfo& info, const ExportParams& params, const std::string& path)
{
    XmlTimelineMaker maker(params.type);
    return maker.write(path, params.name, info, params.fps, params.isDF, params.audioRate, params.width, params.height,
                       params.includeSyncedClips, params.linear);
}

std::string dtdProblems(const std::string& path)
{
    return sync_fixtures::formatDtdProblems("xmeml-dtd/xmeml-v4.dtd", path);
}

::testing::AssertionResult writeAndLoad(const SyncInfo& info, const ExportParams& params, const std::string& path,
                                        pugi::xml_document& doc)
{
    if (!writeXmeml(info, params, path)) return ::testing::AssertionFailure() << "not saved: " << path;
    return sync_fixtures::validAndLoaded(path, dtdProblems(path), "xmeml", doc);
}

// Strips a leading "scope_", the part after it and the next underscore, so "scope_3_A001" becomes
// "A001". An id without the prefix, or without that second underscore, comes back unchanged.
std::string unscoped(const std::string& id)
{
    if (id.rfind("scope_", 0) != 0) return id;
    const size_t end = id.find('_', 6);
    return end == std::string::npos ? id : id.substr(end + 1);
}

// ---- The checker ----------------------------------------------------------------------

std::vector<std::string> checkDocument(const pugi::xml_document& doc, const SyncInfo& info, const ExportParams& params,
                                       const std::map<std::string, int64_t>& timecodeFrames)
{
    // Problems are collected rather than stopping at the first, so one run reports as many as
    // possible. Only an export rate outside the table or a missing synced timeline ends the check
    // early, because what follows depends on them.
    std::vector<std::string> problems;
    const auto fault = [&](const std::string& text) { problems.push_back(text); };

    const pugi::xml_node root = doc.child("xmeml");
    if (!root || std::string(root.attribute("version").value()) != "4") fault("root is not xmeml version 4");
    const auto sequenceRate = refRate(params.fps);
    if (!sequenceRate) {
        fault("export rate outside the reference table");
        return problems;
    }

    // Keyed by bare file name, since that is what the document shows. The pointers belong to the
    // records in info and are valid only as long as it is.
    std::map<std::string, const MediaFileInfo*> filesByName;
    for (const auto& [path, file] : info.fileInfoMap) filesByName[file->file] = file.get();

    const auto rateMatches = [](const pugi::xml_node& rateNode, const RefRate& expected) {
        // The default of -1 keeps a missing timebase from matching the timebase 0 that stands for
        // an unlisted rate.
        return std::string(rateNode.child("ntsc").text().get()) == (expected.ntsc ? "TRUE" : "FALSE") &&
               rateNode.child("timebase").text().as_int(-1) == expected.timebase;
    };

    // Rates and timecodes.
    for (const pugi::xpath_node& found : doc.select_nodes("//rate")) {
        const pugi::xml_node rate = found.node();
        const std::string ntsc = rate.child("ntsc").text().get();
        const auto timebase = integer(rate.child("timebase"));
        if ((ntsc != "TRUE" && ntsc != "FALSE") || !timebase || *timebase <= 0)
            fault("malformed rate under " + std::string(rate.parent().name()));
    }
    for (const pugi::xpath_node& found : doc.select_nodes("//timecode")) {
        const pugi::xml_node tc = found.node();
        const bool df = std::string(tc.child("displayformat").text().get()) == "DF";
        const int32_t timebase = tc.child("rate").child("timebase").text().as_int();
        const bool ntsc = std::string(tc.child("rate").child("ntsc").text().get()) == "TRUE";
        // Drop-frame numbering is accepted only for NTSC rates with timebase 30 or 60; 23.976 is
        // NTSC as well but is refused because 24 is not a multiple of 30.
        if (df && (!ntsc || timebase % 30 != 0)) fault("drop-frame timecode at a rate that has none");
        const auto frames = labelFrames(tc.child("string").text().get(), timebase, df);
        // The label and the frame number are two forms of one position and must agree. At
        // drop-frame 30, 00:01:00;02 is 1802 - 2 = 1800. A missing frame element counts as a
        // mismatch.
        if (!frames || integer(tc.child("frame")) != frames)
            fault(std::string("timecode ") + tc.child("string").text().get() + " does not match frame " +
                  tc.child("frame").text().get());
    }

    // Files: each given in full once, by reference afterwards.
    std::set<std::string> fullIds;
    std::map<std::string, int> fullCount;
    pugi::xpath_node_set files = doc.select_nodes("//file");
    // Puts the nodes in document order, which the test for a reference ahead of its full element
    // depends on.
    files.sort();
    for (const pugi::xpath_node& found : files) {
        const pugi::xml_node node = found.node();
        const std::string id = node.attribute("id").value();
        if (id.empty()) {
            fault("file without id");
            continue;
        }
        // An element without children is a reference and may hold nothing but its id.
        if (!node.first_child()) {
            if (!fullIds.count(id)) fault("file " + id + " referred to before it is given in full");
            if (node.first_attribute().next_attribute()) fault("file reference " + id + " carries more than its id");
            continue;
        }
        if (!fullIds.insert(id).second) fault("file " + id + " given in full twice");
        const std::string name = node.child("name").text().get();
        // Counted by name in addition to the id check, so that one media file written in full
        // under two different ids is still found.
        ++fullCount[name];
        const auto it = filesByName.find(name);
        if (it == filesByName.end()) {
            fault("file " + name + " is not in the sync result");
            continue;
        }
        const FileExpectation fe = expectFile(*it->second, params.fps);
        if (integer(node.child("duration")) != fe.duration)
            fault("file " + name + " duration " + node.child("duration").text().get() + ", media has " +
                  std::to_string(fe.duration));
        if (!rateMatches(node.child("rate"), fe.rate)) fault("file " + name + " rate does not match its media");
        if (std::string(node.child("pathurl").text().get()).rfind("file://localhost/", 0) != 0)
            fault("file " + name + " pathurl is not a file URL");
        const auto expectedTc = timecodeFrames.find(name);
        const pugi::xml_node tc = node.child("timecode");
        // The map decides both ways: a listed file must have exactly this timecode, and an
        // unlisted one must have none.
        if (expectedTc != timecodeFrames.end()) {
            if (!tc)
                fault("file " + name + " has no timecode");
            else if (integer(tc.child("frame")) != expectedTc->second)
                fault("file " + name + " timecode frame " + tc.child("frame").text().get() + ", expected " +
                      std::to_string(expectedTc->second));
        } else if (tc) {
            fault("file " + name + " has a timecode it should not have");
        }
        if (const pugi::xml_node video = node.child("media").child("video"))
            if (integer(video.child("duration")) != fe.duration) fault("file " + name + " video duration differs");
    }
    // Looking up a name that was never counted yields 0, so files of the sync result that the
    // document leaves out are reported too.
    for (const auto& [name, file] : filesByName)
        if (fullCount[name] != 1) fault("file " + name + " given in full " + std::to_string(fullCount[name]) + " times");

    // Clip items: unique ids, durations and rates of their media.
    std::set<std::string> clipIds;
    for (const pugi::xpath_node& found : doc.select_nodes("//clipitem")) {
        const pugi::xml_node item = found.node();
        const std::string id = item.attribute("id").value();
        if (id.empty() || !clipIds.insert(id).second) fault("clip item id '" + id + "' missing or repeated");
        const std::string fileId = item.child("file").attribute("id").value();
        const std::string name = std::string(item.child("name").text().get());
        // The clip item carries the name without its extension, so files are compared by stem. If
        // two files share a stem, the last in name order is taken; test data should keep stems
        // distinct.
        const MediaFileInfo* file = nullptr;
        for (const auto& [n, f] : filesByName)
            if (stem(n) == name) file = f;
        if (!file) {
            fault("clip item " + id + " names no file of the result");
            continue;
        }
        const FileExpectation fe = expectFile(*file, params.fps);
        if (integer(item.child("duration")) != fe.duration) fault("clip item " + id + " duration differs from its media");
        if (!rateMatches(item.child("rate"), fe.rate)) fault("clip item " + id + " rate differs from its media");
    }

    // Scopes: links resolve inside their sequence or clip, times are whole frames.
    pugi::xpath_node_set scopes = doc.select_nodes("//sequence | //clip[media]");
    // A scope is a sequence, or a clip that has media of its own. Its bin is two levels up, above
    // the children element, and the bin's name decides which rules apply.
    scopes.sort();
    int synced = 0;
    int remaining = 0;
    pugi::xml_node mainSequence;
    for (const pugi::xpath_node& found : scopes) {
        const pugi::xml_node scope = found.node();
        const std::string binName = scope.parent().parent().child("name").text().get();
        const bool master = binName == "Original Media";
        if (binName == "Synced Media") ++synced;
        if (binName == "Remaining Media") ++remaining;
        if (std::string(scope.child("name").text().get()) == params.name + " SyncMap") mainSequence = scope;
        // Clips under "Original Media" keep the rate of their file; the other scopes must run at
        // the export rate.
        if (!master && !rateMatches(scope.child("rate"), *sequenceRate))
            fault(std::string("sequence ") + scope.child("name").text().get() + " rate is not the export rate");
        const auto scopeDuration = integer(scope.child("duration"));

        // Holds the items of this scope alone, so a link to an item in another sequence or clip
        // does not resolve.
        std::map<std::string, pugi::xml_node> byId;
        for (const pugi::xpath_node& item : scope.select_nodes(".//clipitem"))
            byId[item.node().attribute("id").value()] = item.node();
        for (const auto& [id, item] : byId) {
            const auto in = integer(item.child("in"));
            const auto out = integer(item.child("out"));
            const auto duration = integer(item.child("duration"));
            // An empty piece with in equal to out is allowed, as expectClip produces one when
            // nothing of the media is left to show.
            if (!in || !out || !duration || *in < 0 || *in > *out || *out > *duration) {
                fault("clip item " + id + " in/out outside its media");
                continue;
            }
            // A master clip shows its whole file from frame 0 and stands alone, so the timeline
            // rules below do not apply to it.
            if (master) {
                if (*in != 0 || *out != *duration) fault("master clip item " + id + " does not span its media");
                if (item.child("link")) fault("master clip item " + id + " carries links");
                continue;
            }
            const auto start = integer(item.child("start"));
            const auto end = integer(item.child("end"));
            if (!start || !end || *start < 0 || *start > *end || !scopeDuration || *end > *scopeDuration) {
                fault("clip item " + id + " start/end outside its sequence");
                continue;
            }
            // The source length is the timeline length, at the file's rate, and the
            // timeline piece shows nothing past the media's last whole frame.
            const RefRate clipRate = rateOfNode(item.child("rate"));
            const int64_t timelineLength = *end - *start;
            const int64_t sourceLength = sameRate(clipRate, *sequenceRate)
                                             ? timelineLength
                                             : convertFrames(timelineLength, *sequenceRate, clipRate);
            // 100 timeline frames at 25 need 200 source frames from a 50 fps file. The conversion
            // is the one expectClip uses, so both checks accept the same out point.
            if (*out - *in != sourceLength)
                fault("clip item " + id + " in " + std::to_string(*in) + " out " + std::to_string(*out) +
                      " does not match start " + std::to_string(*start) + " end " + std::to_string(*end));
            if (timelineLength > framesThatFit(*duration - *in, clipRate, *sequenceRate))
                fault("clip item " + id + " reaches past its media: " + std::to_string(timelineLength) +
                      " timeline frames from frame " + std::to_string(*in) + " of " + std::to_string(*duration));
            for (const pugi::xml_node& link : item.children("link")) {
                const std::string ref = link.child("linkclipref").text().get();
                const auto target = byId.find(ref);
                if (target == byId.end()) {
                    fault("link from " + id + " to " + ref + " does not resolve");
                    continue;
                }
                const std::string mediaType = link.child("mediatype").text().get();
                const int64_t trackIndex = link.child("trackindex").text().as_llong();
                const int64_t clipIndex = link.child("clipindex").text().as_llong();
                // Finds the item that the link's track and clip indexes point to, both counted
                // from 1 within the media type. A missing or wrong index leaves this node empty,
                // and the comparison below then fails.
                pugi::xml_node at;
                int64_t t = 0;
                for (const pugi::xml_node& track : scope.child("media").child(mediaType.c_str()).children("track")) {
                    if (++t != trackIndex) continue;
                    int64_t c = 0;
                    for (const pugi::xml_node& clip : track.children("clipitem"))
                        if (++c == clipIndex) at = clip;
                }
                if (at != target->second)
                    fault("link from " + id + " to " + ref + " names another track or clip index");
                // Linked items are parts of one synced piece, so they must share start and end,
                // and each must link back to the other.
                if (integer(target->second.child("start")) != start || integer(target->second.child("end")) != end)
                    fault("linked clip items " + id + " and " + ref + " cover different times");
                bool back = false;
                for (const pugi::xml_node& other : target->second.children("link"))
                    back = back || std::string(other.child("linkclipref").text().get()) == id;
                if (!back) fault("link from " + id + " to " + ref + " has no link back");
            }
        }
    }

    // The synced timeline.
    if (!mainSequence) {
        fault("no synced timeline");
        return problems;
    }
    if (std::string(mainSequence.attribute("id").value()) != params.name + " SyncMap_seq_1")
        fault("synced timeline id " + std::string(mainSequence.attribute("id").value()));
    // The total is rounded once from the exact length, not summed from rounded clips.
    if (integer(mainSequence.child("duration")) != units(info.exactLength, *sequenceRate))
        fault("synced timeline duration differs from the sync length");
    // A linear timeline starts at the time of its first material, rounded to ticks and then cut to
    // whole frames like a wave start. Otherwise it starts at frame 0.
    const int64_t startFrames =
        params.linear ? roundRatio(static_cast<__int128>(info.exactStartTime.value()) * sequenceRate->num,
                                   info.exactStartTime.scale()) /
                            sequenceRate->den
                      : 0;
    if (integer(mainSequence.child("timecode").child("frame")) != startFrames)
        fault("synced timeline starts at frame " + std::string(mainSequence.child("timecode").child("frame").text().get()) +
              ", expected " + std::to_string(startFrames));
    const pugi::xml_node media = mainSequence.child("media");
    if (static_cast<size_t>(std::distance(media.child("video").children("track").begin(),
                                          media.child("video").children("track").end())) != info.videoSyncTracks.size())
        fault("video track count differs from the sync result");
    // Equality is the error: either there are no audio rows but an audio element, or there are
    // rows and no element.
    if (info.audioSyncTracks.empty() == static_cast<bool>(media.child("audio"))) fault("audio element presence");

    std::vector<ClipEntry> expected;
    for (const auto& track : info.videoSyncTracks)
        for (const auto& segment : track) expected.push_back(expectClip(segment, *sequenceRate, params.fps, "video", 0));
    for (const auto& track : info.audioSyncTracks) {
        for (const auto& segment : track) {
            const MediaFileInfo& file = *segment.fileInfo;
            // Source tracks are numbered by channel through the whole file, so the channels of
            // earlier tracks are added up first. In a file with a stereo and a mono track, the
            // mono channel is 2 + 1 = 3. Muted channels get no entry but still use up their
            // number.
            int64_t before = 0;
            for (const AudioTrack& audio : file.audioTracks) {
                if (audio.sourceTrackID == segment.audioTrackId) {
                    for (int32_t j = 1; j <= audio.channelCount; ++j)
                        if (!(info.setting.autoMuteAudioTCChannel && muted(audio, j)))
                            expected.push_back(expectClip(segment, *sequenceRate, params.fps, "audio", before + j));
                    break;
                }
                before += audio.channelCount;
            }
        }
    }
    std::vector<ClipEntry> actual;
    for (const pugi::xpath_node& found : media.select_nodes(".//clipitem")) {
        const pugi::xml_node item = found.node();
        int64_t sourceTrack = 0;
        // Only an audio sourcetrack sets the number; a video item keeps 0, as expected above. The
        // -1 defaults below keep a missing time from passing as frame 0.
        for (const pugi::xml_node& st : item.children("sourcetrack"))
            if (std::string(st.child("mediatype").text().get()) == "audio") sourceTrack = st.child("trackindex").text().as_llong();
        actual.push_back({item.child("name").text().get(), item.parent().parent().name(),
                          item.child("start").text().as_llong(-1), item.child("end").text().as_llong(-1),
                          item.child("in").text().as_llong(-1), item.child("out").text().as_llong(-1), sourceTrack});
    }
    // The order of tracks and items is not part of the comparison, so both lists are sorted alike.
    // Repeated entries stay in the vectors, so an item written twice is still a difference.
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    if (expected != actual) {
        std::string text = "timeline clip items differ from the segments; expected:";
        for (const auto& e : expected) text += "\n  " + describe(e);
        text += "\nwritten:";
        for (const auto& e : actual) text += "\n  " + describe(e);
        fault(text);
    }

    // Synced and remaining media.
    int expectedSynced = 0;
    int expectedRemaining = 0;
    if (params.includeSyncedClips) {
        for (const auto& [key, groups] : info.syncMap) {
            for (const auto& group : groups) {
                // A group with both picture and sound gives one synced clip per movie. With one
                // kind only, its clips go to the remaining media: one per movie, or a single one
                // for sound alone. Two cameras and a recorder give 2 synced clips; two cameras
                // alone give 2 remaining. Files that are not movies count as sound.
                int movies = 0;
                int audios = 0;
                for (const auto& f : group->group) (f->fileType == MediaFileType::Movie ? movies : audios)++;
                if (movies + audios == 0) continue;
                (movies > 0 && audios > 0 ? expectedSynced : expectedRemaining) += std::max(movies, 1);
            }
        }
    }
    if (synced != expectedSynced || remaining != expectedRemaining)
        fault("synced/remaining clips " + std::to_string(synced) + "/" + std::to_string(remaining) + ", expected " +
              std::to_string(expectedSynced) + "/" + std::to_string(expectedRemaining));
    // The bin must be there exactly when synced clips were requested, even if no group yields one.
    const bool hasBins = static_cast<bool>(doc.select_node("//bin[name='Synced Media']"));
    if (hasBins != params.includeSyncedClips) fault("synced media bins present: " + std::to_string(hasBins));
    // Type 1 writes its synced and remaining media as clips, other types as sequences. The query
    // looks for the opposite kind, so finding a single node is an error.
    const char* syncedQuery = params.type == 1 ? "//bin[name='Synced Media' or name='Remaining Media']/children/sequence"
                                               : "//bin[name='Synced Media' or name='Remaining Media']/children/clip";
    if (doc.select_node(syncedQuery)) fault("synced clips of the wrong kind for the flavour");
    return problems;
}

}  // namespace xmeml_test
