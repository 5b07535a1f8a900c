#pragma once
// Pieces of the media panel tests: a bridge without a library whose signals
// the test raises as an import, a removal or a sync would, and clip records
// built from a path with the picture, tracks and timecodes a case needs.

#include <QCoreApplication>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <string>

#include "common/vantor_wrapper.h"
#include "define/records.h"

namespace app_tests {

class PanelBridge : public clavory::VantorWrapper {
public:
    PanelBridge() : VantorWrapper(WithoutLibrary{}) { set_instance_for_tests(this); }
    ~PanelBridge() override { set_instance_for_tests(nullptr); }

    // What an import run reports: each record kept, then `imported` per record.
    void import_records(const QList<MediaFileInfoPtr>& records)
    {
        for (const auto& record : records) {
            if (record) _media_infos.insert(QString::fromStdString(record->sourceURL), record);
            emit imported({record});
        }
        QStringList paths;
        for (const auto& record : records) {
            if (record) paths << QString::fromStdString(record->sourceURL);
        }
        emit import_finished(paths);
        emit files_changed();
    }
    // One report with several records, as a test of the batch rules wants.
    void report(const QList<MediaFileInfoPtr>& records) { emit imported(records); }
    void remove_paths(const QStringList& paths)
    {
        for (const auto& path : paths) _media_infos.remove(path);
        emit file_removed(paths);
        emit files_changed();
    }
    void fail_sync(const MapIffyGroups& iffy)
    {
        SyncInfo result;
        result.iffyFiles = iffy;
        _sync_info = result;
        emit sync_failed(result);
    }
    void succeed_sync()
    {
        _sync_info = SyncInfo{};
        emit sync_succeed(*_sync_info);
    }
    void set_visible(bool visible) { _signal_visible = visible; }
};

inline MediaFileInfoPtr clip_at(const std::string& path)
{
    auto record = std::make_shared<MediaFileInfo>();
    record->sourceURL = path;
    record->file = path.substr(path.find_last_of('/') + 1);
    return record;
}

// A video clip with a first frame of the given size in one colour (0xffRRGGBB).
inline MediaFileInfoPtr video_clip(const std::string& path, int width = 192, int height = 108,
                                   std::uint32_t colour = 0xff3060c0)
{
    auto record = clip_at(path);
    VideoTrack track;
    track.codecName = "h264";
    track.videoWidth = width;
    track.videoHeight = height;
    track.frameRate = 25;
    record->videoTracks = {track};
    record->imageWidth = width;
    record->imageHeight = height;
    record->imageData.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t at = 0; at + 4 <= record->imageData.size(); at += 4) {
        record->imageData[at] = colour & 0xff;
        record->imageData[at + 1] = (colour >> 8) & 0xff;
        record->imageData[at + 2] = (colour >> 16) & 0xff;
        record->imageData[at + 3] = 0xff;
    }
    return record;
}

inline void with_timecodes(MediaFileInfo& record, const char* file_tc, const char* audio_tc, bool prefer_audio)
{
    if (file_tc) {
        record.timeCode.fileTC = file_tc;
        record.timeCode.fileTcFPS = 25;
    }
    if (audio_tc) {
        record.timeCode.audioTC = audio_tc;
        record.timeCode.audioTcFPS = 25;
    }
    record.isPreferenceAudioTC = prefer_audio;
}

}  // namespace app_tests
