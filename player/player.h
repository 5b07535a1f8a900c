#pragma once
// One playback panel: a Lumaview widget around its own libmpv player, shown in
// a stack of screens (video, audio picture, black), with the timecode label and
// the transport bar on the video panel. The panel never decides what to play:
// the playback manager loads, plays, pauses, seeks and stops it, and it reports
// back through eof_reached and playback_failed.
//
// Everything runs on the GUI thread and nothing waits for libmpv: commands and
// property writes are queued, property reads are polled every 10 ms, and a load
// counter drops answers that belong to an earlier load or a stop. After each
// video load the panel reads back how libmpv turns the picture and corrects it,
// through "video-rotate" or, when the output still disagrees, with a rotation
// filter and one reload.

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QStackedWidget>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include "common/track_options.h"
#include "player/audio_filters.h"
#include "player/media_file.h"
#include "player/mpv_commands.h"
#include "player/mpv_port.h"

namespace clavory {

class IconButton;
class Slider;
class ToggleButton;

inline constexpr int MPV_PROPERTY_RETRY_INTERVAL_MS = 50;
inline constexpr int MPV_PROPERTY_MAX_RETRIES = 20;
inline constexpr int MPV_PROPERTY_REPLY_POLL_INTERVAL_MS = 10;
inline constexpr int MPV_ERROR_PROPERTY_UNAVAILABLE = -10;

// Property names with their defaults, in the order they are read.
using PropertyDefaults = QList<std::pair<QString, QVariant>>;
using PropertyCallback = std::function<void(const QVariantMap& values)>;

class Player : public QWidget {
    Q_OBJECT

public:
    // Makes the panel's libmpv port; tests hand in one that stands in for libmpv.
    using PortFactory = std::function<MpvPort*(QWidget* panel, bool enable_video)>;

    // Throws what the Lumaview widget throws when libmpv cannot start.
    explicit Player(QWidget* parent = nullptr, bool enable_video = true, int index = 0);
    Player(const PortFactory& port_factory, QWidget* parent = nullptr, bool enable_video = true, int index = 0);
    ~Player() override;

    int index = 0;
    bool enable_video = true;

    // The file last asked for by a load; kept through stops.
    MediaFilePtr media_file;

    // Widgets. The transport bar and the audio picture exist on the video panel only.
    QWidget* player = nullptr;
    QStackedWidget* stacked_widget = nullptr;
    QLabel* tc_label = nullptr;
    IconButton* backward_btn = nullptr;
    ToggleButton* play_btn = nullptr;
    IconButton* forward_btn = nullptr;
    QLabel* total_current_time_label = nullptr;
    Slider* total_slider = nullptr;
    QLabel* total_duration_label = nullptr;
    IconButton* volume_btn = nullptr;
    QLabel* audio_default_image_label = nullptr;

    // Screens and controls.
    void setup();
    void set_opacity(QWidget* target, double value);
    void remove_opacity(QWidget* target);
    void set_controller_opacity();
    void remove_controller_opacity();
    void on_files_changed();
    void show_video_screen();
    void show_audio_screen();
    void show_black_screen();
    QWidget* audio_default_image();
    QHBoxLayout* total_slider_box();
    void setup_style_sheet();

    // Loading. A video load that fails clears its state and passes the error on.
    void play_video_file_async(const MediaFilePtr& media_file, bool mute = false,
                               std::optional<double> start = std::nullopt,
                               std::optional<TrackOptions> track_options = std::nullopt, double volume = 1.0);
    void clear_failed_load(const QString& filepath);
    void on_playback_error(qint64 playlist_entry_id, int error);
    void finish_playback_error_check(qint64 playlist_entry_id, int error, const QVariant& playlist);
    void play_audio_file_async(const MediaFilePtr& audio_file, std::optional<double> start = std::nullopt,
                               std::optional<TrackOptions> track_options = std::nullopt, double volume = 1.0);
    // libmpv is sent max(0, start), and no start at all when it is not finite.
    void loadfile_async(const QString& filepath, std::optional<double> start = std::nullopt);
    void finish_loadfile_capability_check(const QString& filepath, std::optional<double> start,
                                          const FileOptions& file_options, const QVariantMap& properties);
    void send_loadfile_async(const QString& filepath, std::optional<double> start, const FileOptions& file_options);

    // Rotation correction.
    void reset_video_rotation(const MediaFilePtr& media_file);
    void on_file_loaded();
    void on_video_reconfigured();
    void finish_video_orientation_check(int check_serial, const QVariantMap& properties);
    bool video_params_match_current_file(const QVariantMap& params, bool allow_display_dimensions = false) const;
    void schedule_video_orientation_retry();
    void set_hwdec(const QString& value);
    void activate_video_rotation_fallback();
    void restore_fallback_playback_state();
    bool is_rotation_file_loaded() const;

    // Asynchronous property reads: the callback gets every value (or its
    // default) once all have answered, unless a load or stop came between.
    void request_mpv_properties(const PropertyDefaults& properties, const PropertyCallback& callback);
    void poll_mpv_property_replies();
    void on_mpv_property_reply(quint64 request_id, const QVariant& value, int error);

    // Audio graph.
    void prepare_audio_filter(const std::optional<TrackOptions>& track_options);
    void apply_audio_filter();
    bool is_audio_filter_file_loaded() const;
    void apply_mute();
    AudioFilter make_audio_filter(const std::optional<TrackOptions>& track_options) const;

    // Transport.
    void on_total_slider_moved(int value);
    void toggle_play_pause();
    double current_time() const { return _position; }
    std::optional<QString> filepath() const { return _loaded_filepath; }
    void play();
    void play_async();
    void seek(double pos);
    // seek under the guard: a failure is written to the error stream, not passed on.
    void seek_async(double pos);
    void pause();
    void pause_async();
    void stop();
    void stop_async();
    bool is_paused() const { return _paused; }
    // Playback speed, 1.0 normally; the playback manager nudges it to keep the
    // player in step with the timeline. Sent only when it changes.
    void set_speed(double speed);
    double speed() const { return _speed; }
    // Whether libmpv has restarted playback since the latest load or seek:
    // until then what it reports of its position is not yet the new one.
    bool has_restarted() const { return _restarted; }
    void set_total_slider_value(double value);
    void set_total_slider_range(double duration);
    void set_timecode(const std::optional<QString>& label);
    void update_track_options(const TrackOptions& track_options);
    void set_volume(double volume);
    void update_volume(double volume);
    void set_mute_volume_icon(bool mute);
    void on_eof_reached(bool reached);
    void on_playback_restart();
    void on_pos_changed(double pos);

    // Read-only views of the state, for the playback manager and tests.
    const QString& lavfi_complex() const { return _lavfi_complex; }
    bool track_mute() const { return _track_mute; }
    int volume_percent() const { return _volume; }
    const QString& rotation_stage() const { return _rotation_stage; }
    const QString& configured_hwdec() const { return _configured_hwdec; }
    std::optional<bool> loadfile_takes_playlist_index() const { return _loadfile_supports_playlist_index; }
    MpvPort* mpv_port() const { return _mpv; }

signals:
    void eof_reached(clavory::Player* player);
    void playback_failed(clavory::Player* player);

private:
    struct PropertyRequestGroup {
        PropertyCallback callback;
        int generation = 0;
        QSet<quint64> pending;
        QVariantMap values;
    };
    struct PropertyRequest {
        std::shared_ptr<PropertyRequestGroup> group;
        QString name;
    };

    void construct(const PortFactory& port_factory);

    MpvPort* _mpv = nullptr;
    std::optional<TrackOptions> _track_options;
    QString _lavfi_complex;
    std::optional<QList<int>> _playable_audio_track_ids;
    std::optional<QString> _audio_filter_filepath;
    std::optional<QString> _pending_filepath;
    std::optional<QString> _loaded_filepath;
    double _position = 0.0;
    bool _paused = true;
    double _speed = 1.0;
    bool _restarted = false;
    bool _mute = false;
    bool _track_mute = false;
    int _volume = 100;
    std::optional<QString> _rotation_filepath;
    QString _rotation_stage = QStringLiteral("idle");
    bool _rotation_fallback_used = false;
    int _display_rotation = 0;
    int _encoded_width = 0;
    int _encoded_height = 0;
    int _display_width = 0;
    int _display_height = 0;
    int _rotation_correction = 0;
    int _rotation_mismatch_count = 0;
    std::optional<QVariantMap> _fallback_playback_state;
    bool _rotation_filter_active = false;
    int _load_generation = 0;
    quint64 _property_request_id = 0;
    std::map<quint64, PropertyRequest> _property_requests;
    int _rotation_check_serial = 0;
    int _rotation_check_attempts = 0;
    bool _rotation_check_in_flight = false;
    QString _configured_hwdec;
    QString _preferred_hwdec;
    std::optional<bool> _loadfile_supports_playlist_index;

    QTimer* _rotation_retry_timer = nullptr;
    QTimer* _property_reply_timer = nullptr;
};

}  // namespace clavory
