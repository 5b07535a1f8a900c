/*
 * Builds media records and sync results for exporter tests, either by filling in record fields by
 * hand or by making small files with ffmpeg and reading them back through the decoder. SyncBuilder
 * turns groups of those records, plus placements on tracks, into a SyncInfo, and makeDay and
 * makeShoot choose clips, timecodes and layouts for it. Generated files stay in the working folder
 * under their name and are reused by later runs. The frame counts probed from generated cameras
 * sit in one mutex-guarded map, which mediaFrameCount reads before it falls back to the record's
 * own length. The last functions check a written document: the DTD check gives its problems as
 * text, validAndLoaded turns that text into a test result and loads the document, and selectTexts
 * reads values out of it.
 */
#include "sync_result_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <mutex>

#include "define/timecode.h"
#include "ffmpegDecoder/ffmpeg_decoder.h"
#include "media_fixtures.h"

namespace sync_fixtures {

namespace {

// Marks the running test skipped, once however many documents it validates; the skip
// only returns from here, so the test's other checks still run after it.
void skipDtdStepOnce()
{
    // Remembers the last test that was told, by address, so a second document in the same test
    // returns at once while the next test is told afresh. Outside a running test both pointers
    // start out null and nothing is skipped.
    static const ::testing::TestInfo* told = nullptr;
    const ::testing::TestInfo* current = ::testing::UnitTest::GetInstance()->current_test_info();
    if (current == told) return;
    told = current;
    GTEST_SKIP() << "DTD validation skipped: configure with -DCLAVORY_FORMAT_DTD_DIR=<folder holding "
                    "fcpxml-dtd/ and xmeml-dtd/> to turn it on";
}

}  // namespace

// Splits at the last slash of either kind, so "/media/Day 2/Sound/S001.WAV" gives "S001.WAV". A
// path without a separator comes back whole, and one that ends in a separator gives an empty name.
std::string fileName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

AudioTrack audioTrack(const AudioSpec& spec, int16_t number, int16_t sourceTrackID)
{
    AudioTrack audio;
    audio.trackNumber = number;
    // Zero in the spec means "not chosen", so the caller's running number applies; the media track
    // ID below follows whichever of the two won.
    audio.sourceTrackID = spec.sourceTrackID ? spec.sourceTrackID : sourceTrackID;
    audio.mediaTrackID = audio.sourceTrackID;
    audio.channelCount = spec.channels;
    audio.sampleRate = spec.sampleRate;
    audio.bitDepth = spec.bitDepth;
    audio.channelMuteMask = spec.muteMask;
    audio.codecName = "pcm_s24le";
    return audio;
}

std::vector<AudioSpec> pcmTracks(const std::vector<int16_t>& channels)
{
    std::vector<AudioSpec> specs;
    for (int16_t count : channels) {
        AudioSpec spec;
        spec.channels = count;
        specs.push_back(spec);
    }
    return specs;
}

FilePtr makeMovie(const std::string& path, float fps, bool isDF, const std::string& timecode, double seconds,
                  const std::vector<AudioSpec>& audio, int32_t width, int32_t height,
                  const std::vector<int16_t>& videoTrackIDs)
{
    auto file = std::make_shared<MediaFileInfo>();
    file->sourceURL = path;
    file->file = fileName(path);
    file->fileType = MediaFileType::Movie;
    file->frameRate = fps;
    file->fileDuration = seconds;
    file->fileContainerType = "mov,mp4,m4a,3gp,3g2,mj2";
    file->timeCode.fileTC = timecode;
    file->timeCode.fileTcFPS = fps;
    file->timeCode.isDF = isDF;
    file->isPreferenceAudioTC = false;
    // The next free source track ID. It ends up one past the highest video ID whatever their
    // order: video IDs {1} give the first audio track 2, and {5, 1} give it 6.
    int16_t next = 1;
    for (size_t i = 0; i < videoTrackIDs.size(); ++i) {
        VideoTrack video;
        video.trackNumber = static_cast<int16_t>(i + 1);
        video.sourceTrackID = video.mediaTrackID = videoTrackIDs[i];
        video.videoWidth = video.displayWidth = width;
        video.videoHeight = video.displayHeight = height;
        video.frameRate = fps;
        video.codecName = "prores";
        file->videoTracks.push_back(video);
        next = std::max<int16_t>(next, static_cast<int16_t>(videoTrackIDs[i] + 1));
    }
    for (size_t i = 0; i < audio.size(); ++i) {
        file->audioTracks.push_back(audioTrack(audio[i], static_cast<int16_t>(i + 1), next));
        // Counts on from the ID the track really received, not from the loop index. A spec that
        // asks for 7 is therefore followed by 8. Nothing here keeps an explicit ID from repeating
        // an earlier one.
        next = static_cast<int16_t>(file->audioTracks.back().sourceTrackID + 1);
    }
    return file;
}

FilePtr makeWave(const std::string& path, float fps, bool isDF, const Time& start, double seconds,
                 const AudioSpec& spec)
{
    auto file = std::make_shared<MediaFileInfo>();
    file->sourceURL = path;
    file->file = fileName(path);
    file->fileType = MediaFileType::Audio;
    file->fileDuration = seconds;
    file->fileContainerType = "wav";
    // The rate is optional: when fps and isDF match no known rate, the record keeps a default Rate
    // and its timecode label stays unset, while the sample-based start time is still filled in.
    const auto rate = sync_timecode::findRate(fps, isDF);
    auto& bwf = file->timeCode.bwf;
    bwf.isWave = true;
    bwf.valid = true;
    bwf.structureValid = true;
    bwf.status = "valid";
    bwf.sampleRate = spec.sampleRate;
    bwf.sampleCount = std::llround(seconds * spec.sampleRate);
    // The start as a count of samples since midnight: 10:00:00 at 48 kHz is 36000 * 48000 =
    // 1728000000. The field is unsigned, so start must not be negative.
    bwf.timeReference = static_cast<uint64_t>(start.rescale(spec.sampleRate));
    bwf.rate = rate.value_or(sync_timecode::Rate{});
    file->timeCode.timeReference = static_cast<int64_t>(bwf.timeReference);
    file->timeCode.fileTcFPS = fps;
    file->timeCode.isDF = isDF;
    // The label is worked out from the stored sample count rather than from `start`, so label and
    // time reference describe the same instant even if rescaling had to round.
    if (rate)
        file->timeCode.fileTC = sync_timecode::formatTimecode(
            Time(static_cast<int64_t>(bwf.timeReference), spec.sampleRate).toFrames(*rate), *rate);
    file->audioTracks.push_back(audioTrack(spec, 1, 1));
    for (int16_t c = 1; c <= spec.channels; ++c) file->channelNames.push_back("Ch" + std::to_string(c));
    return file;
}

FilePtr makeAudioFile(const std::string& path, double seconds, const std::vector<int16_t>& channels)
{
    auto file = std::make_shared<MediaFileInfo>();
    file->sourceURL = path;
    file->file = fileName(path);
    file->fileType = MediaFileType::Audio;
    file->fileDuration = seconds;
    file->fileContainerType = "mov,mp4,m4a,3gp,3g2,mj2";
    // One counter supplies the track number, source ID and media ID, which works because there are
    // no video tracks to number past.
    int16_t id = 1;
    for (int16_t count : channels) {
        AudioTrack audio;
        audio.trackNumber = id;
        audio.sourceTrackID = id;
        audio.mediaTrackID = id;
        audio.channelCount = count;
        audio.sampleRate = 44100;
        audio.codecName = "aac";
        file->audioTracks.push_back(audio);
        ++id;
    }
    return file;
}

// Fills each time twice, as an exact value and as seconds, both from the same Time so that they
// can't disagree. The start time is that of the whole file; a segment cut from the middle differs
// only in its sourceIn, not in its start time.
SyncFileInfo makeSegment(const FilePtr& file, const Time& position, const Time& length, const Time& sourceIn,
                         int16_t audioTrackId)
{
    SyncFileInfo segment;
    segment.fileInfo = file;
    segment.exactStartPos = position;
    segment.exactLength = length;
    segment.exactSourceIn = sourceIn;
    segment.exactStartTime = file->getStartTime();
    segment.audioTrackId = audioTrackId;
    segment.startPos = position.toSeconds();
    segment.length = length.toSeconds();
    segment.sourceIn = sourceIn.toSeconds();
    segment.startTime = segment.exactStartTime.toSeconds();
    return segment;
}

SyncBuilder::SyncBuilder(SyncSetting setting) : setting_(std::move(setting)) {}

void SyncBuilder::addGroup(const std::vector<FilePtr>& members)
{
    // Only recorded here; positions are worked out in build(), so groups and placements may be
    // added in either order. A group must have at least one file, because build() reads its first
    // member.
    groups_.push_back(members);
}

void SyncBuilder::placeVideo(const FilePtr& file, size_t track)
{
    placements_.push_back({file, true, 0, track});
}

void SyncBuilder::placeAudio(const FilePtr& file, size_t trackIndex, size_t lane)
{
    // The track index and the file's membership of a group are checked only in build(), where at()
    // throws for a wrong one.
    placements_.push_back({file, false, trackIndex, lane});
}

// Lays out the groups first, since each placement then looks up the position its file received
// there. The builder itself stays unchanged, but the shared file records do not: they are marked
// as synced and pointed at the new group, so a second build() moves them to the groups of the
// second result.
SyncInfo SyncBuilder::build(bool linear) const
{
    SyncInfo info;
    info.setting = setting_;
    info.setting.isLinearTimeMode = linear;

    // Keyed by the record's address, so two records of the same path keep separate positions. A
    // file that is added to two groups ends up with its position in the later one.
    std::map<const MediaFileInfo*, Time> positions;
    Time layoutStart;
    Time cursor;
    for (size_t g = 0; g < groups_.size(); ++g) {
        auto group = std::make_shared<SyncGroup>();
        group->group = groups_[g];
        // The group's span is seeded from its first member and then widened to the earliest start
        // and the latest end, so the members need no particular order.
        Time start = groups_[g].front()->getStartTime();
        Time end = start + groups_[g].front()->getDuration();
        for (const FilePtr& f : groups_[g]) {
            start = std::min(start, f->getStartTime());
            end = std::max(end, f->getStartTime() + f->getDuration());
        }
        if (g == 0) layoutStart = start;
        // Linear keeps the real distance from the first group's start; packed begins where the
        // previous group ended. With groups at 100 s (10 s long) and 200 s, the second lands at
        // 100 s when linear and at 10 s when packed. Linear groups belong in time order, as one
        // earlier than the first would get a negative position.
        const Time position = linear ? start - layoutStart : cursor;
        group->exactStart = start;
        group->exactEnd = end;
        group->exactLength = end - start;
        group->exactPosition = position;
        group->startTime = start.toSeconds();
        group->endTime = end.toSeconds();
        group->length = group->exactLength.toSeconds();
        group->startPos = position.toSeconds();
        for (const FilePtr& f : groups_[g]) {
            // The offset inside the group survives in both modes: a sound that starts half a
            // second after its camera stays half a second after it.
            positions[f.get()] = position + (f->getStartTime() - start);
            f->syncGroup = group;
            f->isSync = true;
            info.fileInfoMap[f->sourceURL] = f;
        }
        cursor = position + group->exactLength;
        info.syncMap["0"].push_back(group);

        auto layout = std::make_shared<LayoutGroup>();
        layout->exactStart = start;
        layout->exactEnd = end;
        layout->exactLength = group->exactLength;
        layout->exactPosition = position;
        layout->group = groups_[g];
        info.layoutGroups.push_back(layout);
    }
    info.exactStartTime = layoutStart;
    // The cursor now stands at the end of the group added last, which is taken as the length of
    // the whole result.
    info.exactLength = cursor;
    info.startTime = layoutStart.toSeconds();
    info.length = cursor.toSeconds();

    for (const Placement& p : placements_) {
        auto& tracks = p.video ? info.videoSyncTracks : info.audioSyncTracks;
        // Tracks grow on demand, and lane numbers that are passed over stay as empty tracks, so a
        // lane keeps its index. A first placement on lane 2 creates three tracks.
        if (tracks.size() <= p.lane) tracks.resize(p.lane + 1);
        // Audio segments carry the track's source ID, not its index in audioTracks; video segments
        // carry 0. An index beyond the file's tracks throws.
        const int16_t audioTrackId = p.video ? 0 : p.file->audioTracks.at(p.trackIndex).sourceTrackID;
        // Each placement shows the whole file from its first sample or frame. A file that was
        // never put in a group throws here.
        tracks[p.lane].push_back(
            makeSegment(p.file, positions.at(p.file.get()), p.file->getDuration(), Time(), audioTrackId));
    }
    // Placements arrive in the caller's order, but tracks must run in time order. The stable sort
    // keeps segments with equal starts in the order they were placed.
    for (auto* tracks : {&info.videoSyncTracks, &info.audioSyncTracks})
        for (auto& track : *tracks)
            std::stable_sort(track.begin(), track.end(), [](const SyncFileInfo& a, const SyncFileInfo& b) {
                return a.exactStartPos < b.exactStartPos;
            });
    return info;
}

// ---- A generated shoot day ---------------------------------------------------------

namespace {

// Guards the map below; take it before calling probedFrames() and hold it as long as the reference
// or an iterator from it is in use.
std::mutex probedMutex;
std::map<std::string, int64_t>& probedFrames()
{
    static std::map<std::string, int64_t> frames;
    return frames;
}

// ffprobe's count of decoded picture frames; -1 when it cannot be had.
int64_t probeFrameCount(const std::string& path)
{
    std::string out;
    // The output options strip section wrappers and keys, which leaves the bare number for stoll
    // to read.
    if (fixtures::runProcess({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                              "stream=nb_read_frames", "-of", "default=noprint_wrappers=1:nokey=1", path},
                             &out) != 0)
        return -1;
    try {
        // stoll stops at the trailing newline and throws when the output holds no number, which
        // becomes -1 like a failed run.
        return std::stoll(out);
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace

FilePtr generatedCamera(const std::string& name, int64_t num, int64_t den, int64_t frames, const std::string& timecode)
{
    // The name alone decides whether an existing file is reused. Changing the rate, length or
    // timecode of a clip therefore needs a new name, or an old file in the working folder is read
    // instead.
    const std::string path = std::filesystem::absolute("generated_" + name + ".mov").string();
    if (!std::filesystem::exists(path)) {
        // Test programs may run side by side: each makes its own copy and renames it into place.
        const std::string partial = path + ".part" + std::to_string(::getpid()) + ".mov";
        const std::string rate = std::to_string(num) + "/" + std::to_string(den);
        // The length in seconds, 300 * 1001 / 30000 = 10.01 for 300 frames of 29.97. It is needed
        // beside -frames:v, which limits only the picture: the sine source has no end of its own.
        const std::string seconds = std::to_string(static_cast<double>(frames * den) / static_cast<double>(num));
        const bool made = fixtures::runFfmpeg(
            {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=" + rate, "-f", "lavfi", "-i",
             "sine=frequency=440:sample_rate=48000", "-frames:v", std::to_string(frames), "-t", seconds, "-map",
             "0:v", "-map", "1:a", "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-ac", "2", "-timecode", timecode, partial});
        std::error_code ec;
        // The error_code forms don't throw. After a successful rename the remove finds nothing;
        // after a failed run it clears the partial file.
        if (made) std::filesystem::rename(partial, path, ec);
        std::filesystem::remove(partial, ec);
        // Success is judged by the final file, not by this process's own run, so a copy that
        // another test program put in place serves as well.
        if (!std::filesystem::exists(path)) return nullptr;
    }
    const int64_t counted = probeFrameCount(path);
    if (counted < 0) return nullptr;
    auto file = std::make_shared<MediaFileInfo>();
    FfmpegDecoder decoder(path);
    if (decoder.getMediaFileInfo(file, 0, 0, false, MXFImportAudioType::All) != 0) return nullptr;
    file->file = fileName(path);
    std::lock_guard<std::mutex> lock(probedMutex);
    // Stored under the path the decoder wrote into the record, the same key mediaFrameCount looks
    // up. Only files that were both counted and read get here.
    probedFrames()[file->sourceURL] = counted;
    return file;
}

FilePtr generatedSound(const std::string& name, const SoundSpec& spec)
{
    const std::string path = std::filesystem::absolute("generated_" + name + ".wav").string();
    if (!std::filesystem::exists(path)) {
        const std::string partial = path + ".part" + std::to_string(::getpid()) + ".wav";
        // The sound is cut by sample count rather than by time, so its length is exact. The bext
        // chunk has to be switched on for the time reference and description to be written into
        // it. As with cameras, the name alone selects an existing file.
        std::vector<std::string> args{"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=" +
                                                               std::to_string(spec.sampleRate),
                                      "-af", "atrim=end_sample=" + std::to_string(spec.samples), "-ac",
                                      std::to_string(spec.channels), "-c:a", "pcm_s24le", "-write_bext", "1",
                                      "-metadata", "time_reference=" + std::to_string(spec.timeReference)};
        if (!spec.speed.empty()) args.insert(args.end(), {"-metadata", "description=" + spec.speed});
        // Forces the RF64 header, which a file this small would not otherwise get.
        if (spec.rf64) args.insert(args.end(), {"-rf64", "always"});
        // ffmpeg applies options to the output named after them, so the output path must stay
        // last.
        args.insert(args.end(), {"-f", "wav", partial});
        const bool made = fixtures::runFfmpeg(args);
        std::error_code ec;
        if (made) std::filesystem::rename(partial, path, ec);
        std::filesystem::remove(partial, ec);
        if (!std::filesystem::exists(path)) return nullptr;
    }
    auto file = std::make_shared<MediaFileInfo>();
    FfmpegDecoder decoder(path);
    if (decoder.getMediaFileInfo(file, 0, 0, false, MXFImportAudioType::All) != 0) return nullptr;
    file->file = fileName(path);
    return file;
}

int64_t mediaFrameCount(const MediaFileInfo& file, int64_t num, int64_t den)
{
    {
        std::lock_guard<std::mutex> lock(probedMutex);
        const auto it = probedFrames().find(file.sourceURL);
        // A probed count is returned as it is; num and den play no part for generated cameras.
        if (it != probedFrames().end()) return it->second;
    }
    // 128 bits leave room for a length in fine units multiplied by the rate's numerator before the
    // division.
    __int128 n = 0;
    __int128 d = 1;
    if (file.exactVideoDuration) {
        n = file.exactVideoDuration->value();
        d = file.exactVideoDuration->scale();
    } else {
        // Counts half microseconds and adds one, so a length that was rounded down does not lose a
        // frame. Two frames at 30000/1001 last 0.0667333 s, stored as 66733 microseconds: that
        // alone gives 1.99999 and truncates to 1, while 133467 / 2000000 s gives 2.000005 and so
        // 2.
        n = std::llround(file.fileDuration * 1e6) * 2 + 1;  // known to the microsecond
        d = 2000000;
    }
    // Integer division drops the last partial frame; an empty or negative length counts as 0.
    return n <= 0 ? 0 : static_cast<int64_t>(n * num / (d * den));
}

std::vector<Day> allDays()
{
    // A new Day has to be added here as well as to dayName and makeDay, or tests that loop over
    // this list pass it by.
    return {Day::DropFrame300, Day::Film480On25, Day::Overwritten25By2997, Day::DaVinciDay};
}

std::string dayName(Day day)
{
    switch (day) {
    case Day::DropFrame300: return "DropFrame300";
    case Day::Film480On25: return "Film480On25";
    case Day::Overwritten25By2997: return "Overwritten25By2997";
    case Day::DaVinciDay: return "DaVinciDay";
    }
    return "Day";
}

std::optional<DayCase> makeDay(Day day)
{
    SyncSetting setting;
    setting.syncType = SyncType::TC;
    setting.autoMuteAudioTCChannel = true;
    DayCase c;
    c.name = dayName(day);
    // One group, laid out linearly: two cameras on the first video track, a recorder on the first audio lane.
    const auto oneTrack = [&](const FilePtr& first, const FilePtr& second, const FilePtr& sound) {
        SyncBuilder builder(setting);
        builder.addGroup({first, second, sound});
        builder.placeVideo(first, 0);
        builder.placeVideo(second, 0);
        builder.placeAudio(sound, 0, 0);
        return builder.build(true);
    };
    switch (day) {
    // The second label is 300 drop-frame counts after the first, exactly the first clip's 10.01 s,
    // so the clips touch without gap or overlap. The cameras' own sound takes lane 0 here, which
    // is why oneTrack is not used, and this is the one day that replaces the default 25 fps
    // timeline.
    case Day::DropFrame300: {
        auto a = generatedCamera("df300_a", 30000, 1001, 300, "10:00:00;00");
        auto b = generatedCamera("df300_b", 30000, 1001, 300, "10:00:10;00");
        if (!a || !b) return std::nullopt;
        auto r = makeWave("/media/Day 2/Sound/S001.WAV", 29.97f, true, a->getStartTime(), 25);
        SyncBuilder builder(setting);
        builder.addGroup({a, b, r});
        builder.placeVideo(a, 0);
        builder.placeVideo(b, 0);
        builder.placeAudio(a, 0, 0);
        builder.placeAudio(b, 0, 0);
        builder.placeAudio(r, 0, 1);
        c.info = builder.build(true);
        c.fps = 29.97f;
        c.isDF = true;
        return c;
    }
    case Day::Film480On25: {
        // Non-drop 10:00:00:00 at 23.976 is 864000 frames, or 36036 s. With the sound starting at
        // 36035 s, the clip ends 21.02 s into the timeline, at frame 525.5 of 25 fps. The next
        // camera starts at 36056.04 s, which is frame 526.
        auto f = generatedCamera("film480", 24000, 1001, 480, "10:00:00:00");
        // A 25 fps camera starting on the timeline frame after the film clip's last partial one.
        auto e = generatedCamera("film480_next", 25, 1, 250, "10:00:56:01");
        if (!f || !e) return std::nullopt;
        c.info = oneTrack(f, e, makeWave("/media/Day 2/Sound/S002.WAV", 25, false, f->getStartTime() - Time(1, 1), 40));
        return c;
    }
    case Day::Overwritten25By2997: {
        auto a = generatedCamera("over25", 25, 1, 500, "10:00:00:00");
        auto b = generatedCamera("over2997", 30000, 1001, 300, "10:00:05;00");
        if (!a || !b) return std::nullopt;
        c.info = oneTrack(a, b, makeWave("/media/Day 2/Sound/S003.WAV", 25, false, a->getStartTime() - Time(1, 1), 24));
        // The later clip overwrites the middle of the earlier one: a head and a tail piece remain.
        auto& track = c.info.videoSyncTracks.at(0);
        // build() sorted the track by start, so index 0 is the earlier, longer clip and index 1
        // the one laid over it.
        const SyncFileInfo whole = track.at(0);
        const SyncFileInfo over = track.at(1);
        // Where the overwriting clip ends and the tail begins. On the timeline the long clip runs
        // from 1 s to 21 s and the other from 5.969 s to 15.979 s. That leaves a head of 4.969 s
        // and a tail of 5.021 s, whose source-in is 15.979 - 1 = 14.979 s.
        const Time tail = over.exactStartPos + over.exactLength;
        track = {makeSegment(a, whole.exactStartPos, over.exactStartPos - whole.exactStartPos), over,
                 makeSegment(a, tail, whole.exactStartPos + whole.exactLength - tail, tail - whole.exactStartPos)};
        return c;
    }
    case Day::DaVinciDay: {
        auto df = generatedCamera("day_df", 30000, 1001, 300, "10:00:00;00");
        auto film = generatedCamera("day_film", 24000, 1001, 192, "11:00:00:00");
        auto pal = generatedCamera("day_pal", 25, 1, 250, "12:00:00:00");
        if (!df || !film || !pal) return std::nullopt;
        auto r1 = makeWave("/media/Day 2/Sound/S004.WAV", 25, false, df->getStartTime() + Time(1, 2), 11);
        auto r3 = makeWave("/media/Day 2/Sound/S005.WAV", 25, false, pal->getStartTime() + Time(1, 2), 8);
        SyncBuilder builder(setting);
        builder.addGroup({df, r1});
        builder.addGroup({film});
        builder.addGroup({pal, r3});
        builder.placeVideo(df, 0);
        builder.placeVideo(film, 0);
        builder.placeVideo(pal, 0);
        builder.placeAudio(df, 0, 0);
        builder.placeAudio(film, 0, 0);
        builder.placeAudio(pal, 0, 0);
        builder.placeAudio(r1, 0, 1);
        builder.placeAudio(r3, 0, 1);
        // Packed, because the labels are an hour apart. The first group lasts 0.5 + 11 = 11.5 s,
        // as its sound outlasts the camera, so the film clip starts at frame 287.5 of 25 fps; it
        // runs 8.008 s, which puts the last group at 19.508 s.
        c.info = builder.build(false);
        return c;
    }
    }
    return std::nullopt;
}

std::string shootName(Shoot shoot)
{
    switch (shoot) {
    case Shoot::EventBetweenFrames: return "EventBetweenFrames";
    case Shoot::FilmCutToWholeFrames: return "FilmCutToWholeFrames";
    case Shoot::DefaultRateDay: return "DefaultRateDay";
    case Shoot::SubFrameStart: return "SubFrameStart";
    }
    return "Shoot";
}

namespace {

// A recorder's file with a speed line of 25 fps starting `start` after midnight (sample exact).
FilePtr recorderSound(const std::string& name, const Time& start, double seconds,
                      const std::string& speed = "sSPEED=025.00-ND")
{
    SoundSpec spec;
    // Samples and time reference are both counted at the spec's default rate of 48 kHz, so 30 s
    // become 1440000 samples.
    spec.samples = std::llround(seconds * spec.sampleRate);
    spec.timeReference = static_cast<uint64_t>(start.rescale(spec.sampleRate));
    spec.speed = speed;
    return generatedSound(name, spec);
}

}  // namespace

std::optional<SyncInfo> makeShoot(Shoot shoot)
{
    SyncSetting setting;
    setting.syncType = SyncType::TC;
    setting.autoMuteAudioTCChannel = true;
    SyncBuilder builder(setting);
    // A group whose files show on the video tracks and audio lanes given (-1: none).
    struct Member {
        FilePtr file;
        int videoTrack;
        int audioLane;
    };
    // Adds the files as one group and then places them. The -1 test comes before the cast, since
    // -1 as size_t would be an enormous lane number. Only a file's first audio track is placed.
    const auto addGroup = [&](const std::vector<Member>& members) {
        std::vector<FilePtr> files;
        for (const Member& m : members) files.push_back(m.file);
        builder.addGroup(files);
        for (const Member& m : members) {
            if (m.videoTrack >= 0) builder.placeVideo(m.file, static_cast<size_t>(m.videoTrack));
            if (m.audioLane >= 0) builder.placeAudio(m.file, 0, static_cast<size_t>(m.audioLane));
        }
    };

    // Sound without a frame rate of its own: it has no timecode either, so it is laid out on its own.
    SoundSpec plain;
    plain.samples = 360000;  // 7.5 s at 48 kHz: between two frames at 25, 23.976 and 29.97
    // 1728000000 samples at 48 kHz are 10:00:00; the extra 12345 put the start about 0.257 s
    // later.
    plain.timeReference = uint64_t{1728000000} + 12345;
    SoundSpec rf64;
    rf64.sampleRate = 96000;
    rf64.samples = 288000;  // 3.000 s
    rf64.channels = 1;
    // 10:00:00 at 96 kHz plus 123 samples, a count too large for a signed 32-bit integer.
    rf64.timeReference = 3456000123;
    rf64.rf64 = true;
    auto plainSound = generatedSound("no_speed_bwf", plain);
    auto rf64Sound = generatedSound("no_speed_rf64", rf64);
    if (!plainSound || !rf64Sound) return std::nullopt;

    int untimedLane = 1;  // the sounds without a frame rate go on this audio lane, after the shoot's groups
    switch (shoot) {
    case Shoot::EventBetweenFrames: {
        // Drop-frame 10:00:00;00 is 1078920 frames, or 35999.964 s, while the 25 fps label is
        // 36000 s exactly. The 0.036 s between them is the 0.9 frame this shoot is about.
        auto df = generatedCamera("event_df", 30000, 1001, 300, "10:00:00;00");
        auto pal = generatedCamera("event_pal", 25, 1, 250, "10:00:00:00");
        if (!df || !pal) return std::nullopt;
        auto sound = recorderSound("event_sound", df->getStartTime() + Time(1, 2), 28);
        if (!sound) return std::nullopt;
        addGroup({{df, 0, 0}, {pal, 1, 1}, {sound, -1, 2}});
        // Shares the recorder's lane; the groups are packed one after another, so the sounds don't
        // overlap.
        untimedLane = 2;
        break;
    }
    case Shoot::FilmCutToWholeFrames: {
        auto film = generatedCamera("film500", 24000, 1001, 500, "10:00:00:05");
        auto pal = generatedCamera("film500_next", 25, 1, 250, "10:00:59:00");
        // Starts before the film clip and ends after the 25 fps one, so the video track has a
        // pause at both ends as well as between the clips: the film runs from 36036.21 s to
        // 36057.06 s and the next camera starts at 36059 s.
        auto sound = recorderSound("film500_sound", Time(36035, 1), 40);
        if (!film || !pal || !sound) return std::nullopt;
        addGroup({{film, 0, 0}, {pal, 0, 0}, {sound, -1, 1}});
        break;
    }
    case Shoot::DefaultRateDay: {
        auto pal = generatedCamera("default_pal", 25, 1, 300, "10:00:01:07");
        auto df = generatedCamera("default_df", 30000, 1001, 330, "10:00:14;12");
        // Labels of different rates don't compare directly. This film label counts 864467 frames,
        // or 36055.48 s, about 30 s after the drop-frame clip has ended at 36025.39 s. The clips
        // can therefore share audio lane 0.
        auto film = generatedCamera("default_film", 24000, 1001, 240, "10:00:19:11");
        auto film2 = generatedCamera("default_film2", 24000, 1001, 600, "11:00:02:03");
        // Its label is later than film2's, but it plays first: 39627.52 s against 39641.73 s for
        // the film label at 23.976. build() sorts the track into that order.
        auto pal2 = generatedCamera("default_pal2", 25, 1, 300, "11:00:27:13");
        auto sound = recorderSound("default_sound", Time(36000, 1) + Time(3, 10), 30);
        auto sound2 = recorderSound("default_sound2", Time(39600, 1) + Time(7, 100), 30, "sSPEED=023.976-ND");
        if (!pal || !df || !film || !film2 || !pal2 || !sound || !sound2) return std::nullopt;
        addGroup({{pal, 0, 0}, {df, 0, 0}, {film, 1, 0}, {sound, -1, 1}});
        addGroup({{film2, 0, 0}, {pal2, 0, 0}, {sound2, -1, 1}});
        untimedLane = 2;
        break;
    }
    case Shoot::SubFrameStart: {
        auto first = generatedCamera("sub24", 24, 1, 240, "10:00:00:23");
        auto second = generatedCamera("sub24_next", 24, 1, 120, "10:01:00:00");
        if (!first || !second) return std::nullopt;
        auto sound = recorderSound("sub24_sound", first->getStartTime() + Time(1, 2), 12);
        // The sound leads its camera by half a second, so the second group begins with the sound.
        // The first group lasts 0.5 + 12 = 12.5 s, which puts this sound at 12.5 s and its camera
        // at 13 s.
        auto sound2 = recorderSound("sub24_sound2", second->getStartTime() - Time(1, 2), 8);
        if (!sound || !sound2) return std::nullopt;
        addGroup({{first, 0, 0}, {sound, -1, 1}});
        addGroup({{second, 0, 0}, {sound2, -1, 1}});
        break;
    }
    }
    // Added last, so the result's start time still comes from the shoot's first group. The packed
    // layout puts these sounds after the shoot whatever start time their records give.
    addGroup({{plainSound, -1, untimedLane}});
    addGroup({{rf64Sound, -1, untimedLane}});
    return builder.build(false);
}

std::string formatDtdProblems(const std::string& dtdFile, const std::string& path)
{
    const std::string folder = CLAVORY_FORMAT_DTD_DIR;
    if (folder.empty()) {
        skipDtdStepOnce();
        return {};
    }
    const std::string dtdPath = folder + "/" + dtdFile;
    std::string output;
    // --noout keeps the document itself out of the output, leaving only messages, and --nonet
    // keeps xmllint from fetching anything over the network.
    const int status = fixtures::runProcess({"xmllint", "--noout", "--nonet", "--dtdvalid", dtdPath, path}, &output);
    if (status == 0) return {};
    // An empty return means valid, so a failure without output must still give some text.
    return output.empty() ? "xmllint failed with status " + std::to_string(status) : output;
}

::testing::AssertionResult validAndLoaded(const std::string& path, const std::string& problems, const char* format,
                                          pugi::xml_document& doc)
{
    // Problems are reported before the file is opened, so doc stays untouched for a document that
    // failed validation.
    if (!problems.empty()) return ::testing::AssertionFailure() << "not valid " << format << ": " << problems;
    if (const pugi::xml_parse_result parsed = doc.load_file(path.c_str()); !parsed)
        return ::testing::AssertionFailure() << "not well-formed: " << parsed.description();
    return ::testing::AssertionSuccess();
}

std::vector<std::string> selectTexts(const pugi::xml_node& node, const char* query)
{
    std::vector<std::string> result;
    // A match is either an attribute or a node. A node without text adds an empty string, so the
    // result has one entry per match and can be compared by position.
    for (const pugi::xpath_node& found : node.select_nodes(query))
        result.emplace_back(found.attribute() ? found.attribute().value() : found.node().text().get());
    return result;
}

}  // namespace sync_fixtures
