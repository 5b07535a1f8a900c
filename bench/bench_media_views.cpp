// The media panel's views under a large import and a large removal.
//
// Import: 2,000 synthetic clips (BENCH_CLIPS) reach the list and the grid one
// record per queued report, as the bridge hands them out, in path order, in
// reverse (the order the import workers finish in) and shuffled; two clips in
// three are movies whose first frame has the decoder's size, 360 x 200. For each run
// it prints the GUI thread's busy time (every event handled, the layout and
// painting of the shown view included) and the longest single event the loop
// spent on. Then the same for 1,000, 2,000, 4,000 and 8,000 clips
// (BENCH_COUNTS, comma-separated; "none" skips it), with the cost per clip,
// which must not grow with the count.
// Goal: 2,000 clips in reverse and in shuffled order each under 1 s of GUI time
// for the list and for the grid, no event over 100 ms.
// Then arrivals one pass of the loop apart, each laid out and painted before the
// next, in reverse order: the last 200 of 1,000 and of 8,000 clips cost the same
// each (BENCH_PACED=0 skips it).
//
// Removal: 3,000 clips (BENCH_REMOVE) in both views of the panel and synced on
// the track panel, all selected in the list, then in the grid (Ctrl+A) and
// removed (Delete), until the loop has nothing left to do; beside the longest
// event, the longest pass of the loop (how late a 5 ms timer came).
// Goal: under 1 s of GUI time, no pass of the loop over 100 ms.
//
// BENCH_VIEWS=list, grid or panel runs only the import setups whose name holds it.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <random>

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
#include "track/track_container/track_container.h"
#include "track_fixtures.h"

using namespace clavory;
using Clock = std::chrono::steady_clock;

namespace {

int env_int(const char* name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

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
    void forget()
    {
        _media_infos.clear();
        _sync_info.reset();
    }
    // The clips of a sync result, kept and shown, then the result itself.
    void fill_and_sync(const SyncInfo& result)
    {
        for (const auto& [path, record] : result.fileInfoMap) deliver(record);
        finish();
        _sync_info = result;
        emit sync_succeed(*_sync_info);
    }
};

// `count` clips in path order: two in three movies with a first frame of the
// decoder's size, 360 x 200, the rest sounds.
std::vector<MediaFileInfoPtr> make_records(int count)
{
    std::vector<MediaFileInfoPtr> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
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
            record->imageWidth = 360;
            record->imageHeight = 200;
            record->imageData.assign(360u * 200u * 4u, static_cast<uint8_t>(40 + i % 200));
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
    double stall_ms = 0;  // the longest a 5 ms timer came late: the passes of the loop the window could not answer in
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the loop until a pass of 50 ms finds under 1 ms of work: what a run left
// for later passes (layouts, pictures, deferred deletions) is counted with it.
void settle(TimedApplication& app)
{
    for (;;) {
        const auto before = app.busy;
        QTimer::singleShot(50, &app, [&app] { app.exit(0); });
        app.exec();
        if (ms(app.busy - before) < 1.0) return;
    }
}

// Reports the records from a worker thread, one queued delivery each, and runs
// the loop until the last one, the end of the run and the work they left have
// been handled.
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
    const auto done = Clock::now();
    QMetaObject::invokeMethod(&shown, [&shown] { shown.repaint(); }, Qt::QueuedConnection);  // what the user sees
    settle(app);
    return {ms(app.busy), ms(done - start), ms(app.longest)};
}

// Switches the filled panel to the grid and runs the loop until the grid has
// shown its tiles in sight.
Result switch_to_grid(TimedApplication& app, AVListManager& panel)
{
    app.processEvents();
    app.reset();
    const auto start = Clock::now();
    QMetaObject::invokeMethod(&panel, [&panel] { panel.switch_list_mode(AVListMode::Grid); }, Qt::QueuedConnection);
    settle(app);
    return {ms(app.busy), ms(Clock::now() - start), ms(app.longest)};
}

// Runs `command` as a queued event, as a key press would, and the loop until
// the work it left has been done.
Result timed_command(TimedApplication& app, const std::function<void()>& command)
{
    app.processEvents();
    app.reset();
    double stall = 0;
    auto last = Clock::now();
    QTimer meter;
    meter.setTimerType(Qt::PreciseTimer);
    QObject::connect(&meter, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        stall = std::max(stall, ms(now - last) - 5.0);
        last = now;
    });
    meter.start(5);
    const auto start = Clock::now();
    QTimer::singleShot(0, &app, command);
    settle(app);
    meter.stop();
    return {ms(app.busy), ms(Clock::now() - start), ms(app.longest), stall};
}

std::vector<MediaFileInfoPtr> shuffled(std::vector<MediaFileInfoPtr> records)
{
    std::mt19937 random(20261219);
    std::shuffle(records.begin(), records.end(), random);
    return records;
}

std::vector<int> counts_to_scale()
{
    const QString given = qEnvironmentVariable("BENCH_COUNTS", QStringLiteral("1000,2000,4000,8000"));
    std::vector<int> counts;
    for (const QString& part : given.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const int count = part.trimmed().toInt(); count > 0) counts.push_back(count);
    return counts;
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
    bool met = true;

    // ---- import: every view in every order
    const int clips = env_int("BENCH_CLIPS", 2000);
    const std::vector<MediaFileInfoPtr> ordered = make_records(clips);
    const std::vector<MediaFileInfoPtr> reversed(ordered.rbegin(), ordered.rend());
    const std::vector<MediaFileInfoPtr> random = shuffled(ordered);
    struct Order {
        const char* name;
        const std::vector<MediaFileInfoPtr>* records;
    };
    const Order orders[] = {{"path order", &ordered}, {"reverse", &reversed}, {"shuffled", &random}};

    struct Setup {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Setup setups[] = {
        {"list view", [] { return std::make_unique<AVList>(); }},
        {"grid view", [] { return std::make_unique<AVGrid>(); }},
        {"panel, list and grid", [] { return std::make_unique<AVListManager>(); }},
    };
    auto import_into = [&](const Setup& setup, const std::vector<MediaFileInfoPtr>& records) {
        bridge.forget();
        auto widget = setup.make();
        widget->resize(850, 620);
        widget->show();
        const Result result = run(app, bridge, *widget, records);
        return std::pair{std::move(widget), result};
    };
    auto close = [&](std::unique_ptr<QWidget> widget) {
        widget.reset();
        app.processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    quiet.print("{} clips, one queued report each\n", clips);
    quiet.print("{:<22} {:<12} {:>12} {:>12} {:>14}\n", "views", "order", "GUI ms", "wall ms", "longest ms");
    const QString only = qEnvironmentVariable("BENCH_VIEWS");
    for (const Setup& setup : setups) {
        if (!only.isEmpty() && !QString::fromLatin1(setup.name).contains(only)) continue;
        for (const Order& order : orders) {
            auto [widget, result] = import_into(setup, *order.records);
            const bool view = std::string(setup.name) != "panel, list and grid";
            if (view && order.records != &ordered) met = met && result.busy_ms < 1000;
            met = met && result.longest_ms < 100;
            quiet.print("{:<22} {:<12} {:>12.1f} {:>12.1f} {:>14.1f}\n", setup.name, order.name, result.busy_ms,
                        result.wall_ms, result.longest_ms);
            if (auto* panel = dynamic_cast<AVListManager*>(widget.get())) {
                const Result shown = switch_to_grid(app, *panel);
                met = met && shown.longest_ms < 100;
                quiet.print("{:<22} {:<12} {:>12.1f} {:>12.1f} {:>14.1f}\n", "  then the grid shown", "", shown.busy_ms,
                            shown.wall_ms, shown.longest_ms);
            }
            close(std::move(widget));
        }
    }

    // ---- import: the cost per clip as the count grows
    const std::vector<int> counts = counts_to_scale();
    if (!counts.empty()) {
        quiet.print("\ncost per clip as the count grows (GUI time)\n");
        quiet.print("{:<12} {:<12} {:>8} {:>12} {:>12} {:>14}\n", "view", "order", "clips", "GUI ms", "us per clip",
                    "longest ms");
    }
    for (const int count : counts) {
        const std::vector<MediaFileInfoPtr> day = make_records(count);
        const std::vector<MediaFileInfoPtr> backwards(day.rbegin(), day.rend());
        const std::vector<MediaFileInfoPtr> mixed = shuffled(day);
        for (const Setup& setup : {setups[0], setups[1]}) {
            for (const Order& order : {Order{"reverse", &backwards}, Order{"shuffled", &mixed}}) {
                auto [widget, result] = import_into(setup, *order.records);
                quiet.print("{:<12} {:<12} {:>8} {:>12.1f} {:>12.1f} {:>14.1f}\n", setup.name, order.name, count,
                            result.busy_ms, result.busy_ms * 1000.0 / count, result.longest_ms);
                close(std::move(widget));
            }
        }
    }

    // ---- import: arrivals one pass of the loop apart, each shown before the next
    // comes (a library slower than the window): the last 200 of 1,000 and of 8,000
    if (env_int("BENCH_PACED", 1) != 0) {
        quiet.print("\nthe last 200 arrivals, each laid out and painted before the next (GUI time)\n");
        quiet.print("{:<12} {:>8} {:>12} {:>14}\n", "view", "clips", "us each", "longest ms");
    }
    for (const int count : {1000, 8000}) {
        if (env_int("BENCH_PACED", 1) == 0) break;
        const std::vector<MediaFileInfoPtr> day = make_records(count);
        const std::vector<MediaFileInfoPtr> backwards(day.rbegin(), day.rend());
        const size_t paced = 200;
        for (const Setup& setup : {setups[0], setups[1]}) {
            bridge.forget();
            auto widget = setup.make();
            widget->resize(850, 620);
            widget->show();
            for (size_t at = 0; at + paced < backwards.size(); ++at) bridge.deliver(backwards[at]);
            settle(app);
            app.reset();
            for (size_t at = backwards.size() - paced; at < backwards.size(); ++at) {
                QTimer::singleShot(0, &bridge, [&bridge, record = backwards[at]] { bridge.deliver(record); });
                app.processEvents();
                app.processEvents();  // the layout and the paint the arrival asked for
            }
            settle(app);
            quiet.print("{:<12} {:>8} {:>12.1f} {:>14.1f}\n", setup.name, count, ms(app.busy) * 1000.0 / paced,
                        ms(app.longest));
            close(std::move(widget));
        }
    }

    // ---- removal: Ctrl+A then Delete on a filled, synced panel, in the list and in the grid
    const int removed = env_int("BENCH_REMOVE", 3000);
    if (removed > 0) {
        quiet.print("\nremoval of {} clips from the filled panel, synced on the track panel\n", removed);
        quiet.print("{:<22} {:>12} {:>12} {:>14} {:>10}\n", "step", "GUI ms", "wall ms", "longest ms", "stall ms");
    }
    for (const QString& mode : {AVListMode::List, AVListMode::Grid}) {
        if (removed <= 0) break;
        bridge.forget();
        const SyncInfo day = track_fixtures::synthetic_day(removed, 20, 12 * 3600.0);
        auto panel = std::make_unique<AVListManager>();
        panel->resize(850, 620);
        panel->show();
        auto tracks = std::make_unique<TrackContainer>();
        tracks->resize(1400, 400);
        tracks->show();
        bridge.fill_and_sync(day);
        panel->switch_list_mode(mode);
        settle(app);
        const Result select = timed_command(app, [&] { panel->select_all(); });
        const Result remove = timed_command(app, [&] { panel->remove_files(); });
        const bool gone = panel->avlist->item_count() == 0 && panel->avgrid->item_count() == 0;
        met = met && gone && select.busy_ms + remove.busy_ms < 1000 && select.stall_ms < 100 && remove.stall_ms < 100;
        const std::string in = " in the " + mode.toStdString() + (gone ? "" : " (clips left!)");
        for (const auto& [step, result] : {std::pair{"Ctrl+A", select}, std::pair{"Delete", remove}}) {
            quiet.print("{:<22} {:>12.1f} {:>12.1f} {:>14.1f} {:>10.1f}\n", step + in, result.busy_ms, result.wall_ms,
                        result.longest_ms, result.stall_ms);
        }
        tracks.reset();
        close(std::move(panel));
    }

    quiet.print("goal (2,000 clips in reverse and shuffled under 1,000 ms of GUI time per view, no event over "
                "100 ms; the removal under 1,000 ms, no stall over 100 ms): {}\n",
                met ? "met" : "missed");
    VantorWrapper::set_instance_for_tests(nullptr);
    return 0;
}
