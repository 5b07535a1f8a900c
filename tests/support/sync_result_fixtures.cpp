#include "sync_result_fixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "define/timecode.h"

namespace sync_fixtures {

namespace {

std::string shellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// Marks the running test skipped, once however many documents it validates; the skip
// only returns from here, so the test's other checks still run after it.
void skipDtdStepOnce()
{
    static const ::testing::TestInfo* told = nullptr;
    const ::testing::TestInfo* current = ::testing::UnitTest::GetInstance()->current_test_info();
    if (current == told) return;
    told = current;
    GTEST_SKIP() << "DTD validation skipped: configure with -DCLAVORY_FORMAT_DTD_DIR=<folder holding "
                    "fcpxml-dtd/ and xmeml-dtd/> to turn it on";
}

}  // namespace

std::string fileName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

AudioTrack audioTrack(const AudioSpec& spec, int16_t number, int16_t sourceTrackID)
{
    AudioTrack audio;
    audio.trackNumber = number;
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
    const auto rate = sync_timecode::findRate(fps, isDF);
    auto& bwf = file->timeCode.bwf;
    bwf.isWave = true;
    bwf.valid = true;
    bwf.structureValid = true;
    bwf.status = "valid";
    bwf.sampleRate = spec.sampleRate;
    bwf.sampleCount = std::llround(seconds * spec.sampleRate);
    bwf.timeReference = static_cast<uint64_t>(start.rescale(spec.sampleRate));
    bwf.rate = rate.value_or(sync_timecode::Rate{});
    file->timeCode.timeReference = static_cast<int64_t>(bwf.timeReference);
    file->timeCode.fileTcFPS = fps;
    file->timeCode.isDF = isDF;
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
    groups_.push_back(members);
}

void SyncBuilder::placeVideo(const FilePtr& file, size_t track)
{
    placements_.push_back({file, true, 0, track});
}

void SyncBuilder::placeAudio(const FilePtr& file, size_t trackIndex, size_t lane)
{
    placements_.push_back({file, false, trackIndex, lane});
}

SyncInfo SyncBuilder::build(bool linear) const
{
    SyncInfo info;
    info.setting = setting_;
    info.setting.isLinearTimeMode = linear;

    std::map<const MediaFileInfo*, Time> positions;
    Time layoutStart;
    Time cursor;
    for (size_t g = 0; g < groups_.size(); ++g) {
        auto group = std::make_shared<SyncGroup>();
        group->group = groups_[g];
        Time start = groups_[g].front()->getStartTime();
        Time end = start + groups_[g].front()->getDuration();
        for (const FilePtr& f : groups_[g]) {
            start = std::min(start, f->getStartTime());
            end = std::max(end, f->getStartTime() + f->getDuration());
        }
        if (g == 0) layoutStart = start;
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
    info.exactLength = cursor;
    info.startTime = layoutStart.toSeconds();
    info.length = cursor.toSeconds();

    for (const Placement& p : placements_) {
        auto& tracks = p.video ? info.videoSyncTracks : info.audioSyncTracks;
        if (tracks.size() <= p.lane) tracks.resize(p.lane + 1);
        const int16_t audioTrackId = p.video ? 0 : p.file->audioTracks.at(p.trackIndex).sourceTrackID;
        tracks[p.lane].push_back(
            makeSegment(p.file, positions.at(p.file.get()), p.file->getDuration(), Time(), audioTrackId));
    }
    for (auto* tracks : {&info.videoSyncTracks, &info.audioSyncTracks})
        for (auto& track : *tracks)
            std::stable_sort(track.begin(), track.end(), [](const SyncFileInfo& a, const SyncFileInfo& b) {
                return a.exactStartPos < b.exactStartPos;
            });
    return info;
}

std::string formatDtdProblems(const std::string& dtdFile, const std::string& path)
{
    const std::string folder = CLAVORY_FORMAT_DTD_DIR;
    if (folder.empty()) {
        skipDtdStepOnce();
        return {};
    }
    const std::string dtdPath = folder + "/" + dtdFile;
    const std::string command =
        "xmllint --noout --nonet --dtdvalid " + shellQuote(dtdPath) + " " + shellQuote(path) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "cannot run xmllint";
    std::string output;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    if (status != 0 && output.empty()) output = "xmllint failed with status " + std::to_string(status);
    return status == 0 ? std::string() : output;
}

::testing::AssertionResult validAndLoaded(const std::string& path, const std::string& problems, const char* format,
                                          pugi::xml_document& doc)
{
    if (!problems.empty()) return ::testing::AssertionFailure() << "not valid " << format << ": " << problems;
    if (const pugi::xml_parse_result parsed = doc.load_file(path.c_str()); !parsed)
        return ::testing::AssertionFailure() << "not well-formed: " << parsed.description();
    return ::testing::AssertionSuccess();
}

std::vector<std::string> selectTexts(const pugi::xml_node& node, const char* query)
{
    std::vector<std::string> result;
    for (const pugi::xpath_node& found : node.select_nodes(query))
        result.emplace_back(found.attribute() ? found.attribute().value() : found.node().text().get());
    return result;
}

}  // namespace sync_fixtures
