/*
 * Plays a synced set of files across one video player and a number of hidden audio players, with a
 * clock, not any player, as the master of time. While playing, each timer tick reads the clock,
 * stops players whose file is over, loads or starts the files now due, and writes the slider,
 * timecode and screen; now and then it also measures how far the players have drifted. A jump
 * pauses, sets the clock, loads the due files without starting them and then seeks, so play() has
 * to follow if playback is to go on. One file can also be played alone, as a single group with its
 * own origin on the timeline. The slider's maximum doubles as the length of the timeline, and
 * reset() is what returns all of this to its starting state.
 */
#include "player/player_sync_manager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "common/app_log.h"
#include "common/i18n_extensions.h"
#include "common/managers/configuration_manager.h"
#include "common/utils/media_files.h"
#include "components/icon_button.h"
#include "components/notices/toast_manager.h"
#include "components/slider.h"
#include "components/toggle_button.h"
#include "player/play_policies.h"
#include "player/player.h"
#include "player/sync_drift.h"
#include "player/volume_controller.h"

namespace clavory {

namespace {

// Goes to whole milliseconds and back, so 1.23456 becomes 1234.56, then 1235, then 1.235.
double round_to_millisecond(double seconds) { return std::nearbyint(seconds * 1000.0) / 1000.0; }

// Long enough to read that a file cannot be played.
constexpr int kPlaybackFailedToastMs = 3000;

}  // namespace

// Wraps the handlers that Qt calls, because an exception must not travel through Qt's signal
// delivery. A failure is logged under the given name and playback is paused; the pause has its own
// try block, since it talks to the same players and may throw as well.
template <typename Handler>
void PlayerSyncManager::guarded(const char* what, Handler&& handler)
{
    try {
        handler();
    } catch (...) {
        app_log::exception(std::current_exception(), "playback {} failed", what);
        try {
            pause();
        } catch (...) {
            app_log::exception(std::current_exception(), "playback pause after a failure failed");
        }
    }
}

PlayerSyncManager::PlayerSyncManager(Player* video_player_, PlayerFactory player_factory,
                                     PlaybackClock::TimeSource time_source)
    : video_player(video_player_), _player_factory(std::move(player_factory)), _clock(std::move(time_source))
{
    // The slider and buttons connected below are used without a null test, so the player passed in
    // must be a video panel with its transport bar. Only the volume button may be absent.
    connect(&_timer, &QTimer::timeout, this, [this] { guarded("tick", [this] { on_tick(); }); });
    if (!_player_factory)
        _player_factory = [](QWidget* parent, int index) { return new Player(parent, false, index); };

    VantorWrapper& bridge = sdk();
    connect(video_player, &Player::playback_failed, this,
            [this](Player* player) { guarded("failure", [&] { on_playback_failed(player); }); });
    connect(&bridge, &VantorWrapper::sync_succeed, this,
            [this] { guarded("new sync result", [this] { on_sync_succeed(); }); });
    connect(video_player->total_slider, &QSlider::sliderMoved, this,
            [this](int value) { guarded("slider move", [&] { on_total_slider_moved(value); }); });
    connect(video_player->total_slider, &QSlider::sliderPressed, this,
            [this] { guarded("slider press", [this] { on_total_slider_pressed(); }); });
    connect(video_player->play_btn, &QPushButton::clicked, this,
            [this] { guarded("play button", [this] { toggle_play_pause(); }); });
    connect(video_player->forward_btn, &QPushButton::clicked, this,
            [this] { guarded("fast forward", [this] { fast_forward(); }); });
    connect(video_player->backward_btn, &QPushButton::clicked, this,
            [this] { guarded("fast backward", [this] { fast_backward(); }); });
    if (video_player->volume_btn)
        connect(video_player->volume_btn, &QPushButton::clicked, this,
                [this] { guarded("volume button", [this] { show_volume_controller(); }); });
    connect(&bridge, &VantorWrapper::offset_changed, this,
            [this] { guarded("offset change", [this] { on_offset_changed(); }); });
    connect(&bridge, &VantorWrapper::track_options_changed, this, [this](const TrackOptions& options) {
        guarded("track options change", [&] { on_track_options_changed(options); });
    });
    connect(&bridge, &VantorWrapper::file_removed, this,
            [this] { guarded("file removal", [this] { on_file_removed(); }); });
    connect(&bridge, &VantorWrapper::sync_info_reseted, this,
            [this] { guarded("sync result reset", [this] { on_sync_info_reset(); }); });
}

PlayerSyncManager::~PlayerSyncManager()
{
    _timer.stop();
    // Audio players without a parent widget are the manager's own.
    for (const QPointer<Player>& player : audio_players)
        if (player && !player->parentWidget()) delete player.data();
}

Slider* PlayerSyncManager::total_slider() const { return video_player ? video_player->total_slider : nullptr; }

QList<Player*> PlayerSyncManager::players() const
{
    // The video player comes first, then the audio players in track order; players already
    // destroyed are left out.
    QList<Player*> all;
    if (video_player) all << video_player.data();
    for (const QPointer<Player>& player : audio_players)
        if (player) all << player.data();
    return all;
}

double PlayerSyncManager::duration() const
{
    // The slider's maximum, in milliseconds, is the only place the length is kept: 90500 gives
    // 90.5 s. It therefore covers the whole timeline or the single file, whichever range was set
    // last.
    const Slider* slider = total_slider();
    return slider ? double(slider->maximum()) / 1000.0 : 0.0;
}

QList<GroupPtr> PlayerSyncManager::groups()
{
    // The one-file group takes precedence over the synced groups. Otherwise the list is built once
    // and kept, as every tick asks for it; reset() drops it so that a new sync result is picked
    // up.
    if (_single_file) return {_single_group};
    const auto& sync_info = sdk().sync_info();
    if (!sync_info) return {};
    if (_groups && !_groups->isEmpty()) return *_groups;

    QList<std::shared_ptr<LayoutGroup>> layout;
    for (const auto& group : sync_info->layoutGroups)
        if (group) layout << group;
    // The order matters to others: switch_to_all_groups_mode() takes the end of the last group as
    // the end of the timeline, and minimum_timecode_file() looks at the first. Groups with equal
    // starts keep the order the bridge gave them.
    std::stable_sort(layout.begin(), layout.end(),
                     [](const auto& a, const auto& b) { return a->startPos < b->startPos; });
    const SyncSegments segments = sdk().sync_segments();
    QList<GroupPtr> built;
    for (const auto& group : layout) built << Group::from_sync_group(*group, segments);
    _groups = built;
    return built;
}

// ---- Sync result, removal, failures, options --------------------------------

void PlayerSyncManager::on_sync_succeed()
{
    const auto& sync_info = sdk().sync_info();
    if (!sync_info) return;
    // Both the track map and the set of segments already warned about belong to the previous
    // result and would mislead if carried over.
    audio_file_track_indices.clear();
    _warned_segments.clear();
    for (size_t i = 0; i < sync_info->audioSyncTracks.size(); ++i)
        for (const SyncFileInfo& segment : sync_info->audioSyncTracks[i]) {
            // The map has two kinds of key. play_group() looks a track up by segment id,
            // play_file() by path, because a file played alone is not tied to a segment.
            audio_file_track_indices[QString::fromStdString(segment.segmentId)] = int(i);
            if (segment.fileInfo) {
                const QString path = QString::fromStdString(segment.fileInfo->sourceURL);
                // A file cut into several segments keeps the first track it is found in: with
                // segments on tracks 0 and 2, the path gives 0 while each segment id gives its own
                // track.
                if (!audio_file_track_indices.contains(path)) audio_file_track_indices[path] = int(i);
            }
        }

    // The list only grows, and a player's place in it is its track index. With one player present
    // and three tracks needed, players 1 and 2 are made; after a smaller result the spare ones
    // stay idle.
    const int needed = int(sync_info->audioSyncTracks.size());
    for (int i = int(audio_players.size()); i < needed; ++i) {
        Player* player = _player_factory(video_player->parentWidget(), i);
        // The audio players only sound: they never show on the screen.
        player->hide();
        connect(player, &Player::eof_reached, this,
                [this](Player* p) { guarded("end of file", [&] { on_eof_reached(p); }); });
        connect(player, &Player::playback_failed, this,
                [this](Player* p) { guarded("failure", [&] { on_playback_failed(p); }); });
        audio_players << player;
    }

    // reset() also rebuilds the groups from the new result and sets the slider's range; only then
    // are the old files dropped from the players and the slider put to zero.
    reset();
    reset_players();
    video_player->set_total_slider_value(0);
    // The bridge rebuilds the track options after this handler, without a
    // signal: the players take the rebuilt options once that is done.
    QMetaObject::invokeMethod(
        this, [this] { guarded("rebuilt track options", [this] { apply_rebuilt_track_options(); }); },
        Qt::QueuedConnection);
}

void PlayerSyncManager::apply_rebuilt_track_options()
{
    // A file played alone has track options made for it by make_track_options_from_file(), which
    // the bridge's options must not replace.
    if (is_single_file_mode()) return;
    for (Player* player : players()) player->update_track_options(sdk().track_options());
}

void PlayerSyncManager::on_sync_info_reset()
{
    // When the bridge holds no result any more, reset() leaves the slider's range alone, so the
    // length is set to zero here explicitly.
    reset();
    video_player->set_total_slider_value(0);
    video_player->set_total_slider_range(0);
}

void PlayerSyncManager::on_file_removed()
{
    resync();
    reset_players();
}

void PlayerSyncManager::on_playback_failed(Player* player)
{
    // Pausing first stops the ticks; otherwise the next one would choose the screen again in
    // auto_switch_screen() and cover the black one.
    pause();
    if (player && player == video_player.data()) video_player->show_black_screen();
    // The player has logged why; the user is told that the file does not play.
    if (video_player)
        ToastManager::instance().show(I18nMixin::translate("player_file_cannot_play"), kPlaybackFailedToastMs,
                                      video_player->window());
}

void PlayerSyncManager::on_track_options_changed(const TrackOptions& options)
{
    auto_switch_screen(current_time());
    for (Player* player : players()) player->update_track_options(options);
}

void PlayerSyncManager::reset()
{
    // Pausing comes before anything is cleared, because it writes the timecode from the groups and
    // origin still in force. It returns at once when already paused, which is why the timer, the
    // flag and the button are set again below.
    pause();
    stop_timer();
    _groups.reset();
    _paused = true;
    video_player->play_btn->setChecked(false);
    _started = false;
    _clock.clear();
    _single_file.reset();
    _single_group.reset();
    _single_group_offset_time = 0.0;
    video_player->show_black_screen();
    video_player->set_timecode(QStringLiteral("00:00:00:000"));
    // Has to come after the single file is cleared and the group list dropped: otherwise groups()
    // would return the one-file group or the old list, and the slider would get the wrong length.
    switch_to_all_groups_mode();
}

void PlayerSyncManager::reset_players()
{
    for (Player* player : players()) {
        player->stop_async();
        // A player keeps its media_file through a stop. Without clearing it, same_file() would
        // take the file as still loaded and it would not be loaded again when next due.
        player->media_file.reset();
    }
}

// ---- Clock and transport ---------------------------------------------------

void PlayerSyncManager::start_timer()
{
    _clock.restart();
    _drift_requests.clear();
    // The first measurement is due one full interval after the clock is restarted, so the restart
    // has to come first.
    _next_drift_check = _clock.elapsed_now() + DRIFT_CHECK_INTERVAL;
    _timer.start(TICK_INTERVAL_MS);
}

void PlayerSyncManager::stop_timer() { _timer.stop(); }

double PlayerSyncManager::current_time() const
{
    // The clock counts from zero and the origin is added to it. The result is held between the
    // origin and the end: with origin 0 and a length of 60 s, a clock at 60.4 gives 60.
    const double origin = _single_group_offset_time;
    double t = _clock.elapsed() + origin;
    t = std::min(t, origin + duration());
    return std::max(t, origin);
}

void PlayerSyncManager::on_tick()
{
    _clock.tick();
    const double value = std::nearbyint((current_time() - _single_group_offset_time) * 1000.0);
    // The comparison is made on rounded milliseconds: with a maximum of 60000, a time of 59.9996 s
    // rounds to 60000 and already counts as the end.
    if (value < total_slider()->maximum()) {
        check_play();
        video_player->set_total_slider_value(value);
        // Runs after check_play(), so players that were stopped on this tick have no file any more
        // and are not measured.
        check_drift();
        return;
    }
    // The end of the timeline: stop there, whether or not a file ends exactly
    // at it (the file that does reports its end the same way).
    if (!_paused) {
        // The clock is put exactly on the end before pausing, and pause(true) then takes the
        // timecode from that time instead of from a player that may have stopped slightly short.
        update_current_time(_single_group_offset_time + duration());
        pause(true);
    }
}

double PlayerSyncManager::live_time() const
{
    // Unlike current_time(), the running value is read from the clock at this moment and is not
    // held to the end of the timeline. Drift is judged against it, where the age of the last tick
    // would count as an error.
    if (_paused) return current_time();
    return _clock.elapsed_now() + _single_group_offset_time;
}

void PlayerSyncManager::update_current_time(double time)
{
    // Answers to measurements asked before the jump are of no use after it.
    _drift_requests.clear();
    // Takes a time on the timeline, while the clock counts from the origin and the slider in
    // milliseconds: with origin 0, 12.5 s sets the clock to 12.5 and the slider to 12500.
    _clock.set_offset(std::max(0.0, time - _single_group_offset_time));
    video_player->set_total_slider_value(_clock.offset_time * 1000.0);
}

double PlayerSyncManager::bounded_time(double time) const
{
    const double origin = _single_group_offset_time;
    return std::min(std::max({0.0, origin, time}), origin + duration());
}

void PlayerSyncManager::start()
{
    if (!sdk().sync_info()) return;
    // Without a group nothing is due, so playback stays unstarted and a later play() tries again.
    if (groups().isEmpty()) return;
    _started = true;
    _paused = false;
    _single_file.reset();
    _single_group.reset();
    video_player->play_btn->setChecked(true);
    switch_to_all_groups_mode();
    // No file is loaded here; the first tick does that through check_play().
    start_timer();
}

void PlayerSyncManager::play()
{
    if (!_started) {
        start();
        return;
    }
    // At the end of the timeline play() does nothing; a jump back is needed first. Otherwise only
    // the timer is started, and the next tick starts the players.
    if (current_time() - _single_group_offset_time >= duration()) return;
    _paused = false;
    video_player->play_btn->setChecked(true);
    start_timer();
}

void PlayerSyncManager::pause(bool use_current_time)
{
    if (_paused) return;
    _paused = true;
    video_player->play_btn->setChecked(false);
    stop_timer();
    // Emptying the requests makes on_drift_measured() drop answers still on their way, which could
    // otherwise change the speed of a paused player.
    _drift_requests.clear();
    for (Player* player : players()) {
        player->pause_async();
        // A drift correction may have left the player slightly fast or slow; it must not resume
        // that way.
        player->set_speed(1.0);
    }
    set_timecode(current_time(), use_current_time);
}

void PlayerSyncManager::toggle_play_pause()
{
    if (!sdk().sync_info()) return;
    // The last 5 ms count as the end: with a maximum of 60000, a slider at 59995 does. The button
    // is set back because the click may have checked it although nothing plays.
    const bool is_end = total_slider()->value() >= total_slider()->maximum() - 5;
    if (is_end) {
        video_player->play_btn->setChecked(false);
        return;
    }
    if (!_started)
        start();
    else if (_paused)
        play();
    else
        pause();
}

void PlayerSyncManager::check_play()
{
    const QList<GroupPtr> all = groups();
    // The time is read once, so that stopping, loading, the timecode and the screen all go by the
    // same moment. Ended files are stopped first, which frees a track's player for the next
    // segment on that track.
    const double t = current_time();
    stop_inactive_players(t);
    for (const GroupPtr& group : all) {
        if (!should_group_play(*group, t)) continue;
        if (_single_file)
            play_file(_single_file, t);
        else
            play_group(*group, t);
    }
    set_timecode(t);
    auto_switch_screen(t);
}

void PlayerSyncManager::switch_to_all_groups_mode()
{
    if (!sdk().sync_info()) return;
    const QList<GroupPtr> all = groups();
    if (all.isEmpty()) return;
    video_player->set_total_slider_range(all.back()->start_time + all.back()->duration);
}

void PlayerSyncManager::on_eof_reached(Player* player)
{
    if (!player || !player->media_file) return;
    const MediaFilePtr file = player->media_file;
    // Equality holds only for a file that ends the timeline. One starting at 30 s and lasting 12.5
    // s gives 42500 and stops playback if that is the maximum; a file that ends earlier is ignored
    // and the clock runs on.
    const double end_ms = std::nearbyint((file->start_time + file->duration - _single_group_offset_time) * 1000.0);
    if (end_ms == double(total_slider()->maximum())) {
        update_current_time(_single_group_offset_time + duration());
        pause(true);
    }
}

// ---- Group playback ----------------------------------------------------------

namespace {

bool holds_member(const Player* player, const Group& group)
{
    // A player without a file belongs to no group. Files are compared with same_file(), not by
    // pointer, because the groups are rebuilt with new file objects.
    if (!player->media_file) return false;
    return std::any_of(group.files.begin(), group.files.end(),
                       [&](const MediaFilePtr& file) { return same_file(file, player->media_file); });
}

}  // namespace

Player* PlayerSyncManager::audio_player_at(int index, const MediaFile& for_file) const
{
    if (index < 0 || index >= audio_players.size() || !audio_players[index]) {
        // Once per segment, not on every tick.
        if (_warned_segments.contains(for_file.segment_id)) return nullptr;
        _warned_segments.insert(for_file.segment_id);
        app_log::warn("playback has no audio player {} for a segment: path={}, segment={}", index, for_file.filepath,
                      for_file.segment_id);
        // Callers skip the file when they get null, so one missing player does not stop the
        // others.
        return nullptr;
    }
    return audio_players[index].data();
}

void PlayerSyncManager::play_group(const Group& group, double current_time, bool use_current_time_arg, bool pause_)
{
    stop_inactive_players(current_time);
    double t = current_time;
    // While playing, a newly due file joins the players already running: if the clock says 10.00
    // and the furthest of them is at 10.08, it is loaded for 10.08. With none running, the clock's
    // time stands. After a jump the argument is true, as the players still report their old
    // positions.
    if (!use_current_time_arg) {
        double furthest = -1.0;
        for (Player* player : players())
            if (holds_member(player, group) && should_play(*player->media_file, current_time))
                furthest = std::max(furthest, player->media_file->timeline_position(player->current_time()));
        if (furthest >= 0) t = furthest;
    }

    const QList<MediaFilePtr> video_files = group.video_files();
    bool will_play_video_file = false;
    for (const MediaFilePtr& file : video_files)
        if (!same_file(file, video_player->media_file) && should_play(*file, t, true)) {
            will_play_video_file = true;
            break;
        }
    // Collects the audio files that are due, not yet held by any audio player and not already in
    // the list, so a file is loaded once and left alone on later ticks.
    QList<MediaFilePtr> will_play_audio_files;
    for (const MediaFilePtr& file : group.audio_files()) {
        if (!should_play(*file, t)) continue;
        const bool held = std::any_of(audio_players.begin(), audio_players.end(), [&](const QPointer<Player>& p) {
            return p && same_file(p->media_file, file);
        });
        const bool listed = std::any_of(will_play_audio_files.begin(), will_play_audio_files.end(),
                                        [&](const MediaFilePtr& f) { return same_file(f, file); });
        if (!held && !listed) will_play_audio_files << file;
    }

    // Starts the players that hold a due file of this group, those just loaded included.
    const auto run = [&] {
        for (Player* player : players())
            if (holds_member(player, group) && should_play(*player->media_file, t)) player->play_async();
    };

    // The usual case on a tick: everything due is already loaded, so no player is stopped or
    // loaded.
    if (!will_play_video_file && will_play_audio_files.isEmpty()) {
        if (!pause_) run();
        return;
    }
    reset_players_not_in_group(group);

    for (const MediaFilePtr& file : video_files) {
        if (!should_play(*file, t, true)) continue;
        // The video is loaded muted, as the sound of a group is left to the audio players. If the
        // load fails, load_video_file() has already paused playback, so returning here keeps the
        // audio from starting without the picture.
        if (!same_file(video_player->media_file, file))
            if (!load_video_file(file, true, file->source_position(t), sdk().track_options(), volume)) return;
        // There is one video player, so of several video files due at once only the first is
        // shown.
        break;
    }
    for (const MediaFilePtr& file : will_play_audio_files) {
        // A segment that is not in the map falls back to track 0.
        const int index = audio_file_track_indices.value(file->segment_id, 0);
        if (Player* player = audio_player_at(index, *file))
            player->play_audio_file_async(file, file->source_position(t), sdk().track_options(), volume);
    }
    if (!pause_) run();
}

void PlayerSyncManager::play_groups(double current_time)
{
    const QList<GroupPtr> all = groups();
    for (const GroupPtr& group : all) {
        if (!should_group_play(*group, current_time)) continue;
        // The last argument keeps everything paused: files are loaded for the new time but not
        // started.
        if (_single_file)
            play_file(_single_file, current_time, true, true);
        else
            play_group(*group, current_time, true, true);
    }
    for (const GroupPtr& group : all)
        for (Player* player : players())
            for (const MediaFilePtr& file : group->files)
                if (same_file(file, player->media_file)) {
                    // A file the player already held was not loaded again above, so only this seek
                    // brings it to the new time. The break leaves it at one seek per group, even
                    // if the group lists the file twice.
                    player->seek_async(file->source_position(current_time));
                    break;
                }
    set_timecode(current_time, true);
    auto_switch_screen(current_time);
}

bool PlayerSyncManager::load_video_file(const MediaFilePtr& media_file, bool mute, std::optional<double> start,
                                        const TrackOptions& track_options, double volume_)
{
    // The error is caught here and not left to guarded(), because the caller has to learn of it
    // and leave out the steps that follow the load.
    try {
        video_player->play_video_file_async(media_file, mute, start, track_options, volume_);
        return true;
    } catch (...) {
        app_log::exception(std::current_exception(), "video load preparation failed: path={}",
                           media_file ? media_file->filepath : QString());
        pause();
        return false;
    }
}

void PlayerSyncManager::stop_inactive_players(double current_time)
{
    for (Player* player : players())
        if (player->media_file && !should_play(*player->media_file, current_time)) {
            player->stop_async();
            player->media_file.reset();
        }
}

void PlayerSyncManager::reset_players_not_in_group(const Group& group)
{
    for (Player* player : players())
        if (!holds_member(player, group)) {
            player->stop_async();
            player->media_file.reset();
        }
}

void PlayerSyncManager::resync()
{
    // With no files left the timeline is emptied. Otherwise the bridge is asked to sync again, but
    // only if there was a result before.
    if (sdk().media_infos().empty()) {
        reset();
        video_player->set_total_slider_value(0);
        video_player->set_total_slider_range(0);
    } else if (sdk().sync_info()) {
        sdk().sync_simple();
    }
}

bool PlayerSyncManager::should_group_play(const Group& group, double current_time) const
{
    // When one file plays alone, its group must also contain that file, so no other group can
    // start.
    if (_single_file) return should_play(group, current_time) && group.find_file(_single_file->filepath);
    return should_play(group, current_time);
}

GroupPtr PlayerSyncManager::current_group(double current_time)
{
    // Where groups overlap, the one that starts first is returned.
    for (const GroupPtr& group : groups())
        if (should_group_play(*group, current_time)) return group;
    return nullptr;
}

Player* PlayerSyncManager::find_player_from_file(const MediaFilePtr& media_file) const
{
    for (Player* player : players())
        if (same_file(player->media_file, media_file)) return player;
    return nullptr;
}

double PlayerSyncManager::player_current_time()
{
    // Gives the time of the picture on show, which is where a frame step has to start from.
    // Without a due video file, or a player holding it, the clock's time is returned.
    const double t = current_time();
    MediaFilePtr timecode_file;
    if (_single_file) {
        timecode_file = _single_file;
    } else if (const GroupPtr group = current_group(t)) {
        timecode_file = group_timecode_file(*group, t, true);
    }
    if (!timecode_file || !is_video_file(timecode_file->filepath)) return t;
    const Player* player = find_player_from_file(timecode_file);
    if (!player) return t;
    const double position = player->current_time();
    double shown = round_to_millisecond(timecode_file->timeline_position(position));
    shown = std::min(shown, timecode_file->start_time + timecode_file->duration);
    // The end is reckoned in the file's own time: a source_in of 2 and a duration of 10 give 12,
    // and a position of 11.99995 is close enough to count. There the player cannot advance
    // further, so the clock's time is used.
    const double end = timecode_file->source_in + timecode_file->duration;
    if (position >= end || std::abs(position - end) < 0.0001) return current_time();
    return shown;
}

// ---- Keeping in step ----------------------------------------------------------

void PlayerSyncManager::check_drift()
{
    if (_paused) return;
    const double count = _clock.elapsed_now();
    if (count < _next_drift_check) return;
    _next_drift_check = count + DRIFT_CHECK_INTERVAL;
    // The expected time is fixed when the question is asked and kept with it, since the answers
    // come later, when the clock has moved on.
    const double expected = live_time();
    for (Player* player : players()) {
        // A player that has not restarted since its last load or seek may still report its old
        // position, which would look like a large drift.
        if (!player->media_file || player->is_paused() || !player->has_restarted()) continue;
        // An answer lost to a load or a stop is given up after a second.
        if (const auto asked = _drift_requests.constFind(player);
            asked != _drift_requests.cend() && count - *asked < 1.0)
            continue;
        _drift_requests.insert(player, count);
        const MediaFilePtr file = player->media_file;
        // The answer arrives in a later timer call, by which time the player or the manager may
        // have been destroyed.
        QPointer<Player> guard(player);
        QPointer<PlayerSyncManager> self(this);
        player->request_mpv_properties(
            {{QStringLiteral("audio-pts"), QVariant()},
             {QStringLiteral("time-pos"), QVariant()},
             {QStringLiteral("container-fps"), QVariant()}},
            [self, guard, file, expected](const QVariantMap& values) {
                if (!self || !guard) return;
                self->guarded("drift check", [&] { self->on_drift_measured(guard, file, expected, values); });
            });
    }
}

void PlayerSyncManager::on_drift_measured(Player* player, const MediaFilePtr& file, double expected,
                                          const QVariantMap& values)
{
    // Only an answer that was still awaited counts: a pause, a jump or a new
    // measurement has made any other one stale.
    if (!_drift_requests.remove(player)) return;
    // The pointers are compared on purpose: if the player has been given another file object
    // since, the measurement belongs to the earlier load.
    if (_paused || player->media_file != file || player->is_paused()) return;
    const auto number = [&values](const char* name) -> std::optional<double> {
        const QVariant value = values.value(QLatin1String(name));
        if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::QString) return std::nullopt;
        bool ok = false;
        const double real = value.toDouble(&ok);
        if (!ok || !std::isfinite(real)) return std::nullopt;
        return real;
    };
    // Positive means the player is ahead: a position that maps to 10.05 against an expected 10.00
    // gives 0.05. The sound is preferred; without it the queued picture is used, together with the
    // length of one frame, 0.04 s at 25 fps. A missing, zero or negative rate falls back to
    // DEFAULT_FPS.
    std::optional<double> drift;
    if (const auto sound = number("audio-pts")) {
        drift = file->timeline_position(*sound) - expected;
    } else if (const auto queued = number("time-pos")) {
        const double fps = number("container-fps").value_or(DEFAULT_FPS);
        drift = picture_drift(file->timeline_position(*queued), fps > 0 ? 1.0 / fps : 1.0 / DEFAULT_FPS, expected);
    }
    if (!drift) return;
    const std::optional<DriftCorrection> correction = drift_correction(*drift);
    // No correction leaves the player's speed as it is.
    if (!correction) return;
    if (correction->reseek) {
        // The clock is read again, because it has moved on since the measurement was asked for and
        // seeking to the expected time would leave the player behind. The speed goes back to
        // normal, as the seek replaces any earlier nudge.
        const double now = live_time();
        app_log::info("playback placed a player again: index={}, path={}, drift={:.3f} s", player->index,
                      file->filepath, *drift);
        player->set_speed(1.0);
        player->seek_async(file->source_position(now));
        return;
    }
    player->set_speed(correction->speed);
}

// ---- Seeking and frame steps -------------------------------------------------

void PlayerSyncManager::seek(double seek_time)
{
    // Pausing first stops the timer and writes its timecode for the old position before the clock
    // is moved. Playback stays paused; callers that want it to go on call play() afterwards.
    pause();
    const double origin = _single_group_offset_time;
    seek_time = std::min(seek_time, origin + duration());
    seek_time = std::max({0.0, origin, seek_time});
    update_current_time(seek_time);
    play_groups(seek_time);
}

void PlayerSyncManager::fast_forward()
{
    if (!sdk().sync_info()) return;
    const double next_time = current_time() + FAST_STEP_SECONDS;
    // Remembered beforehand because seek() pauses. A step past the end lands on the end, where
    // play() does nothing.
    const bool playing = !_paused;
    seek(next_time);
    if (playing) play();
}

void PlayerSyncManager::fast_backward()
{
    if (!sdk().sync_info()) return;
    const double next_time = std::max(0.0, current_time() - FAST_STEP_SECONDS);
    const bool playing = !_paused;
    seek(next_time);
    if (playing) play();
}

void PlayerSyncManager::jump_to(int value)
{
    pause();
    double t = double(value) / 1000.0 + _single_group_offset_time;
    // Times are moved to the nearest frame, except at the very end: at 25 fps a length of 60.01 s
    // would be rounded to 60.00, and the end could not be reached with the slider.
    if (value < total_slider()->maximum()) {
        const double fps = current_fps(t);
        t = frame_aligned_time(t, fps);
        // Rounding may go up past the end: at 25 fps, 59.99 s becomes 60.00, which is too far if
        // the timeline lasts 59.995 s.
        t = bounded_time(t);
    }
    update_current_time(t);
    play_groups(t);
}

double PlayerSyncManager::frame_aligned_time(double time, double fps)
{
    // Written as a negation so that NaN is caught as well. At 25 fps, 1.234 s is 30.85 frames,
    // rounded to 31, which gives 1.24 s.
    if (!(fps > 0) || !std::isfinite(fps)) fps = DEFAULT_FPS;
    return std::nearbyint(time * fps) / fps;
}

double PlayerSyncManager::current_fps(double current_time)
{
    double fps = DEFAULT_FPS;
    if (const GroupPtr group = current_group(current_time))
        if (const MediaFilePtr file = group_timecode_file(*group, current_time); file && file->media_info)
            fps = file->media_info->preferredTimecodeFps();
    // one_frame_offset_time() divides by this value, so zero, infinity and NaN are replaced here.
    return fps == 0 || !std::isfinite(fps) ? DEFAULT_FPS : fps;
}

double PlayerSyncManager::one_frame_offset_time(int direction)
{
    // Steps from the picture on show, not from the clock. At 25 fps, direction -1 takes 10.000 to
    // 9.960; the result is held between the origin and the end of the timeline.
    const double t = player_current_time();
    const double fps = current_fps(t);
    const double one_frame_time = direction * (1.0 / fps);
    const double origin = _single_group_offset_time;
    const double next_time = std::max({0.0, origin, round_to_millisecond(t + one_frame_time)});
    return std::min(next_time, origin + duration());
}

void PlayerSyncManager::play_prev_frame()
{
    if (!sdk().sync_info()) return;
    pause();
    // A step in either direction is a jump to a computed time, loading and seeking through
    // play_groups(), and leaves playback paused.
    const double next_time = one_frame_offset_time(-1);
    update_current_time(next_time);
    play_groups(next_time);
}

void PlayerSyncManager::play_next_frame()
{
    if (!sdk().sync_info()) return;
    pause();
    const double next_time = one_frame_offset_time(1);
    update_current_time(next_time);
    play_groups(next_time);
}

// Qt sends sliderMoved only while the handle is dragged, so a press without a drag is passed on
// here with the slider's present value.
void PlayerSyncManager::on_total_slider_pressed() { on_total_slider_moved(total_slider()->value()); }

void PlayerSyncManager::on_total_slider_moved(int value)
{
    // With groups, the players are emptied so that the files due at the new place are loaded
    // afresh from there. A file played alone stays loaded and is only sought.
    if (!is_single_file_mode()) reset_players();
    jump_to(value);
}

void PlayerSyncManager::on_overall_progress_changed(double value)
{
    // Has to come before the maximum is read below, because leaving the single file changes the
    // slider's range back to that of all groups.
    if (is_single_file_mode()) reset();
    reset_players();
    // A ratio from 0 to 1; anything else is held to that range.
    const double ratio = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    // A ratio of 0.25 on a maximum of 60000 gives 15000. The clamp above keeps the conversion to
    // int in range.
    const double position = std::nearbyint(double(total_slider()->maximum()) * ratio);
    jump_to(int(position));
}

void PlayerSyncManager::on_offset_changed() { sdk().sync_simple(); }

// ---- Timecode label and picture page ------------------------------------------

MediaFilePtr PlayerSyncManager::group_timecode_file(const Group& group, double current_time, bool ignore_audio) const
{
    // A due video file gives the timecode whatever its frame rate; only without one are the other
    // files weighed.
    for (const MediaFilePtr& file : group.video_files())
        if (should_play(*file, current_time, true)) return file;
    if (ignore_audio) return nullptr;
    MediaFilePtr best;
    double max_fps = 0.0;
    for (const MediaFilePtr& file : group.files) {
        if (!file || !should_play(*file, current_time)) continue;
        const double fps = sdk().safe_media_fps(file->media_info);
        // Being strictly greater, the first of equal rates wins: of 25, 30 and 30 the first 30 is
        // taken. A file with a rate of zero is never chosen.
        if (fps > max_fps) {
            best = file;
            max_fps = fps;
        }
    }
    return best;
}

MediaFilePtr PlayerSyncManager::minimum_timecode_file()
{
    // Serves as the fallback when nothing is due, for instance in a gap between groups. It is null
    // when the first group has nothing due at time 0.
    const QList<GroupPtr> all = groups();
    if (all.isEmpty()) return nullptr;
    return group_timecode_file(*all.front(), 0);
}

void PlayerSyncManager::set_timecode(double current_time, bool use_current_time_arg)
{
    MediaFilePtr timecode_file;
    for (const GroupPtr& group : groups())
        if (should_group_play(*group, current_time) && !timecode_file)
            timecode_file = group_timecode_file(*group, current_time);
    const Player* player = nullptr;
    // While playing, the label follows the player's own position. After a jump the argument is
    // true, because the seek is only queued and the player would still give its old position.
    if (timecode_file && !use_current_time_arg) player = find_player_from_file(timecode_file);

    double position = 0.0;
    if (player) {
        position = player->current_time();
    } else {
        if (!timecode_file) timecode_file = minimum_timecode_file();
        if (!timecode_file) return;
        // Turns timeline time into the file's own time: at 12 s, a file that starts at 10 s with a
        // source_in of 3 is at 5 s. For the fallback file the result may lie outside the file.
        position = current_time - timecode_file->start_time + timecode_file->source_in;
    }
    QString text;
    if (timecode_file->media_info)
        text = QString::fromStdString(
            timecode_file->media_info->getPlaybackTimecodeString(position, float(sdk().fps())));
    video_player->set_timecode(text);
}

void PlayerSyncManager::auto_switch_screen(double current_time)
{
    // Video takes precedence over audio, and with neither due the screen is black. The breaks
    // leave only the inner loops, so where groups overlap the last one decides.
    MediaFilePtr video_file;
    MediaFilePtr audio_file;
    for (const GroupPtr& group : groups()) {
        if (!should_group_play(*group, current_time)) continue;
        for (const MediaFilePtr& file : group->video_files())
            if (should_play(*file, current_time, true) && (!_single_file || same_file(file, _single_file))) {
                video_file = file;
                break;
            }
        for (const MediaFilePtr& file : group->audio_files())
            if (should_play(*file, current_time) && (!_single_file || same_file(file, _single_file))) {
                audio_file = file;
                break;
            }
    }
    // Lower case lets an extension such as .R3D match too. Files of these two kinds get the black
    // screen even while they are due.
    const QString path = video_file ? video_file->filepath.toLower() : QString();
    if (video_file && (path.endsWith(QStringLiteral(".r3d")) || path.endsWith(QStringLiteral(".crm"))))
        video_player->show_black_screen();
    else if (video_file)
        video_player->show_video_screen();
    else if (audio_file)
        video_player->show_audio_screen();
    else
        video_player->show_black_screen();
}

// ---- One file alone ----------------------------------------------------------

void PlayerSyncManager::start_single_file(const QString& filepath)
{
    guarded("single file", [&] {
        // Play, pause and the frame steps do nothing without a sync result, so one is asked for
        // first.
        if (!sdk().sync_info()) sdk().sync_simple();
        const MediaFileInfoPtr info = sdk().media_infos().value(filepath);
        if (!info) return;
        auto file = create_media_file(filepath, info, 0.0, info->fileDuration, info->videoTrackNum);
        auto group = std::make_shared<Group>(0.0, file->duration, QList<MediaFilePtr>{file});
        file->group = group;

        // Both calls come before the new file is set, since reset() clears the single file, its
        // group and the origin.
        reset();
        reset_players();
        _single_file = file;
        _single_group = group;
        _single_group_offset_time = file->start_time;
        video_player->set_total_slider_value(0);
        video_player->set_total_slider_range(file->duration);
        // With this set, play() after a pause resumes the file; otherwise it would call start(),
        // which goes back to all groups.
        _started = true;
        _paused = false;
        video_player->play_btn->setChecked(true);
        start_timer();
    });
}

void PlayerSyncManager::play_file(const MediaFilePtr& media_file, double current_time, bool, bool pause_)
{
    if (!media_file) return;
    const double start = media_file->source_position(current_time);
    // Here the video player gives the sound itself, unlike in play_group(), so it is muted only
    // when no audio track is known.
    const bool mute = !media_file->media_info || media_file->media_info->audioTracks.empty();
    Player* player = nullptr;
    if (is_video_file(media_file->filepath)) {
        if (!same_file(video_player->media_file, media_file))
            if (!load_video_file(media_file, mute, start, make_track_options_from_file(*media_file), volume)) return;
        player = video_player.data();
    } else {
        // Audio goes to the player of the first track this path was synced to, or track 0 if the
        // path is unknown. With no such player, nothing is played.
        player = audio_player_at(audio_file_track_indices.value(media_file->filepath, 0), *media_file);
        if (!player) return;
        if (!same_file(player->media_file, media_file))
            player->play_audio_file_async(media_file, start, make_track_options_from_file(*media_file), volume);
    }
    // Reached on each tick, also when the file was loaded earlier; only a jump asks for the player
    // to be left paused.
    if (!pause_) player->play_async();
}

TrackOptions PlayerSyncManager::make_track_options_from_file(const MediaFile& media_file)
{
    const bool mute_timecode = ConfigurationManager::instance().sync_settings.mute_audio_timecode_enabled();
    TrackOptions options;
    // The options cover this one file, keyed by its path; without media information its list of
    // tracks is empty.
    options.audio_tracks[media_file.filepath] =
        media_file.media_info ? default_audio_track_options(*media_file.media_info, false, mute_timecode)
                              : QList<AudioTrackOptions>{};
    return options;
}

// ---- Volume ------------------------------------------------------------------

void PlayerSyncManager::set_volume(double value)
{
    // Kept as well as sent, because files loaded later are given this value when they load.
    volume = value;
    for (Player* player : players()) player->update_volume(value);
}

VolumeController* PlayerSyncManager::show_volume_controller()
{
    if (!video_player || !video_player->volume_btn) return nullptr;
    auto* popup = new VolumeController(video_player->volume_btn);
    // Set before the signal is connected, so that the starting value does not come back as a
    // change.
    popup->set_volume(volume);
    connect(popup, &VolumeController::volume_changed, this,
            [this](double value) { guarded("volume change", [&] { set_volume(value); }); });
    popup->show();
    return popup;
}

}  // namespace clavory
