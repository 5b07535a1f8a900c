/*
 * Drives an MpvPort from a Qt panel: it loads media, prepares the audio graph, forwards transport
 * commands and checks that video appears the right way up. A load first sends its settings, then
 * the loadfile command; the fileLoaded signal later turns the pending path into the loaded one,
 * which orientation checks and graph reloads depend on. Property reads are asynchronous: requests
 * are grouped, polled by a timer, and their results dropped once the load generation has moved on.
 * Pause, speed and volume members hold what was last requested, not what libmpv confirmed.
 */
#include "player/player.h"

#include <cmath>
#include <exception>
#include <limits>

#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QPixmap>
#include <QStringList>
#include <QVBoxLayout>

#include <cstdio>

#include "common/app_log.h"
#include "common/utils/platform.h"
#include "common/utils/style_sheet.h"
#include "common/utils/text_format.h"
#include "common/vantor_wrapper.h"
#include "components/icon_button.h"
#include "components/slider.h"
#include "components/toggle_button.h"
#include "player/video_hwdec.h"
#include "player/video_rotation.h"

namespace clavory {

namespace {

// Stages of the orientation check. A file goes from waiting to corrected, by way of
// correction_pending if video-rotate has to change, and ends in stable once the output matches.
// Two mismatches lead to fallback_loading, then fallback_validating after the reload, and from
// there to stable whatever the outcome.
const QString STAGE_IDLE = QStringLiteral("idle");
const QString STAGE_WAITING = QStringLiteral("waiting");
const QString STAGE_CORRECTION_PENDING = QStringLiteral("correction_pending");
const QString STAGE_CORRECTED = QStringLiteral("corrected");
const QString STAGE_STABLE = QStringLiteral("stable");
const QString STAGE_FALLBACK_LOADING = QStringLiteral("fallback_loading");
const QString STAGE_FALLBACK_VALIDATING = QStringLiteral("fallback_validating");

constexpr double DIMMED_OPACITY = 0.3;

template <typename... Args>
void log_debug(fmt::format_string<Args...> format, Args&&... args)
{
    app_log::logger()->debug(fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void log_trace(fmt::format_string<Args...> format, Args&&... args)
{
    app_log::logger()->trace(fmt::format(format, std::forward<Args>(args)...));
}

// A slot's work: whatever it throws is logged here, never left to Qt's event loop.
template <typename Work>
void run_guarded(const char* slot, Work&& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        app_log::error("player {} failed: {}", slot, error.what());
    } catch (...) {
        app_log::error("player {} failed: unknown error", slot);
    }
}

QString id_list_text(const QList<int>& ids)
{
    QStringList parts;
    for (const int id : ids) parts << QString::number(id);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// A reply value as the logs show it; "None" when absent.
QString value_text(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return QStringLiteral("None");
    if (value.typeId() == QMetaType::Double) return mpv_number_text(value.toDouble());
    return value.toString();
}

std::optional<int> integer_of(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return std::nullopt;
    bool ok = false;
    if (value.typeId() == QMetaType::Double) {
        const double real = value.toDouble();
        // The range is tested before the cast, because converting an out-of-range double to int is
        // undefined. A fraction is cut off, so 1080.9 becomes 1080.
        if (!std::isfinite(real) || std::fabs(real) > std::numeric_limits<int>::max()) return std::nullopt;
        return int(real);
    }
    const qlonglong whole = value.toLongLong(&ok);
    if (!ok || whole > std::numeric_limits<int>::max() || whole < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(whole);
}

std::optional<double> positive_real_of(const QVariant& value)
{
    // Text is refused although QVariant could parse it as a number. Zero and negative values are
    // refused below, so a caller sees an unusable size the same way as a missing one.
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::QString) return std::nullopt;
    bool ok = false;
    const double real = value.toDouble(&ok);
    if (!ok || !std::isfinite(real) || real <= 0) return std::nullopt;
    return real;
}

// The path as the platform compares files: absolute, links resolved, and on
// Windows without regard to letter case or the kind of separator.
QString comparable_path(const QString& path)
{
    const QFileInfo info(path);
    QString resolved = info.canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist; the cleaned absolute path keeps
    // such paths comparable instead of making them all equal.
    if (resolved.isEmpty()) resolved = QDir::cleanPath(info.absoluteFilePath());
#ifdef Q_OS_WIN
    resolved = resolved.toLower().replace(QLatin1Char('/'), QLatin1Char('\\'));
#endif
    return resolved;
}

bool same_file(const std::optional<QString>& a, const std::optional<QString>& b)
{
    // An unset path matches nothing, not even another unset one. The loaded-file checks rely on
    // this between a loadfile command and its fileLoaded signal, while _loaded_filepath is empty.
    if (!a || a->isEmpty() || !b || b->isEmpty()) return false;
    return comparable_path(*a) == comparable_path(*b);
}

const VideoTrack* first_video_track(const MediaFilePtr& media_file)
{
    if (!media_file || !media_file->media_info || media_file->media_info->videoTracks.empty()) return nullptr;
    // The pointer leads into the media file's own track list, so it must not be kept beyond the
    // life of that media info.
    return &media_file->media_info->videoTracks.front();
}

}  // namespace

Player::Player(QWidget* parent, bool enable_video, int index) : Player(create_lumaview_port, parent, enable_video, index) {}

Player::Player(const PortFactory& port_factory, QWidget* parent, bool enable_video_, int index_)
    : QWidget(parent), index(index_), enable_video(enable_video_), _configured_hwdec(DEFAULT_HWDEC),
      _preferred_hwdec(DEFAULT_HWDEC)
{
    construct(port_factory);
}

Player::~Player()
{
    // The widget outlives this object's members during QWidget's teardown:
    // nothing it reports may reach them any more.
    if (_mpv) _mpv->disconnect(this);
}

void Player::construct(const PortFactory& port_factory)
{
    // The port comes first because setup() puts its widget into the page stack. The signals are
    // connected last, when the widgets and timers their handlers use exist.
    _mpv = port_factory(this, enable_video);
    setup();

    // loadfile_async() and stop_async() stop this timer without a null check, so it must exist
    // before the first load. It fires once per start; each further retry has to be scheduled
    // again.
    _rotation_retry_timer = new QTimer(this);
    _rotation_retry_timer->setSingleShot(true);
    connect(_rotation_retry_timer, &QTimer::timeout, this,
            [this] { run_guarded("on_video_reconfigured", [&] { on_video_reconfigured(); }); });
    _property_reply_timer = new QTimer(this);
    _property_reply_timer->setInterval(MPV_PROPERTY_REPLY_POLL_INTERVAL_MS);
    connect(_property_reply_timer, &QTimer::timeout, this,
            [this] { run_guarded("poll_mpv_property_replies", [&] { poll_mpv_property_replies(); }); });

    connect(_mpv, &MpvPort::eofChanged, this,
            [this](bool reached) { run_guarded("on_eof_reached", [&] { on_eof_reached(reached); }); });
    connect(_mpv, &MpvPort::playbackError, this, [this](qint64 entry, int error) {
        run_guarded("on_playback_error", [&] { on_playback_error(entry, error); });
    });
    connect(_mpv, &MpvPort::fileLoaded, this, [this] { run_guarded("on_file_loaded", [&] { on_file_loaded(); }); });
    connect(_mpv, &MpvPort::positionChanged, this,
            [this](double pos) { run_guarded("on_pos_changed", [&] { on_pos_changed(pos); }); });
    connect(_mpv, &MpvPort::playbackRestart, this,
            [this] { run_guarded("on_playback_restart", [&] { on_playback_restart(); }); });
    if (enable_video)
        connect(_mpv, &MpvPort::videoReconfigured, this,
                [this] { run_guarded("on_video_reconfigured", [&] { on_video_reconfigured(); }); });

    // The queued connection runs the handler from the event loop, after the code that emitted the
    // signal has gone on, so the file list is read as it stands then.
    connect(&sdk(), &VantorWrapper::files_changed, this,
            [this] { run_guarded("on_files_changed", [&] { on_files_changed(); }); }, Qt::QueuedConnection);
}

// ---- screens and controls --------------------------------------------------

void Player::setup()
{
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    player = _mpv->widget();

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(20, 24, 20, 25);
    setLayout(layout);

    stacked_widget = new QStackedWidget(this);
    stacked_widget->addWidget(player);
    // The order of the pages is fixed by the indices in the show functions: 0 is the player, 1 the
    // audio picture, 2 the black page. Without video just page 0 exists, and those functions
    // return early.
    if (enable_video) {
        stacked_widget->addWidget(audio_default_image());
        stacked_widget->addWidget(new QWidget);
    }
    stacked_widget->setStyleSheet(QStringLiteral("background: black"));
    stacked_widget->setCurrentIndex(0);
    layout->addWidget(stacked_widget);

    tc_label = new QLabel(QStringLiteral("00:00:00:000"), this);
    tc_label->setObjectName(QStringLiteral("timecode"));
    tc_label->setFixedWidth(180);
    tc_label->setAlignment(Qt::AlignCenter);
    if (enable_video) {
        layout->addWidget(tc_label, 0, Qt::AlignHCenter);
        layout->addLayout(total_slider_box());
    } else {
        // Audio-only panels keep the label for their owner but never show it.
        tc_label->hide();
    }

    setup_style_sheet();
    // The panel starts dimmed and disabled; on_files_changed() lifts both once there are media
    // files and puts both back when the list becomes empty.
    set_controller_opacity();
    setEnabled(false);
}

void Player::set_opacity(QWidget* target, double value)
{
    auto* effect = new QGraphicsOpacityEffect(target);
    effect->setOpacity(value);
    // The widget takes ownership of the effect and deletes the one it had, so dimming twice leaves
    // a single effect.
    target->setGraphicsEffect(effect);
}

// Setting a null effect deletes the installed one, so no pointer to it may be kept elsewhere.
void Player::remove_opacity(QWidget* target) { target->setGraphicsEffect(nullptr); }

void Player::set_controller_opacity()
{
    // Apart from the timecode label, the listed widgets are created in total_slider_box(), which
    // setup() calls just for video panels; an audio-only panel has nothing here to dim.
    if (!enable_video) return;
    for (QWidget* widget : QList<QWidget*>{tc_label, backward_btn, play_btn, forward_btn, total_current_time_label,
                                           total_slider, total_duration_label, volume_btn})
        set_opacity(widget, DIMMED_OPACITY);
}

void Player::remove_controller_opacity()
{
    if (!enable_video) return;
    for (QWidget* widget : QList<QWidget*>{tc_label, backward_btn, play_btn, forward_btn, total_current_time_label,
                                           total_slider, total_duration_label, volume_btn})
        remove_opacity(widget);
}

void Player::on_files_changed()
{
    const bool has_files = !sdk().media_infos().empty();
    setEnabled(has_files);
    if (has_files)
        remove_controller_opacity();
    else
        set_controller_opacity();
}

void Player::show_video_screen()
{
    if (!enable_video) return;
    stacked_widget->setCurrentIndex(0);
}

void Player::show_audio_screen()
{
    if (!enable_video) return;
    // audio_default_image() hid the label explicitly, and a label hidden that way stays hidden
    // when its page is shown, so it needs its own show().
    audio_default_image_label->show();
    stacked_widget->setCurrentIndex(1);
}

void Player::show_black_screen()
{
    if (!enable_video) return;
    stacked_widget->setCurrentIndex(2);
}

QWidget* Player::audio_default_image()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    audio_default_image_label = new QLabel;
    const QPixmap picture(QStringLiteral(":/images/audio_wave_pic.png"));
    // If the picture resource cannot be loaded, the label stays empty and the page still shows its
    // grey background.
    if (!picture.isNull())
        audio_default_image_label->setPixmap(picture.scaledToWidth(580, Qt::SmoothTransformation));
    audio_default_image_label->hide();
    layout->addWidget(audio_default_image_label, 0, Qt::AlignCenter);
    page->setStyleSheet(QStringLiteral("background: #292929; border-radius: 2px;"));
    return page;
}

QHBoxLayout* Player::total_slider_box()
{
    // The controls are created without a parent. They become children of the panel when setup()
    // adds the returned layout to the panel's own layout.
    total_slider = new Slider;
    total_slider->setOrientation(Qt::Horizontal);
    connect(total_slider, &Slider::sliderMoved, this, &Player::on_total_slider_moved);

    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const QSize icon_size(16, 16);
    play_btn = new ToggleButton(QString());
    forward_btn = new IconButton(QString(), QIcon(QStringLiteral(":/images/homepage_play_backward_n.png")), icon_size,
                                 Qt::ToolButtonIconOnly);
    backward_btn = new IconButton(QString(), QIcon(QStringLiteral(":/images/homepage_play_speed_n.png")), icon_size,
                                  Qt::ToolButtonIconOnly);
    total_current_time_label = new QLabel(QStringLiteral("00:00"));
    total_current_time_label->setObjectName(QStringLiteral("time"));
    total_duration_label = new QLabel(QStringLiteral("00:00"));
    total_duration_label->setObjectName(QStringLiteral("time"));
    volume_btn = new IconButton(QString(), QIcon(QStringLiteral(":/images/play_voice_n.png")), icon_size,
                                Qt::ToolButtonIconOnly);

    layout->addWidget(backward_btn);
    layout->addWidget(play_btn);
    layout->addWidget(forward_btn);
    layout->addSpacing(15);
    layout->addWidget(total_current_time_label);
    layout->addSpacing(5);
    layout->addWidget(total_slider);
    layout->addSpacing(5);
    layout->addWidget(total_duration_label);
    layout->addSpacing(13);
    layout->addWidget(volume_btn);
    return layout;
}

void Player::setup_style_sheet() { setStyleSheet(read_style_sheet(QStringLiteral("player.qss"))); }

// ---- loading ---------------------------------------------------------------

void Player::play_video_file_async(const MediaFilePtr& media_file_, bool mute, std::optional<double> start,
                                   std::optional<TrackOptions> track_options, double volume)
{
    // The path is copied before anything can throw, so the handler below can log it even though
    // clear_failed_load() resets media_file.
    const QString path = media_file_ ? media_file_->filepath : QString();
    try {
        if (!media_file_) throw std::invalid_argument("no media file to play");
        // This must come before loadfile_async(): it sets the rotation that the file options
        // depend on and sends the decoder choice for the new file. It also drops the previous
        // file's rotation filter.
        reset_video_rotation(media_file_);
        // The file is loaded paused, and nothing in this method resumes it; playback begins with a
        // later play().
        pause_async();
        set_volume(volume);
        _mute = mute;
        _mpv->set_property_async(QStringLiteral("mute"), mute ? QStringLiteral("yes") : QStringLiteral("no"));
        // prepare_audio_filter() throws without a media file, and it fills the graph that
        // loadfile_async() puts into the file options, so these three steps must keep this order.
        media_file = media_file_;
        prepare_audio_filter(track_options);
        loadfile_async(media_file->filepath, start);
    } catch (...) {
        // A failure at any step leaves the panel without a media file, rather than with a
        // half-prepared one, and the caller still receives the original exception.
        clear_failed_load(path);
        throw;
    }
}

void Player::play_audio_file_async(const MediaFilePtr& audio_file, std::optional<double> start,
                                   std::optional<TrackOptions> track_options, double volume)
{
    // The null check comes before any member changes, so a refused call leaves the current
    // playback as it was.
    if (!audio_file) throw std::invalid_argument("no audio file to play");
    media_file = audio_file;
    // With the caller's mute off, audibility depends on the track options alone:
    // prepare_audio_filter() sends the combined mute state before the file is loaded.
    _mute = false;
    const QString path = audio_file->filepath;
    pause_async();
    set_volume(volume);
    prepare_audio_filter(track_options);
    loadfile_async(path, start);
}

void Player::loadfile_async(const QString& path, std::optional<double> start)
{
    // Property requests made for the previous load carry the old number, so
    // on_mpv_property_reply() drops their callbacks. The number must rise before the capability
    // request below, which belongs to this load.
    ++_load_generation;
    _pending_filepath = path;
    // Until fileLoaded arrives no file counts as loaded, which holds back orientation checks and
    // graph reloads.
    _loaded_filepath.reset();
    _restarted = false;
    // A file starts at normal speed, whatever the last one was brought to.
    set_speed(1.0);
    // A check begun for the previous load returns early on its old serial, and the new load gets a
    // full set of attempts. The rotation stage is deliberately left alone: the fallback reload
    // passes through here and on_file_loaded() has to find it in fallback_loading.
    ++_rotation_check_serial;
    _rotation_check_attempts = 0;
    _rotation_check_in_flight = false;
    _rotation_retry_timer->stop();

    // A negative start would count from the end of the file; one that is not
    // finite is no start at all.
    std::optional<double> sent_start;
    // A start of -2.5 is sent as 0.0, and NaN is sent as no start, with _position at 0.0 in both
    // cases.
    if (start && std::isfinite(*start)) sent_start = std::max(0.0, *start);
    _position = sent_start.value_or(0.0);

    FileOptions file_options{{QStringLiteral("lavfi-complex"), _lavfi_complex}};
    if (enable_video && (_display_rotation == 90 || _display_rotation == 270))
        file_options.append({QStringLiteral("cscale"), QStringLiteral("bilinear")});

    // The form of the loadfile command is found out once and kept for later loads. The callback
    // holds copies of this load's arguments; if another load or a stop comes first, the callback
    // is dropped, the command is not sent, and the next load asks again.
    if (!_loadfile_supports_playlist_index) {
        request_mpv_properties({{QStringLiteral("command-list"), QVariantList()},
                                {QStringLiteral("mpv-version"), QStringLiteral("unknown")}},
                               [this, path, sent_start, file_options](const QVariantMap& values) {
                                   finish_loadfile_capability_check(path, sent_start, file_options, values);
                               });
        return;
    }
    send_loadfile_async(path, sent_start, file_options);
}

void Player::finish_loadfile_capability_check(const QString& path, std::optional<double> start,
                                              const FileOptions& file_options, const QVariantMap& properties)
{
    std::optional<bool> supports = loadfile_supports_playlist_index(properties.value(QStringLiteral("command-list")));
    const QString mpv_version = properties.value(QStringLiteral("mpv-version")).toString();
    // Without a readable signature the form without a playlist index is used, and that decision is
    // stored too, so later loads do not ask again.
    if (!supports) {
        supports = false;
        app_log::error("mpv loadfile signature unavailable: mpv={}, fallback=legacy", mpv_version);
    } else {
        app_log::info("mpv loadfile signature: mpv={}, signature={}", mpv_version,
                      *supports ? "url/flags/index/options" : "url/flags/options");
    }
    _loadfile_supports_playlist_index = supports;
    send_loadfile_async(path, start, file_options);
}

void Player::send_loadfile_async(const QString& path, std::optional<double> start, const FileOptions& file_options)
{
    _mpv->command_async(loadfile_command(path, start, file_options, _loadfile_supports_playlist_index.value_or(false)));
}

void Player::clear_failed_load(const QString& path)
{
    media_file.reset();
    _rotation_filepath.reset();
    _rotation_stage = STAGE_IDLE;
    _fallback_playback_state.reset();
    _audio_filter_filepath.reset();
    _playable_audio_track_ids.reset();
    _track_options.reset();
    _lavfi_complex.clear();
    _track_mute = false;
    // The open requests stay in the map so that polling can still collect their replies, but
    // without a callback no result reaches the panel.
    for (auto& [id, request] : _property_requests) request.group->callback = nullptr;
    // An exception from stopping is logged here, because play_video_file_async() calls this from
    // its catch block and must then rethrow the error that made the load fail.
    try {
        stop_async();
    } catch (const std::exception& error) {
        app_log::error("stop failed media load: path={}: {}", path, error.what());
    }
}

void Player::on_playback_error(qint64 playlist_entry_id, int error)
{
    if (!media_file) return;
    // The error may belong to an entry that has since been replaced. The current playlist is
    // fetched to check the entry id against it, and the answer is dropped if a new load or a stop
    // happens meanwhile.
    request_mpv_properties({{QStringLiteral("playlist"), QVariant()}},
                           [this, playlist_entry_id, error](const QVariantMap& values) {
                               finish_playback_error_check(playlist_entry_id, error,
                                                           values.value(QStringLiteral("playlist")));
                           });
}

void Player::finish_playback_error_check(qint64 playlist_entry_id, int error, const QVariant& playlist)
{
    if (!media_file || !playlist_is_single_entry(playlist, playlist_entry_id)) return;
    // The path is copied because clear_failed_load() resets media_file, and it is needed after
    // this for the log and the call.
    const QString path = media_file->filepath;
    app_log::error("native media playback failed: path={}, entry={}, error={}", path, playlist_entry_id, error);
    // The state is cleared before the signal goes out, so a receiver that starts another file from
    // its slot does not have the new load wiped afterwards.
    clear_failed_load(path);
    emit playback_failed(this);
}

// ---- property requests -----------------------------------------------------

void Player::request_mpv_properties(const PropertyDefaults& properties, const PropertyCallback& callback)
{
    // The requests of one call share this group, and its callback runs once, after the last of
    // them is answered.
    auto group = std::make_shared<PropertyRequestGroup>();
    group->callback = callback;
    group->generation = _load_generation;
    // The defaults go in first, so a property whose read fails reaches the callback with its
    // default rather than missing.
    for (const auto& [name, value] : properties) group->values.insert(name, value);

    // Sending waits until the whole group is registered. With two names sent as they are
    // registered, an immediate failure of the first would empty the pending set and run the
    // callback before the second was asked for.
    QList<std::pair<quint64, QString>> sent;
    for (const auto& [name, value] : properties) {
        const quint64 id = ++_property_request_id;
        group->pending.insert(id);
        _property_requests[id] = PropertyRequest{group, name};
        sent.append({id, name});
    }
    for (const auto& [id, name] : sent) {
        const int status = _mpv->get_property_async(name, id);
        // A negative status means no reply will follow, so the failure is handed on at once;
        // otherwise the group would wait forever.
        if (status < 0) on_mpv_property_reply(id, QVariant(), status);
    }
    // If every request failed at once, the callback has already run and there may be nothing left
    // to poll.
    if (!_property_requests.empty()) _property_reply_timer->start();
}

void Player::poll_mpv_property_replies()
{
    // The ids are copied first, because handling a reply erases from the map and a callback may
    // add new requests to it. Those are picked up at a later tick.
    QList<quint64> ids;
    for (const auto& [id, request] : _property_requests) ids << id;
    for (const quint64 id : ids) {
        const QVariantMap reply = _mpv->take_property_reply(id);
        if (reply.isEmpty()) continue;
        // A reply without an error field counts as failed, which keeps the default value.
        on_mpv_property_reply(id, reply.value(QStringLiteral("value")),
                              reply.contains(QStringLiteral("error")) ? reply.value(QStringLiteral("error")).toInt() : -1);
    }
    // This is tested after the callbacks have run, so requests they have just made keep the timer
    // going.
    if (_property_requests.empty()) _property_reply_timer->stop();
}

void Player::on_mpv_property_reply(quint64 request_id, const QVariant& value, int error)
{
    const auto found = _property_requests.find(request_id);
    if (found == _property_requests.end()) return;
    // The copy keeps the group alive: the erased map entry may have been its last owner, and the
    // group is used until the end of this method.
    const PropertyRequest request = found->second;
    _property_requests.erase(found);

    PropertyRequestGroup& group = *request.group;
    if (error >= 0) {
        group.values[request.name] = value;
    } else if (!(error == MPV_ERROR_PROPERTY_UNAVAILABLE && request.name == QLatin1String("video-out-params"))) {
        log_debug("read mpv property {} failed asynchronously: {}", request.name, error);
    }
    group.pending.remove(request_id);
    if (!group.pending.isEmpty()) return;
    // Results from before the latest load or stop are discarded here, so callbacks need not check
    // for that themselves.
    if (group.generation != _load_generation || !group.callback) return;
    const PropertyCallback callback = group.callback;
    callback(group.values);
}

// ---- audio graph -----------------------------------------------------------

void Player::prepare_audio_filter(const std::optional<TrackOptions>& track_options)
{
    if (!media_file) throw std::logic_error("audio graph prepared without a media file");
    _track_options = track_options;
    _audio_filter_filepath = media_file->filepath;
    const VectorAudio tracks = media_file->media_info ? media_file->media_info->audioTracks : VectorAudio();
    const AudioTrackClassification classified = classify_audio_tracks(tracks);
    // The playable ids are kept so that later option changes can rebuild the graph without
    // classifying the tracks again. While they are unset, apply_audio_filter() does nothing.
    _playable_audio_track_ids = classified.playable_ids;

    QList<int> skipped;
    for (const UnavailableAudioTrack& track : classified.unavailable_tracks) {
        app_log::warn("audio playback track skipped: path={}, aid={}, codec={}, channels={}, "
                      "reason=SDK_AUDIO_DECODER_UNAVAILABLE",
                      *_audio_filter_filepath, track.id,
                      track.codec.isEmpty() ? QStringLiteral("<empty>") : track.codec, track.channels);
        skipped << track.id;
    }
    app_log::info("audio playback tracks: path={}, playable_aids={}, skipped_aids={}", *_audio_filter_filepath,
                  id_list_text(classified.playable_ids), id_list_text(skipped));

    const AudioFilter filter = make_audio_filter(track_options);
    _lavfi_complex = filter.graph;
    _track_mute = filter.output_muted;
    // The mute state is sent apart from the graph, which itself travels with the loadfile command
    // as a file option.
    apply_mute();
    app_log::info("audio playback filter prepared: path={}, graph={}", *_audio_filter_filepath,
                  _lavfi_complex.isEmpty() ? QStringLiteral("<disabled>") : _lavfi_complex);
}

AudioFilter Player::make_audio_filter(const std::optional<TrackOptions>& track_options) const
{
    if (!media_file) return {};
    std::optional<QList<int>> track_ids = _playable_audio_track_ids;
    // A media file bound to one audio track narrows the playable list to it. With playable ids 1
    // and 3, a bound id of 3 gives just 3, while 2 gives an empty list, not the full one.
    if (media_file->audio_track_id) {
        QList<int> selected;
        for (const int id : _playable_audio_track_ids.value_or(QList<int>()))
            if (id == *media_file->audio_track_id) selected << id;
        track_ids = selected;
    }
    AudioGraphInput input;
    input.filepath = media_file->filepath;
    // The input borrows the caller's options by pointer, so it must not outlive this call.
    input.track_options = track_options ? &*track_options : nullptr;
    input.playable_audio_track_ids = track_ids;
    if (media_file->media_info) input.channel_counts = audio_channel_counts(media_file->media_info->audioTracks);
    // The namespace is spelled out because this method hides the free function of the same name.
    return clavory::make_audio_filter(input);
}

void Player::update_track_options(const TrackOptions& track_options)
{
    if (!media_file) return;
    _track_options = track_options;
    apply_audio_filter();
}

void Player::apply_audio_filter()
{
    if (!_playable_audio_track_ids) return;
    const AudioFilter filter = make_audio_filter(_track_options);
    _track_mute = filter.output_muted;
    // Mute is sent before the graphs are compared: a change that only mutes or unmutes may leave
    // the graph equal, and then it takes effect without a reload.
    apply_mute();
    if (filter.graph == _lavfi_complex) return;
    _lavfi_complex = filter.graph;
    const QString path = _audio_filter_filepath.value_or(QString());
    app_log::info("audio playback filter changed: path={}, graph={}", path,
                  _lavfi_complex.isEmpty() ? QStringLiteral("<disabled>") : _lavfi_complex);
    if (!is_audio_filter_file_loaded()) return;
    app_log::info("audio playback filter reload: path={}, position={}", path, mpv_number_text(current_time()));
    // The graph is an option of the load, so a changed one needs the file loaded again at the
    // current position. The reload leaves the pause state alone but brings the speed back to 1.0
    // and starts the orientation attempts afresh.
    loadfile_async(path, current_time());
}

bool Player::is_audio_filter_file_loaded() const
{
    return media_file && same_file(_audio_filter_filepath, _loaded_filepath);
}

// Two sources can mute: the caller's wish in _mute and the track options in _track_mute. They are
// kept apart so that clearing one does not undo the other.
void Player::apply_mute() { _mpv->set_property_async(QStringLiteral("mute"), _mute || _track_mute); }

// ---- transport -------------------------------------------------------------

void Player::on_total_slider_moved(int value)
{
    std::printf("on_total_slider_moved %d\n", value);
    std::fflush(stdout);
}

void Player::toggle_play_pause()
{
    if (is_paused())
        play();
    else
        pause();
}

void Player::play()
{
    // The member records the request at once, without waiting for libmpv, so toggle_play_pause()
    // can be called again straight away.
    _paused = false;
    _mpv->set_property_async(QStringLiteral("pause"), false);
}

void Player::play_async() { play(); }

void Player::seek(double pos)
{
    // The target becomes the known position at once, before a positionChanged signal reports it; a
    // target of -1 is recorded as 0.
    if (std::isfinite(pos)) _position = std::max(0.0, pos);
    // This stays false until the playbackRestart signal arrives, when on_playback_restart() sets
    // it again.
    _restarted = false;
    _mpv->command_async(QVariantList{QStringLiteral("seek"), pos, QStringLiteral("absolute")});
}

void Player::seek_async(double pos) { debug([this](double at) { seek(at); })(pos); }

void Player::pause()
{
    _paused = true;
    _mpv->set_property_async(QStringLiteral("pause"), true);
}

void Player::pause_async() { pause(); }

void Player::set_speed(double speed)
{
    // Zero, negative and non-finite speeds are ignored. An unchanged speed sends nothing, so the
    // reset to 1.0 at each load costs no command when the speed is already normal.
    if (!std::isfinite(speed) || speed <= 0 || speed == _speed) return;
    _speed = speed;
    _mpv->set_property_async(QStringLiteral("speed"), speed);
}

void Player::stop() { stop_async(); }

void Player::stop_async()
{
    // Raising both counters drops the results of property requests and orientation checks still
    // under way. media_file is kept, as a stop is not a failure; clear_failed_load() is what
    // resets it.
    ++_load_generation;
    ++_rotation_check_serial;
    _rotation_check_in_flight = false;
    _rotation_retry_timer->stop();
    _pending_filepath.reset();
    _loaded_filepath.reset();
    _position = 0.0;
    _paused = true;
    _restarted = false;
    set_speed(1.0);
    _mpv->command_async(QVariantList{QStringLiteral("stop")});
}

void Player::set_total_slider_value(double value)
{
    if (!total_slider) return;
    double whole = std::trunc(value);
    // Infinity goes to the end of the range; NaN fails the comparison and goes to the minimum.
    if (!std::isfinite(whole)) whole = whole > 0 ? total_slider->maximum() : total_slider->minimum();
    // The value is in milliseconds and held to the slider's maximum before it is shown. With a
    // range of 10000, a value of 12345.9 becomes 12345, then 10000, and the label gets 10.0
    // seconds.
    const int v = int(std::clamp(whole, double(std::numeric_limits<int>::min()), double(total_slider->maximum())));
    total_slider->setValue(v);
    total_current_time_label->setText(formatted_player_duration(v / 1000.0));
}

void Player::set_total_slider_range(double duration)
{
    if (!total_slider) return;
    // The duration comes in seconds and the range is in milliseconds: 12.3456 gives 12345.6 and is
    // rounded to 12346. A non-finite or negative duration becomes an empty range, and one too long
    // for an int is cut to the largest int.
    double ms = std::isfinite(duration) ? std::nearbyint(duration * 1000.0) : 0.0;
    ms = std::clamp(ms, 0.0, double(std::numeric_limits<int>::max()));
    total_slider->setRange(0, int(ms));
    total_current_time_label->setText(formatted_player_duration(0));
    total_duration_label->setText(formatted_player_duration(ms / 1000.0));
}

void Player::set_timecode(const std::optional<QString>& label)
{
    tc_label->setText(label && !label->isEmpty() ? *label : QStringLiteral("--:--:--:--"));
}

void Player::set_volume(double volume)
{
    // Fractions of a percent are cut off, so 0.755 becomes 75. There is no cap at 100: 1.5 is sent
    // as 150, and a non-finite volume becomes 0.
    const double percent = std::trunc(volume * 100.0);
    _volume = std::isfinite(percent)
                  ? int(std::clamp(percent, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())))
                  : 0;
    _mpv->set_property_async(QStringLiteral("volume"), _volume);
}

void Player::update_volume(double volume)
{
    set_mute_volume_icon(volume == 0);
    set_volume(volume);
}

void Player::set_mute_volume_icon(bool mute)
{
    if (!enable_video) return;
    // Just the picture changes here; libmpv's mute property is left to apply_mute().
    volume_btn->setIcon(QIcon(mute ? QStringLiteral(":/images/play_voice_no_n.png")
                                   : QStringLiteral(":/images/play_voice_n.png")));
}

void Player::on_eof_reached(bool reached)
{
    // The signal also reports the end state being left, for instance after a seek back, and that
    // must not be passed on as another end.
    if (reached) emit eof_reached(this);
}

void Player::on_playback_restart()
{
    if (!media_file) return;
    _restarted = true;
    // A restart follows seeks as well as loads, so a file already confirmed is checked again here
    // until its attempts are used up.
    if (enable_video) on_video_reconfigured();
}

void Player::on_pos_changed(double pos)
{
    // A non-finite report is ignored and the last known position stays.
    if (std::isfinite(pos)) _position = std::max(0.0, pos);
}

void Player::on_file_loaded()
{
    // The signal carries no path, so the file that was last requested is taken as the loaded one.
    // After a stop the pending path is empty and nothing counts as loaded.
    _loaded_filepath = _pending_filepath;
    if (!is_rotation_file_loaded()) return;
    if (_rotation_stage == STAGE_FALLBACK_LOADING) {
        // The stage must advance before the check below, because on_video_reconfigured() does
        // nothing in fallback_loading.
        _rotation_stage = STAGE_FALLBACK_VALIDATING;
        restore_fallback_playback_state();
    }
    // A reload made for a new audio graph may find the stage already stable; it starts no check
    // here, but the playback restart that follows does.
    if (_rotation_stage == STAGE_WAITING || _rotation_stage == STAGE_CORRECTED ||
        _rotation_stage == STAGE_FALLBACK_VALIDATING)
        on_video_reconfigured();
}

// ---- rotation correction ---------------------------------------------------

void Player::set_hwdec(const QString& value)
{
    if (value == _configured_hwdec) return;
    _mpv->set_property_async(QStringLiteral("hwdec"), value);
    // The value is recorded after it was sent, so if sending throws, the next call with the same
    // value tries again instead of being skipped.
    _configured_hwdec = value;
}

void Player::reset_video_rotation(const MediaFilePtr& media_file_)
{
    _rotation_filepath = media_file_->filepath;
    _rotation_stage = STAGE_WAITING;
    _rotation_fallback_used = false;
    _rotation_correction = 0;
    _fallback_playback_state.reset();

    const VideoTrack* track = first_video_track(media_file_);
    // A file without a video track is handled with the defaults of an empty track, which spares
    // the code below from testing the pointer for each value.
    const VideoTrack none;
    const VideoTrack& video = track ? *track : none;
    _display_rotation = normalize_rotation(video.displayRotation);
    _encoded_width = video.videoWidth;
    _encoded_height = video.videoHeight;
    // A missing display size falls back to the encoded one: 1920x1080 with a display width and
    // height of 0 is expected to appear as 1920x1080.
    _display_width = video.displayWidth ? video.displayWidth : _encoded_width;
    _display_height = video.displayHeight ? video.displayHeight : _encoded_height;
    _rotation_mismatch_count = 0;

    const HwdecPolicy policy = video_hwdec_policy(track);
    _preferred_hwdec = policy.hwdec;
    // libmpv has to start from the same value as _rotation_correction, which was set to 0 above,
    // because a check sends video-rotate only when the needed correction differs from the recorded
    // one.
    _mpv->set_property_async(QStringLiteral("video-rotate"), 0);
    set_hwdec(_preferred_hwdec);

    // The filter was added for the previous file's fallback and would turn the new picture as
    // well. A failed removal is logged and does not prevent the load.
    if (_rotation_filter_active) {
        try {
            _mpv->command_async(QVariantList{QStringLiteral("vf"), QStringLiteral("remove"), ROTATION_FILTER_LABEL});
        } catch (const std::exception& error) {
            log_debug("remove video rotation fallback filter: {}", error.what());
        }
        _rotation_filter_active = false;
    }
    const QString& path = *_rotation_filepath;
    app_log::info("video import orientation: path={}, encoded={}x{}, display={}x{}, sdk_rotation={} clockwise", path,
                  _encoded_width, _encoded_height, _display_width, _display_height, _display_rotation);
    if (_preferred_hwdec == SOFTWARE_HWDEC)
        app_log::info("video hardware decoding disabled: path={}, codec={}, profile={}, reason={}", path,
                      track ? QString::fromStdString(track->codecName) : QStringLiteral("unknown"),
                      policy.profile ? QString::number(*policy.profile) : QStringLiteral("None"),
                      policy.reason.value_or(QStringLiteral("None")));
}

void Player::on_video_reconfigured()
{
    if (!is_rotation_file_loaded()) return;
    // In fallback_loading the reload has yet to report its file, and on_file_loaded() starts the
    // check once it has.
    if (_rotation_stage == STAGE_IDLE || _rotation_stage == STAGE_FALLBACK_LOADING) return;
    // Signals, restarts and the retry timer can all arrive close together; one check at a time is
    // enough, and further triggers are dropped meanwhile.
    if (_rotation_check_in_flight) return;
    if (_rotation_check_attempts >= MPV_PROPERTY_MAX_RETRIES) {
        // Seeks of a file already confirmed keep triggering checks; having no
        // attempts left then is no fault. Only giving up without a verdict is.
        if (_rotation_stage != STAGE_STABLE)
            app_log::error("video orientation property retries exhausted: path={}", _rotation_filepath.value_or(QString()));
        _rotation_stage = STAGE_STABLE;
        return;
    }
    ++_rotation_check_attempts;
    const int serial = ++_rotation_check_serial;
    // If a load or a stop drops the callback, the flag is not cleared by the check itself;
    // loadfile_async() and stop_async() clear it, since otherwise no later check could start.
    _rotation_check_in_flight = true;
    // The empty maps stand for parameters that cannot be read yet. They fail the size comparison,
    // so the check ends in a retry rather than a verdict.
    request_mpv_properties({{QStringLiteral("video-dec-params"), QVariantMap()},
                            {QStringLiteral("video-out-params"), QVariantMap()},
                            {QStringLiteral("hwdec-current"), QStringLiteral("none")},
                            {QStringLiteral("mpv-version"), QStringLiteral("unknown")}},
                           [this, serial](const QVariantMap& values) { finish_video_orientation_check(serial, values); });
}

void Player::finish_video_orientation_check(int check_serial, const QVariantMap& properties)
{
    // The serial is compared before the flag is cleared, so an outdated check cannot mark a newer
    // one as finished.
    if (check_serial != _rotation_check_serial) return;
    _rotation_check_in_flight = false;
    if (!is_rotation_file_loaded() || _rotation_stage == STAGE_IDLE || _rotation_stage == STAGE_FALLBACK_LOADING) return;
    const QString path = _rotation_filepath.value_or(QString());

    const QVariantMap decoder = properties.value(QStringLiteral("video-dec-params")).toMap();
    // After a change of file the decoder may still describe the previous one, so its rotation is
    // trusted only when its size equals the encoded size of the current file.
    if (!video_params_match_current_file(decoder)) {
        log_trace("video orientation decoder params not ready for current file: path={}, decoded={}x{}, expected={}x{}",
                  path, value_text(decoder.value("w")), value_text(decoder.value("h")), _encoded_width, _encoded_height);
        schedule_video_orientation_retry();
        return;
    }
    const int decoded_rotation = normalize_rotation(decoder.value(QStringLiteral("rotate"), 0));
    const int correction = rotation_correction(_display_rotation, decoded_rotation);

    // Once the fallback is in use, a filter does the turning and video-rotate must stay off, so
    // this block is skipped.
    if (!_rotation_fallback_used) {
        // If the needed correction is 90 while 0 is recorded, 90 is sent and the stage becomes
        // correction_pending; the next check moves on to corrected and compares the output. If it
        // is 0, waiting becomes corrected at once and the output is compared in the same check.
        if ((_rotation_stage == STAGE_WAITING || _rotation_stage == STAGE_STABLE) && correction != _rotation_correction) {
            _rotation_correction = correction;
            _rotation_stage = STAGE_CORRECTION_PENDING;
            _mpv->set_property_async(QStringLiteral("video-rotate"), correction);
            app_log::info("video rotation correction applied: path={}, sdk_rotation={}, decoded_rotation={}, correction={}",
                          path, _display_rotation, decoded_rotation, correction);
            // Mismatches counted under the old correction say nothing about the new one.
            _rotation_mismatch_count = 0;
            schedule_video_orientation_retry();
            return;
        }
        if (_rotation_stage == STAGE_WAITING || _rotation_stage == STAGE_CORRECTION_PENDING)
            _rotation_stage = STAGE_CORRECTED;
    }

    const QVariantMap output = properties.value(QStringLiteral("video-out-params")).toMap();
    // The output may report the size before or after turning, so a 1920x1080 file displayed as
    // 1080x1920 is accepted with either pair.
    if (!video_params_match_current_file(output, true)) {
        log_trace("video orientation output params not ready for current file: path={}, output_source={}x{}, "
                  "encoded={}x{}, display={}x{}",
                  path, value_text(output.value("w")), value_text(output.value("h")), _encoded_width, _encoded_height,
                  _display_width, _display_height);
        schedule_video_orientation_retry();
        return;
    }
    const QVariant output_width = output.value(QStringLiteral("dw"));
    const QVariant output_height = output.value(QStringLiteral("dh"));
    const int output_rotation = normalize_rotation(output.value(QStringLiteral("rotate"), 0));
    const std::optional<double> width = positive_real_of(output_width);
    const std::optional<double> height = positive_real_of(output_height);
    // Missing or zero dimensions mean the output is not ready; they lead to a retry and do not
    // count as a mismatch.
    if (!width || !height) {
        log_trace("video orientation output dimensions not ready: path={}", path);
        schedule_video_orientation_retry();
        return;
    }
    const bool matches = orientation_matches(_display_width, _display_height, *width, *height, output_rotation);
    app_log::info("video orientation check: path={}, mpv={}, sdk_rotation={}, decoded_rotation={}, correction={}, "
                  "output={}x{}@{}, display={}x{}, hwdec={}, fallback={}, matches={}",
                  path, properties.value(QStringLiteral("mpv-version")).toString(), _display_rotation, decoded_rotation,
                  correction, value_text(output_width), value_text(output_height), output_rotation, _display_width,
                  _display_height, properties.value(QStringLiteral("hwdec-current")).toString(),
                  _rotation_fallback_used, matches);
    if (matches) {
        _rotation_mismatch_count = 0;
        _rotation_stage = STAGE_STABLE;
        return;
    }
    ++_rotation_mismatch_count;
    // A single mismatch may be a passing state while the output changes over. The first raises the
    // count to 1 and asks for another check; the second raises it to 2 and is acted on. Checks
    // that find the output not ready leave the count as it is.
    if (_rotation_mismatch_count < 2) {
        log_debug("video orientation mismatch pending confirmation: path={}", path);
        schedule_video_orientation_retry();
        return;
    }
    // The fallback gets one try per file. If the picture is still wrong after it, the stage
    // becomes stable with an error in the log, which prevents an endless series of reloads.
    if (_rotation_fallback_used) {
        _rotation_stage = STAGE_STABLE;
        app_log::error("video rotation fallback validation failed: path={}, output={}x{}, expected={}x{}", path,
                       value_text(output_width), value_text(output_height), _display_width, _display_height);
        return;
    }
    activate_video_rotation_fallback();
}

bool Player::video_params_match_current_file(const QVariantMap& params, bool allow_display_dimensions) const
{
    const std::optional<int> width = integer_of(params.value(QStringLiteral("w")));
    const std::optional<int> height = integer_of(params.value(QStringLiteral("h")));
    if (!width || !height) return false;
    // Width and height must fit as a pair. A mix of encoded width and display height is refused,
    // and so is a 1920x1088 report for a 1920x1080 file.
    if (*width == _encoded_width && *height == _encoded_height) return true;
    return allow_display_dimensions && *width == _display_width && *height == _display_height;
}

void Player::schedule_video_orientation_retry()
{
    if (_rotation_check_attempts >= MPV_PROPERTY_MAX_RETRIES) return;
    // A timer already running keeps its time, so frequent triggers cannot push the retry back
    // again and again.
    if (!_rotation_retry_timer->isActive()) _rotation_retry_timer->start(MPV_PROPERTY_RETRY_INTERVAL_MS);
}

void Player::activate_video_rotation_fallback()
{
    // Both must be set before loadfile_async(), which keeps them: the stage tells on_file_loaded()
    // to restore the saved state, and the flag keeps later checks from sending another correction.
    _rotation_fallback_used = true;
    _rotation_stage = STAGE_FALLBACK_LOADING;
    _fallback_playback_state = QVariantMap{{QStringLiteral("position"), current_time()},
                                           {QStringLiteral("pause"), _paused},
                                           {QStringLiteral("mute"), _mute},
                                           {QStringLiteral("volume"), _volume}};
    // With "no" libmpv ignores the rotation stored in the file, so the picture is not turned a
    // second time on top of the filter.
    _mpv->set_property_async(QStringLiteral("video-rotate"), QStringLiteral("no"));
    // Software decoding chosen for this file is kept. Otherwise a copying decoder mode is used,
    // which brings the frames back to system memory where an ordinary video filter can work on
    // them.
    const QString fallback_hwdec = _preferred_hwdec == SOFTWARE_HWDEC ? SOFTWARE_HWDEC : QStringLiteral("auto-copy-safe");
    set_hwdec(fallback_hwdec);
    const std::optional<QString> filter = fallback_filter(_display_rotation);
    if (filter) {
        _mpv->command_async(QVariantList{QStringLiteral("vf"), QStringLiteral("add"), *filter});
        // The flag tells reset_video_rotation() to remove the filter before the next file; without
        // it the filter would stay in libmpv's chain.
        _rotation_filter_active = true;
    }
    const QString path = _rotation_filepath.value_or(QString());
    app_log::warn("video rotation fallback enabled: path={}, rotation={}, filter={}, hwdec={}, reload_count=1", path,
                  _display_rotation, filter.value_or(QStringLiteral("none")), fallback_hwdec);
    loadfile_async(path, _fallback_playback_state->value(QStringLiteral("position")).toDouble());
}

void Player::restore_fallback_playback_state()
{
    if (!_fallback_playback_state || _fallback_playback_state->isEmpty()) return;
    const QVariantMap& saved = *_fallback_playback_state;
    _mute = saved.value(QStringLiteral("mute")).toBool();
    _volume = saved.value(QStringLiteral("volume")).toInt();
    _paused = saved.value(QStringLiteral("pause")).toBool();
    // _mute has to be restored before this call, which combines it with the mute from the track
    // options instead of sending the saved value alone.
    apply_mute();
    _mpv->set_property_async(QStringLiteral("volume"), _volume);
    _mpv->set_property_async(QStringLiteral("pause"), _paused);
}

bool Player::is_rotation_file_loaded() const
{
    // This is false in audio-only panels and in the time between a loadfile command and its
    // fileLoaded signal, so the orientation code cannot act on a file that is not there yet.
    return enable_video && same_file(_rotation_filepath, _loaded_filepath);
}

}  // namespace clavory
