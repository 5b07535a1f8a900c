/*
 * Serves hand-built clip records to the facade in place of decoded media, so import and sync logic
 * can be tested from plain values. Records from movie() or sound() go into a FakeMedia, whose
 * constructor hooks a decoder factory into MediaReader; importAll() registers a record and then
 * imports it, and paths() reads back the order of a resulting track. The factory and its decoders
 * hold a raw pointer to the FakeMedia, so it must outlive the imports it serves. Its maps are
 * guarded by one mutex and its running counters are atomic, because decodes may overlap on several
 * threads.
 */
#pragma once
// Test scaffolding for the facade and the sync: hand-built clip records served by a fake
// decoder (no media needed), a facade subclass that reaches the internals, and a capture
// of the library log.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "define/decoder_base.h"
#include "define/log.h"
#include "media_reader.h"
#include "vantor.h"

namespace synctest {

// What the fake decoder answers for one path.
struct FakeEntry {
    MediaFileInfo info;
    // A value other than 0 is returned as it stands, and the caller's record is then left
    // unfilled.
    int result = 0;           // getMediaFileInfo's answer
    // Slept with the mutex released, so that slow decodes can overlap and show up in
    // concurrentPeak().
    int delayMs = 0;          // time the "decode" takes
    // Set through setAudioTC(); add() does not touch it, so the two calls may come in either
    // order.
    std::string audioTC;      // readAudioTC's answer
};

class FakeMedia {
public:
    FakeMedia()
    {
        // The lambda captures this, and every decoder made from it keeps the same raw pointer
        // together with its own path.
        MediaReader::setDecoderFactory([this](const std::string& path) { return std::make_shared<Decoder>(this, path); });
    }
    // Withdraws the lambda before the object it points to is gone; a later decode through it would
    // use a dangling pointer.
    ~FakeMedia() { MediaReader::setDecoderFactory(nullptr); }
    // A copy would not be the object the installed factory points to, and its destructor would
    // withdraw the factory of the original.
    FakeMedia(const FakeMedia&) = delete;
    FakeMedia& operator=(const FakeMedia&) = delete;

    // Keyed by info.sourceURL, which has to equal the path later imported. Adding the same path
    // again replaces the record, result and delay but keeps the audio timecode.
    void add(const MediaFileInfo& info, int result = 0, int delayMs = 0)
    {
        std::lock_guard lock(mutex_);
        FakeEntry& e = entries_[info.sourceURL];
        e.info = info;
        e.result = result;
        e.delayMs = delayMs;
    }
    // Creates the entry when the path is unknown. Such a path then decodes with result 0 and a
    // default record, no longer with -1.
    void setAudioTC(const std::string& path, const std::string& tc)
    {
        std::lock_guard lock(mutex_);
        entries_[path].audioTC = tc;
    }
    // Counts getMediaFileInfo calls, also those for unregistered paths, since the counter rises
    // before the lookup. Reads of the audio timecode do not count.
    int decodes(const std::string& path) const
    {
        std::lock_guard lock(mutex_);
        const auto it = decodes_.find(path);
        return it == decodes_.end() ? 0 : it->second;
    }
    // The highest number of decodes that were in progress at one moment; 1 means that they ran
    // strictly one after another.
    int concurrentPeak() const { return peak_; }

private:
    class Decoder : public DecoderBase {
    public:
        Decoder(FakeMedia* media, std::string path) : media_(media), path_(std::move(path)) {}
        int getMediaFileInfo(std::shared_ptr<MediaFileInfo> info, int, int, bool, MXFImportAudioType) override
        {
            // Copied under the lock so that the sleep below runs without it. Sleeping with the
            // mutex held would serialise the decodes and hide their concurrency.
            FakeEntry entry;
            {
                std::lock_guard lock(media_->mutex_);
                ++media_->decodes_[path_];
                const auto it = media_->entries_.find(path_);
                if (it == media_->entries_.end()) return -1;
                entry = it->second;
            }
            const int now = ++media_->running_;
            int peak = media_->peak_.load();
            // Raises the peak without a lock. A failed exchange reloads peak: with now = 3 and
            // peak = 2, if another thread stores 4 first, the reload gives 4, the loop ends and
            // the higher value stays.
            while (now > peak && !media_->peak_.compare_exchange_weak(peak, now)) {
            }
            if (entry.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(entry.delayMs));
            // Comes before the result check, so that a decode made to fail is also taken off the
            // running count.
            --media_->running_;
            if (entry.result != 0) return entry.result;
            *info = entry.info;
            return 0;
        }
        std::string readAudioTC(std::shared_ptr<MediaFileInfo> info, int, int, int) override
        {
            // Like the real decoder, a new read first forgets the channel it muted last time.
            for (AudioTrack& track : info->audioTracks) {
                track.channelMuteMask = 0;
                track.channelMuteMaskExpand.clear();
            }
            std::lock_guard lock(media_->mutex_);
            const auto it = media_->entries_.find(path_);
            return it == media_->entries_.end() ? std::string() : it->second.audioTC;
        }

    private:
        FakeMedia* media_;
        std::string path_;
    };

    mutable std::mutex mutex_;
    std::map<std::string, FakeEntry> entries_;
    std::map<std::string, int> decodes_;
    std::atomic<int> running_{0};
    std::atomic<int> peak_{0};
};

// Timecode text of a number of seconds since midnight at a whole-frame rate.
inline std::string tcText(double seconds, int fps = 25)
{
    // Adding 0.5 rounds to the nearest frame for non-negative times. At 25 fps 3661.48 s is frame
    // 91537, hence s = 3661 with 12 frames left: "01:01:01:12". Hours do not wrap at 24.
    const long long frames = static_cast<long long>(seconds * fps + 0.5);
    const long long s = frames / fps;
    return fmt::format("{:02}:{:02}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60, frames % fps);
}

// A movie with one video track (and audioTracks audio tracks of `channels` channels).
inline MediaFileInfo movie(const std::string& path, double startSeconds, double seconds, int16_t group = 0,
                           float fps = 25, int audioTracks = 0, int channels = 2)
{
    MediaFileInfo m;
    m.sourceURL = path;
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole path becomes the
    // file name.
    m.file = path.substr(path.find_last_of('/') + 1);
    m.fileType = MediaFileType::Movie;
    m.frameRate = fps;
    m.fileDuration = seconds;
    m.groupID = group;
    // A negative start leaves the timecode fields at their defaults, which stands for a clip
    // without timecode.
    if (startSeconds >= 0) {
        // The label counts whole frames while fileTcFPS keeps the given rate: 23.976 + 0.5 is cut
        // to 24, so the text has 24 frames per second.
        m.timeCode.fileTC = tcText(startSeconds, static_cast<int>(fps + 0.5f));
        m.timeCode.fileTcFPS = fps;
    }
    VideoTrack v;
    v.trackNumber = 1;
    v.sourceTrackID = 1;
    v.mediaTrackID = 1;
    v.codecName = "h264";
    v.frameRate = fps;
    m.videoTracks.push_back(v);
    for (int i = 0; i < audioTracks; ++i) {
        AudioTrack a;
        a.trackNumber = static_cast<int16_t>(i + 1);
        // The video track holds source ID 1, so sound starts at 2 here, whereas in sound() it
        // starts at 1.
        a.sourceTrackID = static_cast<int16_t>(i + 2);
        a.mediaTrackID = a.sourceTrackID;
        a.channelCount = static_cast<int16_t>(channels);
        a.sampleRate = 48000;
        a.bitDepth = 16;
        a.codecName = "aac";
        m.audioTracks.push_back(a);
    }
    return m;
}

// A sound file with `tracks` tracks of `channels` channels; startSeconds < 0 means no timecode.
inline MediaFileInfo sound(const std::string& path, double startSeconds, double seconds, int16_t group = 0,
                           int tracks = 1, int channels = 2, float fps = 25)
{
    MediaFileInfo m;
    m.sourceURL = path;
    m.file = path.substr(path.find_last_of('/') + 1);
    m.fileType = MediaFileType::Audio;
    m.fileDuration = seconds;
    m.groupID = group;
    if (startSeconds >= 0) {
        m.timeCode.fileTC = tcText(startSeconds, static_cast<int>(fps + 0.5f));
        m.timeCode.fileTcFPS = fps;
    }
    for (int i = 0; i < tracks; ++i) {
        AudioTrack a;
        a.trackNumber = static_cast<int16_t>(i + 1);
        a.sourceTrackID = static_cast<int16_t>(i + 1);
        a.mediaTrackID = a.sourceTrackID;
        a.channelCount = static_cast<int16_t>(channels);
        a.sampleRate = 48000;
        a.bitDepth = 24;
        a.codecName = "pcm_s24le";
        m.audioTracks.push_back(a);
    }
    return m;
}

// The facade with its internals in reach.
class TestVantor : public Vantor {
public:
    using Vantor::Vantor;
    using Vantor::deviceGroups;
    using Vantor::fileMap;
    using Vantor::getGroupID;
    using Vantor::getLinkKey;
    using Vantor::getSyncMapKey;
    using Vantor::groupCounter;
    using Vantor::hasIntersection;
    using Vantor::importOrder;
    using Vantor::linkGroups;
    using Vantor::rationalToString;
    using Vantor::segmentKey;
    using Vantor::syncInfo;
};

// Captures the library log while alive.
class LogCapture {
public:
    // The ring keeps the latest 20000 messages and drops older ones, so a count over a longer run
    // covers just the tail.
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(20000))
    {
        initLogger();
        // Reduces a line to the bare message, so searches cannot hit the time, level or logger
        // name.
        sink_->set_pattern("%v");
        // spdlog hands out its sink list without locking. Create and destroy the capture while no
        // other thread is logging.
        if (auto l = Log::logger()) l->sinks().push_back(sink_);
    }
    ~LogCapture()
    {
        if (auto l = Log::logger()) {
            auto& sinks = l->sinks();
            // Removes just this capture's sink by pointer identity; other sinks of the shared
            // logger stay in place.
            sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
        }
    }
    std::vector<std::string> lines() const { return sink_->last_formatted(); }
    bool contains(const std::string& text) const
    {
        for (const auto& line : lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // Counts matching lines, not occurrences: a line holding the text twice adds one.
    int count(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : lines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

// Imports every record synchronously through the fake decoder.
inline void importAll(Vantor& v, FakeMedia& media, const std::vector<MediaFileInfo>& clips)
{
    for (const auto& c : clips) {
        // Registration has to come first, because the fake answers -1 for a path it does not know.
        media.add(c);
        // A fatal assertion leaves importAll() but not the calling test, which goes on with the
        // clips imported so far.
        ASSERT_NE(v.importFile(c.sourceURL), nullptr) << c.sourceURL;
    }
}

// Paths of a track's segments in order.
inline std::vector<std::string> paths(const VectorSyncFileInfo& track)
{
    std::vector<std::string> out;
    for (const auto& s : track) out.push_back(s.fileInfo->sourceURL);
    return out;
}

}  // namespace synctest
