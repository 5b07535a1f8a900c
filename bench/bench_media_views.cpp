// The media panel's views under a large import: 2,000 synthetic clips reach the
// list and the grid one record per queued report, as the bridge hands them
// out, first in path order and then in reverse. For each run it prints the
// GUI thread's busy time (every event handled, the layout and painting of the
// shown panel included) and the longest single event the loop spent on.
// Goal: 2,000 clips shown in under 2 s of GUI time, no event over 100 ms.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

#include "avlist/av_grid.h"
#include "avlist/av_list.h"
#include "avlist/av_list_manager.h"
#include "avlist/av_list_mode.h"
#include "common/vantor_wrapper.h"
#include "quiet_stdout.h"
#include "resources.h"

using namespace clavory;
using Clock = std::chrono::steady_clock;

namespace {

const int kClips = qEnvironmentVariableIsSet("BENCH_CLIPS") ? qEnvironmentVariableIntValue("BENCH_CLIPS") : 2000;

// Times every event the GUI thread handles at the top of its loop.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --_depth;
            return handled;
        }
        const auto start = Clock::now();
        const bool handled = QApplication::notify(receiver, event);
        const auto spent = Clock::now() - start;
        --_depth;
        busy += spent;
        longest = std::max(longest, std::chrono::duration_cast<Clock::duration>(spent));
        return handled;
    }

    void reset()
    {
        busy = {};
        longest = {};
    }

    Clock::duration busy{};
    Clock::duration longest{};

private:
    int _depth = 0;
};

// A bridge without a library that reports the records as an import run does.
class BenchBridge : public VantorWrapper {
public:
    BenchBridge() : VantorWrapper(WithoutLibrary{}) {}

    void deliver(const MediaFileInfoPtr& record)
    {
        _media_infos.insert(QString::fromStdString(record->sourceURL), record);
        emit imported({record});
    }
    void finish()
    {
        emit import_finished(_media_infos.keys());
        emit files_changed();
    }
    void forget() { _media_infos.clear(); }
};

std::vector<MediaFileInfoPtr> make_records()
{
    std::vector<MediaFileInfoPtr> records;
    records.reserve(kClips);
    for (int i = 0; i < kClips; ++i) {
        auto record = std::make_shared<MediaFileInfo>();
        char name[32];
        std::snprintf(name, sizeof name, "%s%03d_C%03d.%s", i % 3 == 0 ? "Sound_" : "A", i / 20, i % 20,
                      i % 3 == 0 ? "wav" : "mov");
        record->file = name;
        record->sourceURL = std::string("/bench/day/") + name;
        record->timeCode.fileTC = "10:00:00:00";
        record->timeCode.fileTcFPS = 25;
        record->timeCode.audioTC = "10:00:01:00";
        record->timeCode.audioTcFPS = 25;
        if (i % 3 != 0) {
            VideoTrack track;
            track.codecName = "h264";
            track.videoWidth = 1920;
            track.videoHeight = 1080;
            track.frameRate = 25;
            record->videoTracks = {track};
            record->imageWidth = 320;
            record->imageHeight = 180;
            record->imageData.assign(320u * 180u * 4u, static_cast<uint8_t>(40 + i % 200));
        }
        records.push_back(record);
    }
    std::sort(records.begin(), records.end(),
              [](const auto& a, const auto& b) { return a->sourceURL < b->sourceURL; });
    return records;
}

struct Result {
    double busy_ms;
    double wall_ms;
    double longest_ms;
};

// Reports the records from a worker thread, one queued delivery each, and runs
// the loop until the last one and the end of the run have been handled.
Result run(TimedApplication& app, BenchBridge& bridge, QWidget& shown, const std::vector<MediaFileInfoPtr>& records)
{
    app.processEvents();
    app.reset();
    const auto start = Clock::now();
    std::thread worker([&] {
        for (const auto& record : records) {
            QMetaObject::invokeMethod(&bridge, [&bridge, record] { bridge.deliver(record); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(&bridge, [&bridge, &app] {
            bridge.finish();
            QMetaObject::invokeMethod(&app, [&app] { app.exit(0); }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    });
    app.exec();
    worker.join();
    shown.repaint();  // the last layout and paint of what the user sees
    app.processEvents();
    const auto wall = Clock::now() - start;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    return {ms(app.busy), ms(wall), ms(app.longest)};
}

// Switches the filled panel to the grid and runs the loop until the grid has
// shown all its tiles.
Result switch_to_grid(TimedApplication& app, AVListManager& panel)
{
    app.processEvents();
    app.reset();
    const auto start = Clock::now();
    QMetaObject::invokeMethod(&panel, [&panel] { panel.switch_list_mode(AVListMode::Grid); }, Qt::QueuedConnection);
    // Done when a pass of the loop finds every tile shown.
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, &app, [&] {
        const auto& tiles = panel.avgrid->tiles();
        if (std::all_of(tiles.begin(), tiles.end(), [](const QWidget* tile) { return tile->isVisible(); })) app.exit(0);
    });
    done.start(0);
    app.exec();
    done.stop();
    panel.repaint();
    app.processEvents();
    const auto wall = Clock::now() - start;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    return {ms(app.busy), ms(wall), ms(app.longest)};
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QuietStdout quiet;
    register_resources();
    TimedApplication app(argc, argv);
    BenchBridge bridge;
    VantorWrapper::set_instance_for_tests(&bridge);

    const std::vector<MediaFileInfoPtr> ordered = make_records();
    const std::vector<MediaFileInfoPtr> reversed(ordered.rbegin(), ordered.rend());

    struct Setup {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Setup setups[] = {
        {"list view", [] { return std::make_unique<AVList>(); }},
        {"grid view", [] { return std::make_unique<AVGrid>(); }},
        {"panel, list and grid", [] { return std::make_unique<AVListManager>(); }},
    };
    quiet.print("{} clips, one queued report each\n", kClips);
    quiet.print("{:<22} {:<12} {:>12} {:>12} {:>14}\n", "views", "order", "GUI ms", "wall ms", "longest ms");
    bool met = true;
    // BENCH_VIEWS=list, grid or panel runs only the setups whose name holds it.
    const QString only = qEnvironmentVariable("BENCH_VIEWS");
    for (const Setup& setup : setups) {
        if (!only.isEmpty() && !QString::fromLatin1(setup.name).contains(only)) continue;
        for (const auto* records : {&ordered, &reversed}) {
            bridge.forget();
            auto widget = setup.make();
            widget->resize(850, 620);
            widget->show();
            const Result result = run(app, bridge, *widget, *records);
            met = met && result.busy_ms < 2000 && result.longest_ms < 100;
            quiet.print("{:<22} {:<12} {:>12.1f} {:>12.1f} {:>14.1f}\n", setup.name,
                        records == &ordered ? "path order" : "reverse", result.busy_ms, result.wall_ms,
                        result.longest_ms);
            if (auto* panel = dynamic_cast<AVListManager*>(widget.get())) {
                const Result shown = switch_to_grid(app, *panel);
                met = met && shown.longest_ms < 100;
                quiet.print("{:<22} {:<12} {:>12.1f} {:>12.1f} {:>14.1f}\n", "  then the grid shown", "", shown.busy_ms,
                            shown.wall_ms, shown.longest_ms);
            }
            widget.reset();
            app.processEvents();
        }
    }
    quiet.print("goal (under 2,000 ms of GUI time, no event over 100 ms): {}\n", met ? "met" : "missed");
    VantorWrapper::set_instance_for_tests(nullptr);
    return 0;
}
