// Group playback with the real libmpv: one video and four sound files in one
// group. For several runs it measures the time from a paused seek to the last
// player's playback restart, and the spread of the players' own positions on
// the timeline after 5 s of playing; it prints the median of each.
// Goal: seek under 150 ms, spread under one frame at 25 fps (40 ms). Beside
// the seek it prints when the picture and when the last sound restarted.
// Run it on an X display: xvfb-run -a bin/bench_group_playback [runs]
//
// The spread is of positions at one instant: each player is read straight
// from its libmpv, one after another (a fraction of a millisecond apart), and
// each reading is carried to the instant of the first at the player's speed.
// A sound player's position is its "audio-pts", where its sound is now; its
// "time-pos" is only brought up to date when libmpv next feeds the output,
// often tens of milliseconds late. The picture's "time-pos" names the frame
// queued to be shown next: the frame on screen is the one before, and the
// picture counts at the point of that frame nearest the sound. For comparison
// the old figure is printed too: every "time-pos" asked at once and taken as
// it came.

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QSurfaceFormat>
#include <QTest>
#include <QVBoxLayout>

#include "common/managers/configuration_manager.h"
#include "media_fixtures.h"
#include "playback_test_support.h"
#include "player/player.h"
#include "player/player_sync_manager.h"
#include "lumaview/mpvvideowidget.h"
#include "lumaview/mpvwidget.h"
#include "resources.h"

using namespace clavory;

namespace {

double median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A property read straight from the player's libmpv; none when it has no number.
std::optional<double> read_now(Player* player, const char* name)
{
    QWidget* widget = player->mpv_port()->widget();
    // A video panel's page holds its widget once it has played.
    if (auto* inside = widget->findChild<MpvVideoWidget*>()) widget = inside;
    QVariant value;
    if (auto* video = qobject_cast<MpvVideoWidget*>(widget))
        value = video->property(name);
    else if (auto* audio = qobject_cast<MpvWidget*>(widget))
        value = audio->property(name);
    if (!value.isValid() || value.typeId() == QMetaType::QString || !value.canConvert<double>()) return std::nullopt;
    return value.toDouble();
}

struct Instant {
    double clock = 0;            // the timeline clock at the instant
    std::vector<double> sounds;  // every sound player's timeline position
    double frame_start = 0;      // the span of the frame on screen
    double frame_end = 0;
    bool picture = false;
};

Instant positions_at_one_instant(const PlayerSyncManager& manager, const QList<Player*>& players)
{
    Instant at;
    QElapsedTimer timer;
    timer.start();
    at.clock = manager.live_time();
    for (Player* player : players) {
        if (!player->media_file) continue;
        const double since = double(timer.nsecsElapsed()) / 1e9;
        if (const auto sound = read_now(player, "audio-pts")) {
            at.sounds.push_back(player->media_file->timeline_position(*sound) - since * player->speed());
        } else if (const auto queued = read_now(player, "time-pos")) {
            const double fps = read_now(player, "container-fps").value_or(25);
            at.frame_end = player->media_file->timeline_position(*queued) - since * player->speed();
            at.frame_start = at.frame_end - 1.0 / fps;
            at.picture = true;
        }
    }
    return at;
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_group_playback draws with OpenGL: run it under xvfb-run -a\n");
        return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    QSurfaceFormat::setDefaultFormat(format);
    fixtures::TempDir folder;
    use_settings_folder(QString::fromStdString(folder.file("settings")));
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    register_resources();

    const std::string clip = folder.file("A001.mov");
    std::vector<std::string> sounds;
    bool made = fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=640x360:rate=25:duration=60", "-c:v", "mpeg4",
                                     "-q:v", "5", clip});
    for (int i = 0; i < 4; ++i) {
        sounds.push_back(folder.file("S0" + std::to_string(i + 1) + ".wav"));
        made = made && fixtures::runFfmpeg({"-f", "lavfi", "-i",
                                            "sine=frequency=" + std::to_string(220 * (i + 1)) + ":duration=60", "-ac",
                                            "2", "-ar", "48000", sounds.back()});
    }
    if (!made) {
        std::fprintf(stderr, "ffmpeg could not make the media\n");
        return 1;
    }

    auto& bridge = app_tests::SyncBridge::installed();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* video = new Player(&window);
    layout->addWidget(video);
    video->mpv_port()->set_property_async("ao", QStringLiteral("null"));
    PlayerSyncManager manager(video);
    window.resize(800, 560);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "the window was not shown in time\n");

    const auto movie = app_tests::movie(clip, 60, 25);
    const SyncFileInfo v = app_tests::segment(movie, 0, 60);
    VectorSyncFileInfos audio;
    std::vector<SyncFileInfo> members{v};
    for (const std::string& path : sounds) {
        audio.push_back({app_tests::segment(app_tests::sound(path, 60, 25), 0, 60, 0, 1)});
        members.push_back(audio.back().front());
    }
    bridge.sync_to(app_tests::sync_result({{v}}, audio, {{0, 60, members}}));
    for (const auto& player : manager.audio_players) player->mpv_port()->set_property_async("ao", QStringLiteral("null"));

    // Every player's restarts, counted from the start of each measurement, and
    // when each player's first one came (the picture first, then the sounds).
    int restarts = 0;
    QList<bool> restarted;
    std::vector<double> restart_ms;
    QElapsedTimer timer;
    const QList<Player*> players = manager.players();
    for (int i = 0; i < players.size(); ++i) {
        restarted << false;
        restart_ms.push_back(0);
        QObject::connect(players[i]->mpv_port(), &MpvPort::playbackRestart, [&, i] {
            if (!restarted[i]) {
                ++restarts;
                restart_ms[size_t(i)] = double(timer.nsecsElapsed()) / 1e6;
            }
            restarted[i] = true;
        });
    }
    const auto seek_and_time = [&](double t) {
        restarts = 0;
        std::fill(restarted.begin(), restarted.end(), false);
        timer.start();
        manager.seek(t);
        const bool all = QTest::qWaitFor([&] { return restarts == players.size(); }, 30000);
        return all ? double(timer.nsecsElapsed()) / 1e6 : -1.0;
    };

    // The first placement loads every file; it is not counted.
    const double first = seek_and_time(1.0);
    std::printf("first placement (loads %d files): %.1f ms\n", int(players.size()), first);

    std::vector<double> seeks, spreads, old_spreads, clock_offsets, picture_restarts, sound_restarts;
    for (int run = 0; run < runs; ++run) {
        const double t = 3.0 + run * 8.0;
        const double ms = seek_and_time(t);
        if (ms < 0) {
            std::fprintf(stderr, "run %d: not every player restarted after the seek\n", run);
            return 1;
        }
        picture_restarts.push_back(restart_ms.front());
        sound_restarts.push_back(*std::max_element(restart_ms.begin() + 1, restart_ms.end()));
        std::printf("run %d: restarts after the seek: picture %.1f ms, sounds", run, restart_ms.front());
        for (size_t i = 1; i < restart_ms.size(); ++i) std::printf(" %.1f", restart_ms[i]);
        std::printf(" ms\n");
        manager.toggle_play_pause();
        QTest::qWait(5000);
        const Instant now = positions_at_one_instant(manager, players);
        std::vector<double> timeline;
        const auto positions = app_tests::own_positions(players);
        for (int i = 0; i < players.size(); ++i)
            if (players[i]->media_file && positions[i])
                timeline.push_back(players[i]->media_file->timeline_position(*positions[i]));
        manager.toggle_play_pause();
        if (timeline.size() != size_t(players.size()) || now.sounds.size() + 1 != size_t(players.size()) ||
            !now.picture) {
            std::fprintf(stderr, "run %d: not every player answered\n", run);
            return 1;
        }
        const auto [old_low, old_high] = std::minmax_element(timeline.begin(), timeline.end());
        old_spreads.push_back((*old_high - *old_low) * 1000.0);

        // The picture counts at the point of its frame on screen nearest the sound.
        std::vector<double> at = now.sounds;
        const double sound = median(now.sounds);
        const double picture = std::clamp(sound, now.frame_start, std::nextafter(now.frame_end, now.frame_start));
        at.push_back(picture);
        const auto [low, high] = std::minmax_element(at.begin(), at.end());
        double off_clock = 0;
        for (double p : at) off_clock = std::max(off_clock, std::abs(p - now.clock));
        seeks.push_back(ms);
        spreads.push_back((*high - *low) * 1000.0);
        clock_offsets.push_back(off_clock * 1000.0);
        std::printf("run %d: seek to %.1f s %.1f ms; after 5 s: spread %.1f ms, furthest from the clock %.1f ms "
                    "(old figure %.1f ms); clock %.4f, frame on screen %.3f to %.3f, sound files:",
                    run, t, ms, spreads.back(), clock_offsets.back(), old_spreads.back(), now.clock, now.frame_start,
                    now.frame_end);
        for (double p : now.sounds) std::printf(" %.4f", p);
        std::printf("\n");
    }
    std::printf("median seek to last playback restart: %.1f ms (goal < 150 ms)\n", median(seeks));
    std::printf("  of which: median restart of the picture %.1f ms, of the last sound %.1f ms\n",
                median(picture_restarts), median(sound_restarts));
    std::printf("median spread after 5 s of playing: %.1f ms (goal < 40 ms, one frame at 25 fps)\n", median(spreads));
    std::printf("median furthest player from the timeline clock: %.1f ms\n", median(clock_offsets));
    std::printf("median spread by the old figure (time-pos as each player last updated it): %.1f ms\n",
                median(old_spreads));
    bridge.forget();
    return 0;
}
