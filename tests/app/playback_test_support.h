#pragma once
// Helpers of the playback tests: a bridge without the library whose sync hands
// back a result the test built, builders of files, segments and layout groups,
// and players whose libmpv port only records what it is asked.

#include <memory>
#include <string>
#include <vector>

#include <optional>

#include <QHash>
#include <QTest>
#include <QVariantList>
#include <QWidget>

#include "common/vantor_wrapper.h"
#include "media_fixtures.h"
#include "window_look.h"
#include "player/mpv_port.h"
#include "player/player.h"
#include "player/player_sync_manager.h"

namespace app_tests {

// The media of a played group, made with ffmpeg in a folder of its own: a 10 s
// test clip at 25 fps and two 10 s stereo tones. `made` is false when ffmpeg
// could not make them.
struct GroupMedia {
    fixtures::TempDir folder;
    std::string clip = folder.file("A001.mov");
    std::string sound1 = folder.file("S01.wav");
    std::string sound2 = folder.file("S02.wav");
    bool made =
        fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=10", "-c:v", "mpeg4", "-q:v",
                             "5", clip}) &&
        fixtures::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=10", "-ac", "2", sound1}) &&
        fixtures::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=880:duration=10", "-ac", "2", sound2});
};

class SyncBridge : public clavory::VantorWrapper {
public:
    SyncBridge() : VantorWrapper(WithoutLibrary{}) {}

    // The bridge of the test program, installed on first use.
    static SyncBridge& installed()
    {
        static SyncBridge bridge;
        static const bool set = [] {
            VantorWrapper::set_instance_for_tests(&bridge);
            return true;
        }();
        (void)set;
        return bridge;
    }

    // Imports the result's files and syncs to it, as the library would: the
    // views list the files, the players take them, and the sync marks them.
    void sync_to(const SyncInfo& result)
    {
        _media_infos.clear();
        QList<MediaFileInfoPtr> records;
        QStringList paths;
        for (const auto& [path, file] : result.fileInfoMap) {
            _media_infos.insert(QString::fromStdString(path), file);
            file->isSync = true;
            records << file;
            paths << QString::fromStdString(path);
        }
        emit imported(records);
        emit import_finished(paths);
        emit files_changed();
        next = result;
        sync(clavory::SyncType::TimeCode, 25);
    }
    void forget()
    {
        _sync_info.reset();
        _media_infos.clear();
        _track_options.clear();
        next = SyncInfo{};
    }
    clavory::MediaInfoMap& files() { return _media_infos; }

    SyncInfo next;

protected:
    SyncInfo library_sync(int) override { return next; }
};

using FilePtr = std::shared_ptr<MediaFileInfo>;

// A movie with one video track, `channels` stereo camera tracks and a file
// timecode at fps (none when fps is 0).
inline FilePtr movie(const std::string& path, double seconds, float fps = 25, int audio_tracks = 0)
{
    auto file = std::make_shared<MediaFileInfo>();
    file->sourceURL = path;
    file->file = path.substr(path.find_last_of('/') + 1);
    file->fileType = MediaFileType::Movie;
    file->fileDuration = seconds;
    file->frameRate = fps;
    file->videoTrackNum = 1;
    file->videoTracks.push_back(VideoTrack{});
    if (fps > 0) {
        file->timeCode.fileTC = "01:00:00:00";
        file->timeCode.fileTcFPS = fps;
    }
    for (int i = 0; i < audio_tracks; ++i) {
        AudioTrack track;
        track.sourceTrackID = int16_t(i + 1);
        track.channelCount = 2;
        track.codecName = "pcm_s16le";
        file->audioTracks.push_back(track);
    }
    return file;
}

inline FilePtr sound(const std::string& path, double seconds, float fps = 25, int channels = 2)
{
    auto file = std::make_shared<MediaFileInfo>();
    file->sourceURL = path;
    file->file = path.substr(path.find_last_of('/') + 1);
    file->fileType = MediaFileType::Audio;
    file->fileDuration = seconds;
    if (fps > 0) {
        file->timeCode.fileTC = "01:00:00:00";
        file->timeCode.fileTcFPS = fps;
    }
    AudioTrack track;
    track.sourceTrackID = 1;
    track.channelCount = int16_t(channels);
    track.codecName = "pcm_s16le";
    file->audioTracks.push_back(track);
    return file;
}

// A segment with the library's kind of id; audio_track 0 makes a video segment.
inline SyncFileInfo segment(const FilePtr& file, double position, double length, double source_in = 0,
                            int audio_track = 0)
{
    SyncFileInfo info;
    info.fileInfo = file;
    info.startPos = position;
    info.length = length;
    info.sourceIn = source_in;
    info.audioTrackId = int16_t(audio_track);
    info.segmentId = file->sourceURL + "|" + std::to_string(position) + "|" + std::to_string(source_in) + "|" +
                     std::to_string(length) + (audio_track ? "|a" + std::to_string(audio_track) : "|v");
    return info;
}

// A sync result: video and audio tracks of segments, and the layout groups
// (start, length and the segments they hold).
struct LayoutPlan {
    double start = 0;
    double length = 0;
    std::vector<SyncFileInfo> segments;
};
inline SyncInfo sync_result(const VectorSyncFileInfos& video, const VectorSyncFileInfos& audio,
                            const std::vector<LayoutPlan>& layout)
{
    SyncInfo info;
    info.videoSyncTracks = video;
    info.audioSyncTracks = audio;
    for (const auto* tracks : {&video, &audio})
        for (const auto& track : *tracks)
            for (const auto& s : track) info.fileInfoMap[s.fileInfo->sourceURL] = s.fileInfo;
    for (const LayoutPlan& plan : layout) {
        auto group = std::make_shared<LayoutGroup>();
        group->startPos = plan.start;
        group->length = plan.length;
        group->segments = plan.segments;
        info.layoutGroups.push_back(group);
        info.length = std::max(info.length, plan.start + plan.length);
    }
    return info;
}

// A libmpv port that only records.
class RecordingPort : public clavory::MpvPort {
public:
    explicit RecordingPort(QWidget* panel) : MpvPort(panel), _widget(new QWidget(panel)) {}
    QWidget* widget() const override { return _widget; }
    void command_async(const QVariant& params) override { commands << params.toList(); }
    void set_property_async(const QString& name, const QVariant& value) override
    {
        if (name == refuse_property) throw std::runtime_error("the port refused " + name.toStdString());
        writes.append({name, value});
    }
    // A property the test gave an answer for is answered with it; any other is refused.
    int get_property_async(const QString& name, quint64 request_id) override
    {
        if (!answers.contains(name)) return -1;
        replies[request_id] = QVariantMap{{QStringLiteral("error"), 0}, {QStringLiteral("value"), answers.value(name)}};
        return 0;
    }
    QVariantMap take_property_reply(quint64 request_id) override { return replies.take(request_id); }

    int count(const QString& command) const
    {
        int n = 0;
        for (const QVariantList& c : commands) n += c.value(0).toString() == command;
        return n;
    }
    QList<QVariant> written(const QString& name) const
    {
        QList<QVariant> values;
        for (const auto& [n, v] : writes)
            if (n == name) values << v;
        return values;
    }
    void clear()
    {
        commands.clear();
        writes.clear();
    }

    QList<QVariantList> commands;
    QList<std::pair<QString, QVariant>> writes;
    QString refuse_property;
    QVariantMap answers;
    QHash<quint64, QVariantMap> replies;

private:
    QWidget* _widget;
};

inline clavory::Player* recording_player(QWidget* parent, bool enable_video, int index)
{
    return new clavory::Player([](QWidget* panel, bool) { return new RecordingPort(panel); }, parent, enable_video,
                               index);
}

inline RecordingPort* port_of(const clavory::Player* player)
{
    return static_cast<RecordingPort*>(player->mpv_port());
}

// Each player's own "time-pos" (or another property) from its libmpv, all
// asked at once so that every answer is of about the same moment; none for a
// player that has no file or does not answer within the wait.
inline QList<std::optional<double>> own_positions(const QList<clavory::Player*>& players, int wait_ms = 5000,
                                                  const QString& property = QStringLiteral("time-pos"))
{
    QList<std::optional<double>> answers(players.size());
    int answered = 0;
    for (int i = 0; i < players.size(); ++i)
        players[i]->request_mpv_properties({{property, QVariant()}},
                                           [&answers, &answered, i, property](const QVariantMap& values) {
                                               const QVariant value = values.value(property);
                                               if (value.isValid() && value.canConvert<double>())
                                                   answers[i] = value.toDouble();
                                               ++answered;
                                           });
    // A player that never answers is left without a position.
    (void)QTest::qWaitFor([&] { return answered == players.size(); }, wait_ms);
    return answers;
}

// The window's video player, its playback manager with recording audio
// players, and a time source the test moves by hand.
struct ManagerHost {
    ManagerHost()
        : bridge(SyncBridge::installed()),
          video(recording_player(&window, true, 0)),
          manager(
              video, [](QWidget* parent, int index) { return recording_player(parent, false, index); },
              [this] { return now; })
    {
        style_as_main_window(&window);
        window.resize(640, 460);
    }
    ~ManagerHost() { SyncBridge::installed().forget(); }

    // One clock tick at the given time of the time source.
    void tick_at(double seconds)
    {
        now = seconds;
        manager.on_tick();
    }
    clavory::Player* audio(int index) const { return manager.audio_players.value(index).data(); }
    int page() const { return video->stacked_widget->currentIndex(); }

    SyncBridge& bridge;
    double now = 0;
    QWidget window;
    clavory::Player* video;
    clavory::PlayerSyncManager manager;
};

}  // namespace app_tests
