// The track panel with a synthetic day: 1,000 segments on 20 tracks over 12
// hours. Prints the time to build the panel's rows, where that time goes, and
// the paint time of one frame while the play-head moves, unzoomed and at full
// zoom. Goal: build under 300 ms, a frame under 8 ms (the play-head moves every
// 10 ms).
//
// The stages of a build are timed on builds of their own, made step by step:
// emptying both columns, drawing the rows (clip block models, pictures, blocks,
// row controls), then the first pass of the event loop (polish, layout and the
// first paint). The pictures are also timed alone, made one at a time (the
// rows fit them on worker threads while the blocks are built). Every video
// clip has a first frame of the decoder's size, 360 x 200.

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/managers/configuration_manager.h"
#include "common/utils/style_sheet.h"
#include "components/slider.h"
#include "quiet_stdout.h"
#include "resources.h"
#include "track/track_container/track_container.h"
#include "track/tracks/buttons_list_widget.h"
#include "track/tracks/pointer.h"
#include "track_fixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Average and worst paint of one frame over `frames` moves of the play-head.
void frames(const QuietStdout& out, clavory::TrackContainer& panel, int zoom, int frames)
{
    panel.zoom_slider->setValue(zoom);
    // Keep the play-head in sight as playback would.
    QScrollBar* bar = panel.tracks_frame->scroll->horizontalScrollBar();
    QApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const double progress = 0.3 + 0.001 * i;
        const auto start = Clock::now();
        panel.set_overall_progress(progress);
        const int x = panel.tracks_frame->track_frame->pointer()->x();
        if (x < bar->value() || x > bar->value() + bar->pageStep()) bar->setValue(x - bar->pageStep() / 2);
        QApplication::processEvents();
        times.push_back(ms_since(start));
    }
    double sum = 0;
    for (const double t : times) sum += t;
    out.print("  frame at zoom {:3}: mean {:.3f} ms, median {:.3f} ms, worst {:.3f} ms ({} frames)\n", zoom,
              sum / times.size(), median(times), *std::max_element(times.begin(), times.end()), frames);
}

// One build made step by step, each step timed.
std::vector<std::pair<std::string, double>> staged_build(clavory::TracksComposition& tracks, const SyncInfo& day)
{
    std::vector<std::pair<std::string, double>> stage;
    auto start = Clock::now();
    tracks.left_list->clear();
    tracks.track_frame->clear();
    stage.emplace_back("clear both columns", ms_since(start));

    // On empty columns set_tracks does nothing but draw the rows.
    start = Clock::now();
    tracks.set_tracks(day);
    stage.emplace_back("rows (models, pictures, blocks, controls)", ms_since(start));

    start = Clock::now();
    tracks.setEnabled(true);
    QApplication::processEvents();
    stage.emplace_back("polish, layout, first paint", ms_since(start));

    // What the pictures cost alone.
    start = Clock::now();
    for (const auto& row : day.videoSyncTracks)
        for (const SyncFileInfo& segment : row) (void)clavory::TracksComposition::_get_video_icon(*segment.fileInfo);
    stage.emplace_back("  pictures alone, one at a time", ms_since(start));

    start = Clock::now();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    stage.emplace_back("  after: deleting the rows before", ms_since(start));
    return stage;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The library says "~MediaFileInfo()" for every record it frees, up to the exit.
    QuietStdout out;
    // The pictures of the blocks are resources, as in the program.
    clavory::register_resources();
    QApplication app(argc, argv);
    const SyncInfo day = track_fixtures::synthetic_day(1000, 20, 12 * 3600.0);
    // The program's window carries the main style sheet over every panel; its
    // rules are matched against every block, so the panel is measured under it
    // as well as alone.
    const QString main_sheet =
        clavory::get_style_sheet(QCoreApplication::applicationDirPath() + QStringLiteral("/resource/qss/style.qss"));
    if (main_sheet.isEmpty()) out.print("(resource/qss/style.qss beside the benchmark is missing or empty)\n");

    for (const bool styled : {false, true}) {
        QWidget window;
        if (styled) window.setStyleSheet(main_sheet);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* panel = new clavory::TrackContainer();
        layout->addWidget(panel);
        window.resize(1600, 900);
        window.show();
        QApplication::processEvents();
        out.print("{}:\n", styled ? "the panel under the main window's style sheet" : "the panel alone");

        std::vector<double> builds;
        for (int run = 0; run < 5; ++run) {
            const auto start = Clock::now();
            panel->tracks_frame->set_tracks(day);
            panel->tracks_frame->setEnabled(true);
            QApplication::processEvents();
            builds.push_back(ms_since(start));
            // The rows of the run before are deleted here, outside the measure.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        out.print("  build of 1000 segments on 20 tracks over 12 h: median {:.1f} ms, worst {:.1f} ms "
                  "(goal < 300 ms)\n",
                  median(builds), *std::max_element(builds.begin(), builds.end()));

        std::vector<std::pair<std::string, std::vector<double>>> stages;
        for (int run = 0; run < 5; ++run) {
            const auto timed = staged_build(*panel->tracks_frame, day);
            stages.resize(timed.size());
            for (size_t i = 0; i < timed.size(); ++i) {
                stages[i].first = timed[i].first;
                stages[i].second.push_back(timed[i].second);
            }
        }
        out.print("  stages of a build, median of 5:\n");
        for (const auto& [name, times] : stages) out.print("    {:<36} {:8.1f} ms\n", name, median(times));

        // The first zoom to the full after a build has settled: every block
        // then has room for its picture and its name.
        std::vector<double> zooms;
        for (int run = 0; run < 3; ++run) {
            panel->zoom_slider->setValue(0);
            panel->tracks_frame->set_tracks(day);
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Half a second of the loop, as between a sync and a user's zoom:
            // the work the build leaves for the window's spare time is done.
            const auto settle = Clock::now();
            while (ms_since(settle) < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
            const auto start = Clock::now();
            panel->zoom_slider->setValue(100);
            QApplication::processEvents();
            zooms.push_back(ms_since(start));
        }
        panel->zoom_slider->setValue(0);
        out.print("  first zoom to 100 after a settled build: median {:.1f} ms of 3\n", median(zooms));

        frames(out, *panel, 0, 300);
        frames(out, *panel, 100, 300);
    }
    out.print("goal: a frame under 8 ms\n");
    return 0;
}
