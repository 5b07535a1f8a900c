#pragma once
// Pieces of the player tests: a bridge without the library (the panels listen
// to its files_changed, a test fills its file map by hand) and media files.

#include <memory>

#include "common/vantor_wrapper.h"
#include "player/media_file.h"

namespace app_tests {

class QuietBridge : public clavory::VantorWrapper {
public:
    QuietBridge() : VantorWrapper(WithoutLibrary{}) {}
    clavory::MediaInfoMap& files() { return _media_infos; }

    // The bridge of the test program, installed on first use.
    static QuietBridge& installed()
    {
        static QuietBridge bridge;
        static const bool set = [] {
            VantorWrapper::set_instance_for_tests(&bridge);
            return true;
        }();
        (void)set;
        return bridge;
    }
};

// A whole file as the playback manager hands it over: one video track of the
// given coded size and display rotation (none when width is 0) and
// `audio_tracks` stereo PCM tracks.
inline clavory::MediaFilePtr make_media_file(const QString& path, int width, int height, int rotation = 0,
                                             int audio_tracks = 1, const char* video_codec = "h264")
{
    auto info = std::make_shared<MediaFileInfo>();
    info->sourceURL = path.toStdString();
    if (width > 0) {
        VideoTrack video;
        video.codecName = video_codec;
        video.videoWidth = width;
        video.videoHeight = height;
        video.displayRotation = rotation;
        const bool turned = rotation == 90 || rotation == 270;
        video.displayWidth = turned ? height : width;
        video.displayHeight = turned ? width : height;
        info->videoTracks.push_back(video);
    }
    for (int i = 0; i < audio_tracks; ++i) {
        AudioTrack audio;
        audio.codecName = "pcm_s16le";
        audio.channelCount = 2;
        info->audioTracks.push_back(audio);
    }
    auto file = std::make_shared<clavory::MediaFile>();
    file->filepath = path;
    file->media_info = info;
    file->is_video = width > 0;
    return file;
}

}  // namespace app_tests
