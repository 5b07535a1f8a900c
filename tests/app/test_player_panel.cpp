// The player panel against a stand-in for libmpv: what it sends, when, and how
// it reads the answers (loads and the loadfile probe, property groups, failed
// files, the audio graph, the rotation correction), and its screens and bar.

#include <memory>
#include <mutex>

#include <QGraphicsOpacityEffect>
#include <QSignalSpy>
#include <QTest>
#include <spdlog/sinks/base_sink.h>

#include "app_test_support.h"
#include "common/app_log.h"
#include "common/vantor_wrapper.h"
#include "components/icon_button.h"
#include "components/slider.h"
#include "components/toggle_button.h"
#include "player/player.h"
#include "resources.h"
#include "player_test_support.h"

using namespace clavory;

namespace {

// The one path the helpers build on: movie() gives it to its file, options_for() uses it as the
// key, and the expected log lines spell it out, so a change here must be carried into those
// strings.
const QString kMovie = QStringLiteral("/media/A001.mov");

// Records what the player sends and answers nothing by itself. A read stays open until a test
// calls answer(), and the stored reply reaches the player at its next poll, so a test decides the
// moment at which each answer arrives.
class FakePort : public MpvPort {
public:
    explicit FakePort(QWidget* panel) : MpvPort(panel), _widget(new QWidget(panel))
    {
        _widget->setStyleSheet("background: black");
    }

    QWidget* widget() const override { return _widget; }
    void command_async(const QVariant& params) override
    {
        // Throws before the command is recorded, so a failed command leaves no entry in
        // `commands`.
        if (throw_on_command) throw std::runtime_error("command queue broken");
        commands << params.toList();
    }
    void set_property_async(const QString& name, const QVariant& value) override { writes.append({name, value}); }
    int get_property_async(const QString& name, quint64 request_id) override
    {
        // The read is recorded even when it is refused. A name missing from `refused` returns 0,
        // which means the request was accepted and an answer may follow.
        reads.append({name, request_id});
        return refused.value(name, 0);
    }
    QVariantMap take_property_reply(quint64 request_id) override
    {
        // Throws before the reply is taken, so a stored reply survives the fault and a later poll
        // can still fetch it.
        if (throw_on_take) throw std::runtime_error("reply store broken");
        // take() removes the entry, so a reply is handed out once; an id without a reply yields an
        // empty map.
        return replies.take(request_id);
    }

    // Answers every read of `name` not answered yet.
    void answer(const QString& name, const QVariant& value, int error = 0)
    {
        // Only reads already made can be answered: a name that was not requested yet is passed
        // over silently. The `answered` set keeps a second call for the same name, such as
        // "mpv-version" for the probe and then for a check, from replying again to the old id.
        for (const auto& [read, id] : reads)
            if (read == name && !answered.contains(id)) {
                replies[id] = QVariantMap{{"error", error}, {"value", value}};
                answered.insert(id);
            }
    }
    QList<QVariantList> loadfiles() const
    {
        // Copies in the order sent, so front() is the first load and back() the latest. value(0)
        // on an empty command gives an invalid variant instead of reading out of range.
        QList<QVariantList> found;
        for (const QVariantList& c : commands)
            if (c.value(0) == "loadfile") found << c;
        return found;
    }
    QList<QVariant> written(const QString& name) const
    {
        // Oldest first: back() is the value the player set last, and the size shows whether a
        // redundant write was made.
        QList<QVariant> values;
        for (const auto& [n, v] : writes)
            if (n == name) values << v;
        return values;
    }

    QList<QVariantList> commands;
    QList<std::pair<QString, QVariant>> writes;
    QList<std::pair<QString, quint64>> reads;
    QHash<quint64, QVariantMap> replies;
    QSet<quint64> answered;
    // Error codes by property name for reads that are turned down at the request itself, as
    // opposed to the error passed to answer(), which arrives with the reply.
    QHash<QString, int> refused;
    bool throw_on_take = false;
    bool throw_on_command = false;

private:
    QWidget* _widget;
};

// Keeps the log messages of one test in memory so that a test can count them by level and text.
class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::pair<spdlog::level::level_enum, std::string>> lines;
    int count(spdlog::level::level_enum level, const std::string& text) const
    {
        int n = 0;
        // The level must match exactly but the text may be any part of the line; each match adds
        // 1.
        for (const auto& [l, line] : lines) n += (l == level && line.find(text) != std::string::npos);
        return n;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        // The payload is a view that is valid only during this call and is not zero-terminated,
        // hence the copy by pointer and size.
        lines.emplace_back(msg.level, std::string(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}
};

MediaFilePtr movie(int rotation = 0, int width = 1920, int height = 1080, int audio_tracks = 1)
{
    return app_tests::make_media_file(kMovie, width, height, rotation, audio_tracks);
}

TrackOptions options_for(QList<AudioTrackOptions> tracks)
{
    // The options are keyed by kMovie, so they apply to files with that path. The list position
    // picks the track: entry 0 belongs to aid1, entry 1 to aid2.
    TrackOptions options;
    options.audio_tracks[kMovie] = std::move(tracks);
    return options;
}

AudioTrackOptions stereo(double volume, bool mute = false)
{
    AudioTrackOptions t;
    t.mute = mute;
    // One volume for both channels. With 0.5 the expected graph mixes each output channel as
    // 0.5*c0+0.5*c1.
    t.channel_volumes = {volume, volume};
    return t;
}

// One bridge serves the whole suite, while the log sink is made anew for each test. The helpers
// talk to `port`, so they work on the panel made last.
class PlayerPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_bridge = &app_tests::QuietBridge::installed();
        clavory::register_resources();
    }

    void SetUp() override
    {
        sink = std::make_shared<CaptureSink>();
        app_log::add_sink(sink);
        // At the info level the debug lines about failed reads would be dropped, and a count of 0
        // for them would prove nothing.
        app_log::logger()->set_level(spdlog::level::trace);
    }
    void TearDown() override
    {
        app_log::remove_sink(sink);
        app_log::logger()->set_level(spdlog::level::info);
        // The bridge outlives the test; files left in it would make the next test's panel start
        // out enabled.
        s_bridge->files().clear();
    }

    std::unique_ptr<Player> make(bool video = true)
    {
        return std::make_unique<Player>(
            [this](QWidget* panel, bool) {
                // Each call points `port` at the newest panel's port. With two panels alive, the
                // older one can no longer be answered through the helpers.
                port = new FakePort(panel);
                return port;
            },
            nullptr, video);
    }

    // The first load's probe answered with the indexed layout.
    void answer_probe(Player& player, bool indexed = true)
    {
        // The argument names describe the loadfile signature. With "index" the player sends five
        // elements, with -1 in the index place before the options; without it four, with the
        // options directly after the flags.
        QVariantList args{QVariantMap{{"name", "url"}}, QVariantMap{{"name", "flags"}}};
        if (indexed) args << QVariantMap{{"name", "index"}};
        args << QVariantMap{{"name", "options"}};
        port->answer("command-list", QVariantList{QVariantMap{{"name", "loadfile"}, {"args", args}}});
        port->answer("mpv-version", "mpv 0.35.1");
        // Polls directly instead of waiting for the panel's timer, so the held-back load has been
        // sent by the time this returns.
        player.poll_mpv_property_replies();
    }

    // One orientation check answered with the given parameter maps.
    void answer_check(Player& player, const QVariantMap& decoder, const QVariantMap& output)
    {
        // Answers the four reads of a check and polls once. Names the player has not asked for are
        // skipped by answer(), so calling this with no check open changes nothing.
        port->answer("video-dec-params", decoder);
        port->answer("video-out-params", output);
        port->answer("hwdec-current", "no");
        port->answer("mpv-version", "mpv 0.35.1");
        player.poll_mpv_property_replies();
    }

    static app_tests::QuietBridge* s_bridge;
    // Not owned by the fixture; it is usable only while the panel it was made for exists.
    FakePort* port = nullptr;
    std::shared_ptr<CaptureSink> sink;
};
app_tests::QuietBridge* PlayerPanel::s_bridge = nullptr;

QVariantMap params(int w, int h, int rotate = 0) { return {{"w", w}, {"h", h}, {"rotate", rotate}}; }
QVariantMap out_params(int w, int h, int dw, int dh, int rotate = 0)
{
    // w and h are the size of the picture, dw and dh its display size; `rotate` is the turn still
    // to be applied to them.
    return {{"w", w}, {"h", h}, {"dw", dw}, {"dh", dh}, {"rotate", rotate}};
}

double opacity_of(QWidget* widget)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    // -1 stands for a widget without an opacity effect, a value no real opacity has, so a missing
    // effect cannot pass for a dimmed one.
    return effect ? effect->opacity() : -1.0;
}

}  // namespace

// A panel with video has three pages (0 at the start, 1 for sound, 2 for black) and is enabled and
// undimmed only while the bridge lists files. The list is changed first and the signal sent after
// it, since the panel looks at the list when told.
TEST_F(PlayerPanel, ScreensControlsAndDimmingFollowTheImportedFiles)
{
    auto panel = make();
    EXPECT_EQ(panel->stacked_widget->count(), 3);
    EXPECT_EQ(panel->stacked_widget->currentIndex(), 0);
    EXPECT_EQ(panel->tc_label->text(), "00:00:00:000");
    EXPECT_EQ(panel->tc_label->objectName(), "timecode");
    EXPECT_FALSE(panel->isEnabled());
    const QList<QWidget*> controls{panel->tc_label,     panel->backward_btn, panel->play_btn,
                                   panel->forward_btn,  panel->total_current_time_label, panel->total_slider,
                                   panel->total_duration_label, panel->volume_btn};
    for (QWidget* w : controls) EXPECT_DOUBLE_EQ(opacity_of(w), 0.3) << w->metaObject()->className();
    EXPECT_TRUE(panel->play_btn->isCheckable());
    EXPECT_EQ(panel->total_slider->orientation(), Qt::Horizontal);
    panel->resize(640, 460);
    app_tests::save_in_window(panel.get(), "player_panel_idle");

    s_bridge->files().insert(kMovie, movie()->media_info);
    emit s_bridge->files_changed();
    // Spins the event loop until the panel has reacted, because the change need not take effect
    // inside the emit.
    QTRY_VERIFY(panel->isEnabled());
    for (QWidget* w : controls) EXPECT_EQ(w->graphicsEffect(), nullptr);
    // The sound page, with files imported (nothing plays without them).
    panel->show_audio_screen();
    EXPECT_EQ(panel->stacked_widget->currentIndex(), 1);
    EXPECT_FALSE(panel->audio_default_image_label->isHidden());
    EXPECT_EQ(panel->audio_default_image_label->pixmap().width(), 580);
    app_tests::save_in_window(panel.get(), "player_panel_audio_page");

    s_bridge->files().clear();
    emit s_bridge->files_changed();
    QTRY_VERIFY(!panel->isEnabled());
    for (QWidget* w : controls) EXPECT_DOUBLE_EQ(opacity_of(w), 0.3);
    panel->show_black_screen();
    EXPECT_EQ(panel->stacked_widget->currentIndex(), 2);

    // A panel for sound has a single page and no transport bar, so the calls for the black screen
    // and the dimming must cope with a null slider and leave page 0 in place.
    auto audio = make(false);
    EXPECT_EQ(audio->stacked_widget->count(), 1);
    EXPECT_EQ(audio->total_slider, nullptr);
    EXPECT_EQ(audio->layout()->count(), 1);
    audio->show_black_screen();
    audio->set_controller_opacity();
    EXPECT_EQ(audio->stacked_widget->currentIndex(), 0);
    EXPECT_EQ(audio->tc_label->graphicsEffect(), nullptr);
}

TEST_F(PlayerPanel, TransportBarRangeValueAndTimecode)
{
    auto panel = make();
    // Seconds become whole milliseconds with halves going to the even number: 2.0625 s is 2062.5
    // ms and gives 2062, while 2.1875 s is 2187.5 ms and gives 2188. 59.9996 s rounds up to 60000
    // ms, so its label reads 01:00 and not 00:59.
    const struct {
        double duration;
        int maximum;
        const char* total;
    } ranges[] = {{0, 0, "00:00"}, {3725, 3725000, "01:02:05"}, {2.0625, 2062, "00:02"},
                  {2.1875, 2188, "00:02"}, {59.9996, 60000, "01:00"}};
    for (const auto& r : ranges) {
        panel->set_total_slider_range(r.duration);
        EXPECT_EQ(panel->total_slider->maximum(), r.maximum) << r.duration;
        EXPECT_EQ(panel->total_duration_label->text(), r.total) << r.duration;
        EXPECT_EQ(panel->total_current_time_label->text(), "00:00");
    }
    // The range is in seconds, the value in milliseconds. 5000 in a 4 s range is held at 4000, and
    // the label follows the held value. Fractions are cut and not rounded: 1999.9 gives 1999 and
    // 00:01, and 3599999 still reads 59:59, one millisecond before the hours appear.
    const struct {
        double range;
        double value;
        int slider;
        const char* elapsed;
    } values[] = {{4, 5000, 4000, "00:04"}, {7200, 3600000, 3600000, "01:00:00"}, {7200, 3599999, 3599999, "59:59"},
                  {10, 1999.9, 1999, "00:01"}};
    for (const auto& v : values) {
        panel->set_total_slider_range(v.range);
        panel->set_total_slider_value(v.value);
        EXPECT_EQ(panel->total_slider->value(), v.slider) << v.value;
        EXPECT_EQ(panel->total_current_time_label->text(), v.elapsed) << v.value;
    }
    panel->set_timecode(QStringLiteral("01:00:00:12"));
    EXPECT_EQ(panel->tc_label->text(), "01:00:00:12");
    // An empty timecode and a missing one both show dashes, unlike the zeros of a fresh panel.
    panel->set_timecode(QString());
    EXPECT_EQ(panel->tc_label->text(), "--:--:--:--");
    panel->set_timecode(std::nullopt);
    EXPECT_EQ(panel->tc_label->text(), "--:--:--:--");
}

TEST_F(PlayerPanel, FirstLoadWaitsForTheLayoutProbeAndLaterLoadsGoAtOnce)
{
    auto panel = make();
    panel->play_video_file_async(movie(), false, 12.5, options_for({stereo(0.5)}));
    // The player does not know yet whether loadfile takes an index, so the load is held back. The
    // position, pause and mute are set at once all the same.
    EXPECT_TRUE(port->loadfiles().isEmpty());
    EXPECT_DOUBLE_EQ(panel->current_time(), 12.5);
    EXPECT_TRUE(panel->is_paused());
    EXPECT_EQ(port->written("pause"), QList<QVariant>{true});
    EXPECT_EQ(port->written("mute"), (QList<QVariant>{"no", false}));

    answer_probe(*panel);
    ASSERT_EQ(port->loadfiles().size(), 1);
    const QVariantList command = port->loadfiles().front();
    ASSERT_EQ(command.size(), 5);
    // -1 fills the index place, which moves the options to the fifth element.
    EXPECT_EQ(command[3].toLongLong(), -1);
    EXPECT_EQ(command[4].toMap(),
              (QVariantMap{{"lavfi-complex", "[aid1]pan=stereo|c0=0.5*c0+0.5*c1|c1=0.5*c0+0.5*c1[ao]"}, {"start", "12.5"}}));
    EXPECT_EQ(sink->count(spdlog::level::info, "mpv loadfile signature: mpv=mpv 0.35.1, signature=url/flags/index/options"), 1);

    // A negative start would count from the end; one that is not finite is none.
    const struct {
        std::optional<double> start;
        std::optional<QString> sent;
    } starts[] = {{-3.0, "0.0"}, {std::nan(""), std::nullopt}, {std::nullopt, std::nullopt}, {0.0, "0.0"}};
    for (const auto& s : starts) {
        // The layout is known by now, so each call sends its command immediately. A start of 0.0
        // is still sent as an option, whereas NaN and no start leave the option out; the position
        // reads 0 in all four cases.
        panel->loadfile_async(kMovie, s.start);
        const QVariantMap options = port->loadfiles().back().back().toMap();
        EXPECT_EQ(options.contains("start"), s.sent.has_value());
        if (s.sent) EXPECT_EQ(options.value("start"), *s.sent);
        EXPECT_DOUBLE_EQ(panel->current_time(), 0.0);
        EXPECT_EQ(panel->filepath(), std::nullopt);
    }
    // filepath() names a file only from this signal until the stop. media_file is a separate
    // matter: it survives a stop, so the same file can still be referred to afterwards.
    panel->on_file_loaded();
    EXPECT_EQ(panel->filepath(), kMovie);
    panel->stop_async();
    EXPECT_EQ(panel->filepath(), std::nullopt);
    EXPECT_TRUE(panel->is_paused());
    EXPECT_TRUE(panel->media_file);
}

TEST_F(PlayerPanel, LoadsOrStopsDuringTheProbeDropTheHeldBackLoad)
{
    auto panel = make();
    auto other = std::make_shared<MediaFile>(*movie());
    const_cast<MediaFile&>(*other).filepath = "/media/B.mov";
    panel->play_video_file_async(movie());
    panel->play_video_file_async(other);
    // Both loads were made before the answer; only the later one is sent, in the four-element
    // form.
    answer_probe(*panel, false);
    ASSERT_EQ(port->loadfiles().size(), 1);
    EXPECT_EQ(port->loadfiles().front()[1], "/media/B.mov");
    EXPECT_EQ(port->loadfiles().front().size(), 4);

    // From here on `port` belongs to the second panel, which has to run a probe of its own.
    auto stopped = make();
    stopped->play_video_file_async(movie());
    stopped->stop_async();
    answer_probe(*stopped);
    EXPECT_TRUE(port->loadfiles().isEmpty());
    // The stop made the probe's answer stale too, so the layout stays unknown instead of being
    // taken from a late reply.
    EXPECT_EQ(stopped->loadfile_takes_playlist_index(), std::nullopt);
}

TEST_F(PlayerPanel, PropertyGroupsCompleteOnceWithDefaultsForFailedReads)
{
    auto panel = make();
    QList<QVariantMap> results;
    const auto collect = [&](const QVariantMap& values) { results << values; };

    // The first read refused at once: the group waits for the second.
    port->refused["a"] = -8;
    panel->request_mpv_properties({{"a", "default-a"}, {"b", "default-b"}}, collect);
    EXPECT_TRUE(results.isEmpty());
    // A reply with error 0 counts as an answer even when its value is invalid, so "default-b" is
    // not used. Defaults replace failed reads only.
    port->answer("b", QVariant(), 0);
    panel->poll_mpv_property_replies();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], (QVariantMap{{"a", "default-a"}, {"b", QVariant()}}));

    // Every read refused: the callback runs inside the request.
    port->refused["c"] = -8;
    panel->request_mpv_properties({{"c", 1}}, collect);
    EXPECT_EQ(results.size(), 2);

    // A stop between request and answer makes the group stale.
    panel->request_mpv_properties({{"d", 1}}, collect);
    panel->stop_async();
    port->answer("d", 2);
    panel->poll_mpv_property_replies();
    EXPECT_EQ(results.size(), 2);

    // An unavailable output read is expected while the video starts: not logged.
    panel->request_mpv_properties({{"video-out-params", QVariantMap()}, {"e", 0}}, collect);
    port->answer("video-out-params", QVariant(), MPV_ERROR_PROPERTY_UNAVAILABLE);
    port->answer("e", QVariant(), -3);
    panel->poll_mpv_property_replies();
    EXPECT_EQ(sink->count(spdlog::level::debug, "read mpv property video-out-params"), 0);
    EXPECT_EQ(sink->count(spdlog::level::debug, "read mpv property e failed asynchronously: -3"), 1);
}

TEST_F(PlayerPanel, AFailureOfTheCurrentEntryClearsTheLoadAndIsReported)
{
    auto panel = make();
    QSignalSpy failed(panel.get(), &Player::playback_failed);
    panel->play_video_file_async(movie(), false, std::nullopt, options_for({stereo(0.5)}));
    answer_probe(*panel);

    // A failure of an entry that is no longer the player's is ignored.
    emit port->playbackError(3, -13);
    // A failure signal makes the player read the playlist and compare ids. Entry 3 failed but the
    // playlist holds 4, so the held file is kept.
    port->answer("playlist", QVariantList{QVariantMap{{"id", qlonglong(4)}}});
    panel->poll_mpv_property_replies();
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(panel->media_file);

    emit port->playbackError(4, -13);
    // The second signal caused a new read, which needs its own answer: the first one went to the
    // earlier id.
    port->answer("playlist", QVariantList{QVariantMap{{"id", qlonglong(4)}}});
    panel->poll_mpv_property_replies();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.front().front().value<Player*>(), panel.get());
    EXPECT_EQ(sink->count(spdlog::level::err, "native media playback failed: path=/media/A001.mov, entry=4, error=-13"), 1);
    // Unlike a stop asked for by the caller, a failure also lets go of the file, its audio graph
    // and the rotation state.
    EXPECT_FALSE(panel->media_file);
    EXPECT_TRUE(panel->lavfi_complex().isEmpty());
    EXPECT_EQ(panel->rotation_stage(), "idle");
    EXPECT_EQ(port->commands.back(), QVariantList{"stop"});

    // With no file held, a later error report asks nothing.
    const auto reads = port->reads.size();
    emit port->playbackError(4, -13);
    EXPECT_EQ(port->reads.size(), reads);
}

TEST_F(PlayerPanel, ChangedTrackOptionsReloadOnlyWhenTheGraphChanges)
{
    auto panel = make(false);
    auto file = std::make_shared<MediaFile>(*movie(0, 0, 0, 2));
    panel->play_audio_file_async(file, std::nullopt, options_for({stereo(0.5), stereo(0.5)}));
    answer_probe(*panel);
    panel->on_file_loaded();
    // The reload further down starts from this position, sent as "4.25".
    panel->on_pos_changed(4.25);
    const auto loads = port->loadfiles().size();

    // Muting both tracks mutes the output; the graph stays.
    panel->update_track_options(options_for({stereo(0.5, true), stereo(0.5, true)}));
    EXPECT_EQ(port->loadfiles().size(), loads);
    EXPECT_EQ(port->written("mute").back(), true);

    // Muting one changes the graph: the file reloads where it was.
    panel->update_track_options(options_for({stereo(0.5, true), stereo(0.5)}));
    ASSERT_EQ(port->loadfiles().size(), loads + 1);
    EXPECT_EQ(port->written("mute").back(), false);
    const QVariantMap options = port->loadfiles().back().back().toMap();
    EXPECT_EQ(options.value("start"), "4.25");
    // The muted track stays in the graph with zero factors instead of being left out, so amix
    // still gets its two inputs.
    EXPECT_EQ(options.value("lavfi-complex"),
              "[aid1]pan=stereo|c0=0*c0+0*c1|c1=0*c0+0*c1[a1]; [aid2]pan=stereo|c0=0.5*c0+0.5*c1|c1=0.5*c0+0.5*c1[a2];"
              "[a1] [a2] amix=inputs=2[ao]");
    EXPECT_EQ(sink->count(spdlog::level::info, "audio playback filter reload: path=/media/A001.mov, position=4.25"), 1);

    // While that load is pending a further change is kept for the next load.
    panel->update_track_options(options_for({stereo(0.25), stereo(0.5)}));
    EXPECT_EQ(port->loadfiles().size(), loads + 1);
    // lavfi_complex() already holds the new graph although no command was sent: the pending load
    // was not restarted.
    EXPECT_TRUE(panel->lavfi_complex().startsWith("[aid1]pan=stereo|c0=0.25*c0"));

    // A segment of one track plays that track alone.
    auto second = std::make_shared<MediaFile>(*file);
    const_cast<MediaFile&>(*second).audio_track_id = 2;
    panel->play_audio_file_async(second, 1.0, options_for({stereo(0.5), stereo(0.75)}));
    // Track 2 takes the second entry of the options, 0.75. With one track there is nothing to mix,
    // so its output goes straight to [ao] without amix.
    EXPECT_EQ(panel->lavfi_complex(), "[aid2]pan=stereo|c0=0.75*c0+0.75*c1|c1=0.75*c0+0.75*c1[ao]");
}

TEST_F(PlayerPanel, RotationIsCorrectedThroughVideoRotateAndConfirmed)
{
    auto panel = make();
    panel->play_video_file_async(movie(90));
    answer_probe(*panel);
    // The load of this rotated file carries cscale; the load of the unrotated one in the
    // first-load test has no such option.
    EXPECT_EQ(port->loadfiles().back().back().toMap().value("cscale"), "bilinear");
    panel->on_file_loaded();
    answer_check(*panel, params(1920, 1080, 0), out_params(1920, 1080, 1920, 1080));
    EXPECT_EQ(panel->rotation_stage(), "correction_pending");
    // The file asks for 90 degrees, but the decoder reports 0 and the output is landscape. The 0
    // is written first, and the check then adds the missing 90.
    EXPECT_EQ(port->written("video-rotate"), (QList<QVariant>{0, 90}));

    // The output's size before its turn of 90: portrait once turned.
    panel->on_video_reconfigured();
    answer_check(*panel, params(1920, 1080, 0), out_params(1920, 1080, 1920, 1080, 90));
    EXPECT_EQ(panel->rotation_stage(), "stable");
    // The second check finds the wanted orientation and writes nothing more. Another write here
    // would reconfigure the video and could start the checks over.
    EXPECT_EQ(port->written("video-rotate").size(), 2);
}

TEST_F(PlayerPanel, TwoMismatchesSwitchToTheFilterFallbackAndRestorePlayback)
{
    auto panel = make();
    panel->play_video_file_async(movie(90), true, 3.0);
    answer_probe(*panel);
    panel->on_file_loaded();
    panel->play();
    // Decoder already turns by 90, but the output stays landscape.
    const QVariantMap decoder = params(1920, 1080, 90);
    const QVariantMap wrong = out_params(1920, 1080, 1920, 1080);
    answer_check(*panel, decoder, wrong);
    // The first mismatch only leads to a correction; the second, after the video is reconfigured,
    // gives up on video-rotate and reloads with a filter.
    EXPECT_EQ(panel->rotation_stage(), "corrected");
    panel->on_video_reconfigured();
    answer_check(*panel, decoder, wrong);
    EXPECT_EQ(panel->rotation_stage(), "fallback_loading");
    // With "no" mpv ignores the rotation in the file, so the transpose filter alone turns the
    // picture and it is not turned twice.
    EXPECT_EQ(port->written("video-rotate").back(), "no");
    // A software filter needs frames in system memory, which the copying decoder modes deliver.
    EXPECT_EQ(panel->configured_hwdec(), "auto-copy-safe");
    EXPECT_TRUE(port->commands.contains(QVariantList{"vf", "add", "@sync-rotation:lavfi=[transpose=clock]"}));
    EXPECT_EQ(port->loadfiles().back().back().toMap().value("start"), "3.0");

    // Signals of the reload are ignored until the file is loaded again.
    const auto reads = port->reads.size();
    panel->on_video_reconfigured();
    EXPECT_EQ(port->reads.size(), reads);
    panel->on_file_loaded();
    EXPECT_EQ(panel->rotation_stage(), "fallback_validating");
    // The reload must not change what the user hears or sees: play() had been called and the file
    // was started muted, so both states are written again.
    EXPECT_EQ(port->written("pause").back(), false);
    EXPECT_EQ(port->written("mute").back(), true);
    // The output is wrong even with the filter. That is logged once and the stage ends as stable,
    // which keeps the player from reloading without end.
    answer_check(*panel, decoder, wrong);
    EXPECT_EQ(panel->rotation_stage(), "stable");
    EXPECT_EQ(sink->count(spdlog::level::err, "video rotation fallback validation failed"), 1);

    // The next file takes the filter out again.
    panel->play_video_file_async(movie(0));
    EXPECT_TRUE(port->commands.contains(QVariantList{"vf", "remove", "@sync-rotation"}));
    EXPECT_EQ(panel->configured_hwdec(), "auto-safe");
}

TEST_F(PlayerPanel, SeeksOfAStableFileNeverReportExhaustedRetries)
{
    auto panel = make();
    panel->play_video_file_async(movie());
    answer_probe(*panel);
    panel->on_file_loaded();
    answer_check(*panel, params(1920, 1080), out_params(1920, 1080, 1920, 1080));
    ASSERT_EQ(panel->rotation_stage(), "stable");
    // Every seek brings a new check. Three times the limit would exhaust the retries if successful
    // checks counted towards it.
    for (int seek = 0; seek < 3 * MPV_PROPERTY_MAX_RETRIES; ++seek) {
        panel->seek(seek);
        panel->on_playback_restart();
        answer_check(*panel, params(1920, 1080), out_params(1920, 1080, 1920, 1080));
    }
    EXPECT_EQ(panel->rotation_stage(), "stable");
    EXPECT_EQ(sink->count(spdlog::level::err, "retries exhausted"), 0);

    // A file whose decoder never reports its size gives up once, loudly.
    auto no_video = make();
    no_video->play_video_file_async(movie(0, 0, 0));
    answer_probe(*no_video);
    no_video->on_file_loaded();
    for (int check = 0; check < MPV_PROPERTY_MAX_RETRIES + 5; ++check) {
        // The output is answered with an empty map, so no check can be completed. The five rounds
        // beyond the limit show that the error is logged once and later signals do not start the
        // count again.
        answer_check(*no_video, params(640, 360), QVariantMap());
        no_video->on_video_reconfigured();
    }
    EXPECT_EQ(no_video->rotation_stage(), "stable");
    EXPECT_EQ(sink->count(spdlog::level::err, "video orientation property retries exhausted: path=/media/A001.mov"), 1);
}

TEST_F(PlayerPanel, VolumeMuteAndHardwareDecodingWrites)
{
    auto panel = make();
    panel->set_volume(0.57);
    panel->set_volume(1.5);
    panel->update_volume(0.004);
    // The percentage is cut, not rounded: 0.57 * 100 is slightly below 57 in floating point and
    // gives 56, and 0.4 gives 0. Values above 1 are passed on, so 1.5 becomes 150.
    EXPECT_EQ(port->written("volume"), (QList<QVariant>{56, 150, 0}));
    panel->set_hwdec("auto-safe");
    panel->set_hwdec("no");
    panel->set_hwdec("no");
    panel->set_hwdec("auto-safe");
    // "auto-safe" is already configured at the start, so the first call writes nothing, and
    // neither does the repeated "no".
    EXPECT_EQ(port->written("hwdec"), (QList<QVariant>{"no", "auto-safe"}));
    panel->seek(-2);
    EXPECT_DOUBLE_EQ(panel->current_time(), 0.0);
    panel->on_pos_changed(std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(panel->current_time(), 0.0);
    // mpv gets the target as given, -2.0, while the panel's own position is held at 0. The
    // infinite position report in between is dropped.
    EXPECT_EQ(port->commands.back(), (QVariantList{"seek", -2.0, "absolute"}));
    panel->toggle_play_pause();
    EXPECT_EQ(port->written("pause").back(), false);
}

TEST_F(PlayerPanel, AFaultInsideATimerSlotIsLoggedAndLeavesThePanelRunning)
{
    auto panel = make();
    port->throw_on_take = true;
    panel->request_mpv_properties({{"a", 0}}, [](const QVariantMap&) {});
    // No poll is called here: the panel's own timer must hit the fault while the event loop runs.
    // The slot has to catch it, since Qt does not support exceptions that leave an event handler.
    QTRY_VERIFY_WITH_TIMEOUT(sink->count(spdlog::level::err, "player poll_mpv_property_replies failed: reply store broken") > 0,
                             10000);
    port->throw_on_take = false;
    port->answer("a", 1);
    // The store empties only when a later tick takes the reply, which shows that the timer
    // survived the fault.
    QTRY_VERIFY_WITH_TIMEOUT(port->replies.isEmpty(), 10000);
}

TEST_F(PlayerPanel, AFailingVideoLoadIsClearedAndPassedOnAndAGuardedSeekIsNot)
{
    auto panel = make();
    panel->play_video_file_async(movie(), false, std::nullopt, options_for({stereo(0.5)}));
    answer_probe(*panel);
    // Set after the probe, so the next load goes straight to the command queue and fails inside
    // the call.
    port->throw_on_command = true;
    EXPECT_THROW(panel->play_video_file_async(movie()), std::runtime_error);
    EXPECT_FALSE(panel->media_file);
    EXPECT_TRUE(panel->lavfi_complex().isEmpty());
    EXPECT_EQ(panel->rotation_stage(), "idle");
    // The stop sent to clean up fails on the same port. That second error is only logged, so the
    // caller still receives an exception from the load.
    EXPECT_EQ(sink->count(spdlog::level::err, "stop failed media load: path=/media/A001.mov"), 1);

    // seek_async() keeps the error to itself, while seek() hands it to the caller.
    EXPECT_NO_THROW(panel->seek_async(5.0));
    EXPECT_THROW(panel->seek(5.0), std::runtime_error);
}

CLAVORY_APP_TEST_MAIN()
