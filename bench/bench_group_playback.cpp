// Group playback with the real libmpv: one video and four sound files in one
// group. For several runs it measures the time from a paused seek to the last
// player's playback restart, and the spread of the players' own positions on
// the timeline after 5 s of playing; it prints the median of each.
// Goal: seek under 150 ms, spread under one frame at 25 fps (40 ms).
// Run it on an X display: xvfb-run -a bin/bench_group_playback [runs]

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
    QTest::qWaitForWindowExposed(&window);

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

    // Every player's restarts, counted from the start of each measurement.
    int restarts = 0;
    QList<bool> restarted;
    const QList<Player*> players = manager.players();
    for (int i = 0; i < players.size(); ++i) {
        restarted << false;
        QObject::connect(players[i]->mpv_port(), &MpvPort::playbackRestart, [&, i] {
            if (!restarted[i]) ++restarts;
            restarted[i] = true;
        });
    }
    const auto seek_and_time = [&](double t) {
        restarts = 0;
        std::fill(restarted.begin(), restarted.end(), false);
        QElapsedTimer timer;
        timer.start();
        manager.seek(t);
        const bool all = QTest::qWaitFor([&] { return restarts == players.size(); }, 30000);
        return all ? double(timer.nsecsElapsed()) / 1e6 : -1.0;
    };

    // The first placement loads every file; it is not counted.
    const double first = seek_and_time(1.0);
    std::printf("first placement (loads %d files): %.1f ms\n", int(players.size()), first);

    std::vector<double> seeks, spreads;
    for (int run = 0; run < runs; ++run) {
        const double t = 3.0 + run * 8.0;
        const double ms = seek_and_time(t);
        if (ms < 0) {
            std::fprintf(stderr, "run %d: not every player restarted after the seek\n", run);
            return 1;
        }
        manager.toggle_play_pause();
        QTest::qWait(5000);
        std::vector<double> timeline;
        const auto positions = app_tests::own_positions(players);
        for (int i = 0; i < players.size(); ++i)
            if (players[i]->media_file && positions[i])
                timeline.push_back(players[i]->media_file->timeline_position(*positions[i]));
        manager.toggle_play_pause();
        if (timeline.size() != size_t(players.size())) {
            std::fprintf(stderr, "run %d: %d of %d players answered\n", run, int(timeline.size()), int(players.size()));
            return 1;
        }
        const auto [low, high] = std::minmax_element(timeline.begin(), timeline.end());
        seeks.push_back(ms);
        spreads.push_back((*high - *low) * 1000.0);
        std::printf("run %d: seek to %.1f s %.1f ms, spread after 5 s %.1f ms; video, then sound files:", run, t, ms,
                    spreads.back());
        for (double at : timeline) std::printf(" %.3f", at);
        std::printf("\n");
    }
    std::printf("median seek to last playback restart: %.1f ms (goal < 150 ms)\n", median(seeks));
    std::printf("median spread after 5 s of playing: %.1f ms (goal < 40 ms, one frame at 25 fps)\n", median(spreads));
    bridge.forget();
    return 0;
}
