#pragma once
// Hand-made media records and sync results shared by the exporter tests (AAF,
// FCPXML, xmeml), and the xmllint DTD check of a written document.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "define/records.h"

namespace sync_fixtures {

using FilePtr = std::shared_ptr<MediaFileInfo>;
using sync_timecode::Time;

struct AudioSpec {
    int16_t channels = 2;
    int32_t sampleRate = 48000;
    int16_t bitDepth = 24;
    int16_t sourceTrackID = 0;  // 0: the next number after the tracks before it
    int16_t muteMask = 0;
};

// The file name part of a path.
std::string fileName(const std::string& path);

// A PCM audio track record described by `spec`; its source track is spec.sourceTrackID,
// else sourceTrackID.
AudioTrack audioTrack(const AudioSpec& spec, int16_t number, int16_t sourceTrackID);

// Audio specs of 48 kHz, 24 bit tracks, one per entry of channels.
std::vector<AudioSpec> pcmTracks(const std::vector<int16_t>& channels);

// A camera clip in a QuickTime container: file timecode label `timecode` at fps,
// one video track per entry of videoTrackIDs and the audio tracks given, numbered
// on after the video tracks.
FilePtr makeMovie(const std::string& path, float fps, bool isDF, const std::string& timecode, double seconds,
                  const std::vector<AudioSpec>& audio, int32_t width = 1920, int32_t height = 1080,
                  const std::vector<int16_t>& videoTrackIDs = {1});

// A broadcast-wave recording starting at `start` (time of day, sample exact) with
// one track, its timecode rate given by fps and isDF.
FilePtr makeWave(const std::string& path, float fps, bool isDF, const Time& start, double seconds,
                 const AudioSpec& audio = {});

// An AAC file in a QuickTime container (no timecode, frame rate 0), one 44.1 kHz
// track per entry.
FilePtr makeAudioFile(const std::string& path, double seconds, const std::vector<int16_t>& channels);

SyncFileInfo makeSegment(const FilePtr& file, const Time& position, const Time& length, const Time& sourceIn = {},
                         int16_t audioTrackId = 0);

// Lays out a sync result by hand: groups of files placed by their timecode,
// either at their real distance (linear) or back to back.
class SyncBuilder {
public:
    explicit SyncBuilder(SyncSetting setting = {});

    // A sync group of the files; groups are laid out in the order they are added.
    void addGroup(const std::vector<FilePtr>& members);
    // The file's video on video track `track` (0-based).
    void placeVideo(const FilePtr& file, size_t track);
    // The file's audio track at position trackIndex of audioTracks on audio lane `lane` (0-based).
    void placeAudio(const FilePtr& file, size_t trackIndex, size_t lane);

    SyncInfo build(bool linear) const;

private:
    struct Placement {
        FilePtr file;
        bool video = true;
        size_t trackIndex = 0;
        size_t lane = 0;
    };
    SyncSetting setting_;
    std::vector<std::vector<FilePtr>> groups_;
    std::vector<Placement> placements_;
};

// ---- A generated shoot day ---------------------------------------------------------

// A camera clip made with ffmpeg in the working folder (a picture of `frames` frames at
// num/den frames per second, one stereo PCM track, the file timecode `timecode`) and
// read with the library's decoder, as an import would. ffprobe's frame count of it is
// kept for mediaFrameCount. Null when the media could not be made or read.
FilePtr generatedCamera(const std::string& name, int64_t num, int64_t den, int64_t frames,
                        const std::string& timecode);

// A recorder's broadcast-wave file made with ffmpeg in the working folder: `samples`
// samples of a sine at sampleRate, 24-bit PCM of `channels` channels, a bext chunk with
// the time reference and, when speed is not empty, the speed line (such as
// "sSPEED=025.00-ND"); RF64 when rf64 is set. Read with the library's decoder, as an
// import would: without a speed line the file has no frame rate and no timecode. Null
// when the sound could not be made or read.
struct SoundSpec {
    int32_t sampleRate = 48000;
    int64_t samples = 0;
    int16_t channels = 2;
    uint64_t timeReference = 0;
    std::string speed;
    bool rf64 = false;
};
FilePtr generatedSound(const std::string& name, const SoundSpec& spec);

// Whole frames of a file's media at num/den: ffprobe's count for generated media, else
// the record's exact video length (or its length in seconds, known to the microsecond),
// the last partial frame dropped.
int64_t mediaFrameCount(const MediaFileInfo& file, int64_t num, int64_t den);

// Sync results of generated cameras (broadcast-wave sound beside them), each
// exported at its own timeline rate.
enum class Day {
    DropFrame300,         // two 300-frame 29.97 DF clips back to back on a 29.97 DF timeline
    Film480On25,          // a 480-frame 23.976 clip on a 25 fps timeline
    Overwritten25By2997,  // a 25 fps clip whose middle a 29.97 clip overwrites, on a 25 fps timeline
    DaVinciDay,           // 29.97 DF, 23.976 and 25 fps cameras packed on a 25 fps timeline
};
struct DayCase {
    std::string name;
    SyncInfo info;
    float fps = 25;
    bool isDF = false;
};
std::vector<Day> allDays();
std::string dayName(Day day);
// Nothing when the media could not be made.
std::optional<DayCase> makeDay(Day day);

// Shoots of generated cameras and sound where times fall between the frames of the
// timeline, each with two sounds that have no frame rate of their own (a broadcast wave
// without a speed line, an RF64 file at 96 kHz) in groups of their own; groups packed.
enum class Shoot {
    EventBetweenFrames,    // a 25 fps camera 0.9 frame after a 29.97 DF camera of its group
    FilmCutToWholeFrames,  // a 500-frame 23.976 clip between pauses of one video track
    DefaultRateDay,        // 25, 29.97 DF and 23.976 cameras with 30 s sounds, several clips a track
    SubFrameStart,         // the sync starts 23 frames into a second of a 24 fps camera
};
std::string shootName(Shoot shoot);
// Nothing when the media could not be made.
std::optional<SyncInfo> makeShoot(Shoot shoot);

// xmllint's complaints about the file against the DTD dtdFile (such as "xmeml-dtd/xmeml-v4.dtd")
// of the folder the build names in CLAVORY_FORMAT_DTD_DIR; empty when it validates. When the build
// has no such folder, the running test is marked skipped (one message per test, naming the
// variable) and this returns empty, so the test goes on with its other checks and still fails
// on any of them.
std::string formatDtdProblems(const std::string& dtdFile, const std::string& path);

// Fails with "not valid <format>: <problems>" when problems is not empty, else loads
// the file into doc and fails when it is not well-formed.
::testing::AssertionResult validAndLoaded(const std::string& path, const std::string& problems, const char* format,
                                          pugi::xml_document& doc);

// The texts of the nodes, or the values of the attributes, the XPath query
// selects, in document order.
std::vector<std::string> selectTexts(const pugi::xml_node& node, const char* query);

}  // namespace sync_fixtures
