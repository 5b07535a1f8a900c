// The track panel with a synthetic day: 1,000 segments on 20 tracks over 12
// hours. Prints the time to build the panel's rows and the paint time of one
// frame while the play-head moves, unzoomed and at full zoom.
// Goal: build under 500 ms, a frame under 8 ms (the play-head moves every 10 ms).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "common/managers/configuration_manager.h"
#include "components/slider.h"
#include "track/track_container/track_container.h"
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
void frames(clavory::TrackContainer& panel, int zoom, int frames)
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
    std::printf("frame at zoom %3d: mean %.3f ms, median %.3f ms, worst %.3f ms (%d frames)\n", zoom,
                sum / times.size(), median(times), *std::max_element(times.begin(), times.end()), frames);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const SyncInfo day = track_fixtures::synthetic_day(1000, 20, 12 * 3600.0);

    clavory::TrackContainer panel;
    panel.resize(1600, 900);
    panel.show();
    QApplication::processEvents();

    std::vector<double> builds;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        panel.tracks_frame->set_tracks(day);
        panel.tracks_frame->setEnabled(true);
        QApplication::processEvents();
        builds.push_back(ms_since(start));
        // The rows of the run before are deleted here, outside the measure.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("build of 1000 segments on 20 tracks over 12 h: median %.1f ms, worst %.1f ms (goal < 500 ms)\n",
                median(builds), *std::max_element(builds.begin(), builds.end()));

    frames(panel, 0, 300);
    frames(panel, 100, 300);
    std::printf("goal: a frame under 8 ms\n");
    return 0;
}
