#pragma once
// One pass over the start of an opened container: decodes the chosen audio tracks
// into per-channel sample lists, measures each track's real sample rate and, when
// asked, feeds key-frame packets of the picture stream to the first-frame picture.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "define/records.h"

struct AVFormatContext;

// The decoded audio of one requested stream.
struct AudioTrackSamples {
    enum Kind : int32_t { None = 0, Int16 = 2, Int32 = 3, Float = 4 };

    int32_t sampleType = None;
    // One sample list per channel; only the list of the track's kind exists.
    std::shared_ptr<std::vector<std::vector<int16_t>>> samplesInt16;
    std::shared_ptr<std::vector<std::vector<int32_t>>> samplesInt32;
    std::shared_ptr<std::vector<std::vector<float>>> samplesFloat;
    int32_t avStreamIndex = -1;
    int32_t uiTrackOrdinal = -1;  // 1-based among the file's audio streams, -1 when not one of them
    // The sample-rate estimate once the pass is over; effective is the rate to decode with.
    int32_t declared = 0;
    int32_t effective = 0;
    uint64_t observations = 0;
    bool fallback = true;
    std::string reason = "not-calculated";
};

// What the pass needs of the decoder that runs it.
struct AudioReadSource {
    AVFormatContext* formatContext = nullptr;
    std::string path;
    int32_t videoStreamIndex = -1;           // the picture stream, -1 when none
    std::vector<int32_t> fileAudioStreams;   // every audio stream of the file, in order
    int* resultCode = nullptr;               // receives the picture decoder's results
};

// Reads packets from the current position of the container (at most 1201) and
// returns one entry per requested stream index, in request order. With wantPicture
// and a record, the record's first-frame picture is filled on the way (canvas of
// canvasWidth x canvasHeight, turned by the record's first video track rotation).
std::vector<AudioTrackSamples> readAudioTrackDataAndFirstFrame(const AudioReadSource& source,
                                                               const std::vector<int32_t>& audioStreamIndexes,
                                                               bool wantPicture, MediaFileInfo* info,
                                                               int32_t canvasWidth, int32_t canvasHeight);

// The packet budget of one pass: reading stops once more than this many were read.
inline constexpr int kAudioPacketBudget = 1200;
