#pragma once
// Plays the last sync result back in step: one timeline clock over its layout
// groups drives the window's video player and one audio-only player per audio
// sync track. On every 10 ms tick it stops the players whose segment no longer
// plays, loads the segments that start, resumes the rest, and refreshes the
// timecode label, the picture page and the transport slider. It also plays one
// imported file alone, seeks, steps by frames and by 15 seconds, and sets the
// volume of every player.
//
// The players are driven only by requests that return at once; a load records
// the requested file in the player at once, and the next tick decides from it.
// Everything runs on the GUI thread. No error leaves a handler: it is logged
// and the timeline pauses.

#include <functional>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include "common/track_options.h"
#include "common/vantor_wrapper.h"
#include "player/group.h"
#include "player/media_file.h"
#include "player/playback_clock.h"

namespace clavory {

class Player;
class Slider;
class VolumeController;

class PlayerSyncManager : public QObject {
    Q_OBJECT

public:
    // Makes the audio-only player serving audio sync track `index`; tests hand
    // in one that stands in for libmpv.
    using PlayerFactory = std::function<Player*(QWidget* parent, int index)>;

    static constexpr int TICK_INTERVAL_MS = 10;
    static constexpr double FAST_STEP_SECONDS = 15.0;
    static constexpr double DEFAULT_FPS = 25.0;

    explicit PlayerSyncManager(Player* video_player, PlayerFactory player_factory = {},
                               PlaybackClock::TimeSource time_source = {});
    ~PlayerSyncManager() override;

    QPointer<Player> video_player;
    // Element i serves audio sync track i; only ever grows.
    QList<QPointer<Player>> audio_players;
    // Segment id, and source path (first track holding the file), to the index of its audio player.
    QHash<QString, int> audio_file_track_indices;
    double volume = 1.0;

    Slider* total_slider() const;
    // The video player, then the audio players in order.
    QList<Player*> players() const;
    double duration() const;
    bool is_single_file_mode() const { return bool(_single_file); }
    QList<GroupPtr> groups();

    // Sync result, removal, failures, options.
    void on_sync_succeed();
    void on_sync_info_reset();
    void on_file_removed();
    void on_playback_failed(Player* player);
    void on_track_options_changed(const TrackOptions& options);
    void reset();
    void reset_players();

    // Clock and transport.
    void start();
    void start_timer();
    void stop_timer();
    void on_tick();
    double current_time() const;
    // The timeline time at this very moment: while playing, the clock read now
    // rather than at its last tick; while paused, current_time().
    double live_time() const;
    void update_current_time(double current_time);
    double bounded_time(double time) const;
    void play();
    void pause(bool use_current_time = false);
    void toggle_play_pause();
    void check_play();
    void switch_to_all_groups_mode();
    void on_eof_reached(Player* player);
    bool is_paused() const { return _paused; }
    bool is_started() const { return _started; }
    bool is_timer_running() const { return _timer.isActive(); }

    // Group playback.
    void play_group(const Group& group, double current_time, bool use_current_time_arg = false, bool pause = false);
    void play_groups(double current_time);
    bool load_video_file(const MediaFilePtr& media_file, bool mute, std::optional<double> start,
                         const TrackOptions& track_options, double volume);
    void stop_inactive_players(double current_time);
    void reset_players_not_in_group(const Group& group);
    void resync();
    bool should_group_play(const Group& group, double current_time) const;
    GroupPtr current_group(double current_time);
    Player* find_player_from_file(const MediaFilePtr& media_file) const;
    double player_current_time();

    // Keeping in step: every quarter second of playing each playing player's
    // own position is read from libmpv and compared with the timeline at the
    // moment of asking; a player that strays is brought back by a small change
    // of its speed, or by a seek when it strays far (see sync_drift.h).
    void check_drift();
    void on_drift_measured(Player* player, const MediaFilePtr& file, double expected, const QVariantMap& values);

    // Seeking and frame steps.
    void seek(double seek_time);
    void jump_to(int value);
    void fast_forward();
    void fast_backward();
    void play_prev_frame();
    void play_next_frame();
    double one_frame_offset_time(int direction);
    static double frame_aligned_time(double time, double fps);
    double current_fps(double current_time);
    void on_total_slider_pressed();
    void on_total_slider_moved(int value);
    void on_overall_progress_changed(double value);
    void on_offset_changed();

    // Timecode label and picture page.
    void set_timecode(double current_time, bool use_current_time_arg = false);
    MediaFilePtr group_timecode_file(const Group& group, double current_time, bool ignore_audio = false) const;
    MediaFilePtr minimum_timecode_file();
    void auto_switch_screen(double current_time);

    // One file alone.
    void start_single_file(const QString& filepath);
    void play_file(const MediaFilePtr& media_file, double current_time, bool use_current_time_arg = false,
                   bool pause = false);
    static TrackOptions make_track_options_from_file(const MediaFile& media_file);
    MediaFilePtr single_file() const { return _single_file; }

    // Volume.
    void set_volume(double value);
    VolumeController* show_volume_controller();

private:
    // Runs a handler; an error is logged with its trace and pauses the timeline.
    template <typename Handler>
    void guarded(const char* what, Handler&& handler);
    Player* audio_player_at(int index, const MediaFile& for_file) const;
    void apply_rebuilt_track_options();

    PlayerFactory _player_factory;
    PlaybackClock _clock;
    QTimer _timer;
    std::optional<QList<GroupPtr>> _groups;
    bool _paused = true;
    bool _started = false;
    MediaFilePtr _single_file;
    GroupPtr _single_group;
    double _single_group_offset_time = 0.0;
    mutable QSet<QString> _warned_segments;
    // The clock's count at which the players are measured next, and the
    // players asked and not yet answered, with the count at which they were.
    double _next_drift_check = 0.0;
    QHash<Player*, double> _drift_requests;
};

}  // namespace clavory
