// An import of 1,000 short, small clips through the real window against the
// library's own import of the same files. The clips (750 QuickTime movies with
// a timecode track, copies of 25 made with ffmpeg, and 250 broadcast-wave files)
// are made once in a temporary folder; each measurement runs in a fresh process
// of this program, so its peak memory is its own:
//   library  Vantor::importFiles of the folder's files, to its finish callback
//   window   the window as `main` builds it (start_program), the folder dropped on
//            the media panel, until the progress dialog has closed and the list
//            shows every clip
// For each: the wall time (median of the runs), the longest stall of the GUI
// event loop (the window only: the largest lateness of a 5 ms timer, which also
// fires inside the progress dialog's own loop, with the number of clips the list
// gained meanwhile), the GUI thread's processor time, and the peak memory
// (ru_maxrss). Then the window removes every clip as Ctrl+A and Backspace do:
// the GUI thread's processor time until the list is empty and the loop has
// settled, and the longest stall meanwhile.
// Goal: the window adds under 20 % to the library's time, no stall over 100 ms,
// memory under 1 GiB; the removal under 1 s of GUI time, no stall over 100 ms.
// Last, a cancelled import of 10,000 files (links to 25 movies, one file in 20
// unreadable) dropped on the window: Cancel is pressed once 300 files are done,
// and the GUI thread's processor time from the press until the progress dialog
// has closed and the loop has settled is measured, with the longest stall
// meanwhile; nearly every file brings no record back, some of them failed.
// Runs on an X display (under xvfb-run when none is set):
// bench_window_import [runs] [clips] [files of the cancelled import]
// For a profiler: bench_window_import --make <folder> <clips>, then
// bench_window_import --library|--window <folder>/day <clips>; likewise
// --make-cancelled <folder> <files>, then --cancel <folder>/big.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "application.h"
#include "app.h"
#include "avlist/av_list.h"
#include "avlist/av_list_manager.h"
#include "avlist/import_loading_dialog.h"
#include "common/managers/dialog_manager.h"
#include "common/utils/platform.h"
#include "common/vantor_wrapper.h"
#include "child_process.h"
#include "main_window.h"
#include "media_fixtures.h"
#include "on_a_display.h"
#include "quiet_stdout.h"
#include "start_up.h"
#include "vantor.h"


namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double thread_cpu_ms()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double peak_mb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// ------------------------------------------------------------------ the clips

bool make_clips(const fs::path& folder, int clips)
{
    constexpr int kBases = 25;
    const int movies = clips * 3 / 4;
    std::vector<std::string> bases;
    for (int i = 0; i < kBases; ++i) {
        char timecode[16];
        std::snprintf(timecode, sizeof timecode, "%02d:%02d:00:00", 10 + i / 6, (i % 6) * 10);
        const std::string base = (folder / ("base_" + std::to_string(i) + ".mov")).string();
        if (!fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi",
                                  "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "mpeg4", "-c:a",
                                  "pcm_s16le", "-timecode", timecode, base}))
            return false;
        bases.push_back(base);
    }
    fs::create_directories(folder / "day" / "CAM_A");
    fs::create_directories(folder / "day" / "SOUND");
    std::error_code error;
    for (int i = 0; i < movies; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "A%03d_C%03d.mov", i / 100, i % 100);
        fs::copy_file(bases[static_cast<size_t>(i % kBases)], folder / "day" / "CAM_A" / name, error);
        if (error) return false;
    }
    for (int i = 0; i < clips - movies; ++i) {
        fixtures::WaveSpec wave;
        wave.channels = 2;
        wave.bits = 24;
        wave.bextDescription = "sSPEED=025.00-ND\r\nsTAPE=DAY01\r\n";
        wave.timeReference = (36000 + uint64_t(i) * 60) * 48000;
        wave.dataBytes = 48000 * 2 * 3;
        char name[32];
        std::snprintf(name, sizeof name, "T%04d.wav", i);
        if (!fixtures::writeFile((folder / "day" / "SOUND" / name).string(), fixtures::broadcastWave(wave)))
            return false;
    }
    for (const auto& base : bases) fs::remove(base);
    return true;
}

// `files` names under <folder>/big: links to 25 one-second movies (copies where
// the file system makes no links), every 20th an unreadable file.
bool make_cancelled_import(const fs::path& folder, int files)
{
    constexpr int kBases = 25;
    std::vector<fs::path> bases;
    for (int i = 0; i < kBases; ++i) {
        const fs::path base = folder / ("base_" + std::to_string(i) + ".mov");
        if (!fixtures::runFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mpeg4",
                                  "-timecode", "10:00:00:00", base.string()}))
            return false;
        bases.push_back(base);
    }
    const fs::path big = folder / "big" / "CAM_B";
    fs::create_directories(big);
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "B%03d_C%03d.mov", i / 100, i % 100);
        const fs::path file = big / name;
        if (i % 20 == 7) {
            if (!fixtures::writeFile(file.string(), std::string(4096, '\x5a'))) return false;
            continue;
        }
        std::error_code error;
        fs::create_hard_link(bases[static_cast<size_t>(i % kBases)], file, error);
        if (error) fs::copy_file(bases[static_cast<size_t>(i % kBases)], file, error);
        if (error) return false;
    }
    return true;
}

std::vector<std::string> files_of(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// ------------------------------------------------------------ the measurements

struct Figures {
    double wall_ms = 0;
    double stall_ms = 0;
    int stall_rows = 0;  // clips the list gained during the longest stall
    double gui_cpu_ms = 0;  // the GUI thread's processor time during the import
    double peak_mb = 0;
    int clips = 0;
    double removal_cpu_ms = 0;  // the GUI thread's processor time removing every clip
    double removal_stall_ms = 0;
};

// The one line a measuring run writes, past the library's notices.
void report(const QuietStdout& out, const Figures& f)
{
    out.print("figures {:.1f} {:.1f} {:.1f} {} {} {:.1f} {:.1f} {:.1f}\n", f.wall_ms, f.stall_ms, f.peak_mb, f.clips,
              f.stall_rows, f.gui_cpu_ms, f.removal_cpu_ms, f.removal_stall_ms);
}

// The library alone, as the bridge calls it.
int library_run(const fs::path& day)
{
    QuietStdout quiet;
    const std::vector<std::string> files = files_of(day);
    Vantor library;
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    int imported = 0;
    const auto start = Clock::now();
    library.importFiles(
        files,
        [&](const std::shared_ptr<MediaFileInfo>& record) {
            std::lock_guard lock(mutex);
            if (record) ++imported;
        },
        [&] {
            std::lock_guard lock(mutex);
            finished = true;
            ended.notify_all();
        });
    std::unique_lock lock(mutex);
    ended.wait(lock, [&] { return finished; });
    Figures figures;
    figures.wall_ms = ms_since(start);
    figures.clips = imported;
    lock.unlock();
    figures.peak_mb = peak_mb();
    report(quiet, figures);
    return 0;
}

// The folder dropped on the media panel, as a user drags it there.
void drop_folder(QWidget* panel, const fs::path& folder)
{
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.string()))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &drop);
}

// The media panel of the window once the window has shown and settled.
clavory::AVListManager* settled_media_panel(QCoreApplication& app, const clavory::StartedProgram& started)
{
    auto* panel = qobject_cast<clavory::AVListManager*>(started.window->app()->avlist);
    if (!panel) return nullptr;
    const auto settle = Clock::now();
    while (ms_since(settle) < 1000) app.processEvents(QEventLoop::AllEvents, 50);
    return panel;
}

// The window as the program builds it, the folder dropped on its media panel.
int window_run(int argc, char** argv, const fs::path& day, int expected)
{
    clavory::prepare_start_up();
    clavory::Application app(argc, argv);
    QuietStdout quiet;
    clavory::StartedProgram started = clavory::start_program(clavory::application_data_path());
    if (!started.window) return 2;
    auto* panel = settled_media_panel(app, started);
    if (!panel) return 3;

    // The stall meter: how late a 5 ms timer fires, in every loop that runs.
    double stall = 0;
    int stall_rows = 0;
    int rows_then = 0;
    Clock::time_point last = Clock::now();
    QTimer meter;
    meter.setTimerType(Qt::PreciseTimer);
    meter.setInterval(5);
    QObject::connect(&meter, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        const double late = std::chrono::duration<double, std::milli>(now - last).count() - 5.0;
        const int rows = static_cast<int>(panel->avlist->items().size());
        if (late > stall) {
            stall = late;
            stall_rows = rows - rows_then;
        }
        rows_then = rows;
        last = now;
    });

    Figures figures;
    const auto start = Clock::now();
    const double cpu_start = thread_cpu_ms();
    QTimer::singleShot(0, [&] {
        last = Clock::now();
        meter.start();
        drop_folder(panel, day);
    });
    QTimer done;
    done.setInterval(10);
    QObject::connect(&done, &QTimer::timeout, [&] {
        const bool dialog = clavory::DialogManager::instance().has_dialog_show();
        const int rows = static_cast<int>(panel->avlist->items().size());
        if (dialog || rows < expected) return;
        figures.wall_ms = ms_since(start);
        figures.gui_cpu_ms = thread_cpu_ms() - cpu_start;
        figures.clips = rows;
        app.exit(0);
    });
    done.start();
    app.exec();
    meter.stop();
    done.stop();
    figures.stall_ms = stall;
    figures.stall_rows = stall_rows;
    figures.peak_mb = peak_mb();

    // Every clip removed as Ctrl+A and Backspace do, each a pass of the loop of
    // its own, until the list is empty and the loop has settled.
    clavory::App* shell = started.window->app();
    stall = 0;
    const double removal_start = thread_cpu_ms();
    QTimer::singleShot(0, [&] {
        last = Clock::now();
        meter.start();
        emit shell->select_all_requested();
    });
    QTimer::singleShot(0, [&] { emit shell->remove_requested(); });
    std::optional<Clock::time_point> emptied;
    QTimer settled;
    settled.setInterval(10);
    QObject::connect(&settled, &QTimer::timeout, [&] {
        if (!panel->avlist->items().isEmpty()) return;
        if (!emptied) emptied = Clock::now();
        if (ms_since(*emptied) >= 300) app.exit(0);
    });
    settled.start();
    app.exec();
    meter.stop();
    figures.removal_cpu_ms = thread_cpu_ms() - removal_start;
    figures.removal_stall_ms = stall;
    report(quiet, figures);
    started.window->close();
    return 0;
}

struct CancelFigures {
    double gui_cpu_ms = 0;  // the GUI thread's processor time from the press of Cancel to the settled loop
    double stall_ms = 0;    // the longest stall meanwhile
    int done = 0;           // files done when Cancel was pressed
    int failed = 0;         // files the import reported as failed
    int shown = 0;          // clips the list shows at the end
};

// The window as the program builds it, the folder `big` dropped on its media
// panel and the import cancelled once 300 files are done.
int cancel_run(int argc, char** argv, const fs::path& big)
{
    constexpr int kDoneBeforeCancel = 300;
    clavory::prepare_start_up();
    clavory::Application app(argc, argv);
    QuietStdout quiet;
    clavory::StartedProgram started = clavory::start_program(clavory::application_data_path());
    if (!started.window) return 2;
    auto* panel = settled_media_panel(app, started);
    if (!panel) return 3;

    CancelFigures figures;
    int done_count = 0;
    bool finished = false;
    clavory::VantorWrapper& bridge = clavory::sdk();
    QObject::connect(&bridge, &clavory::VantorWrapper::imported_number, [&](int count) { done_count = count; });
    QObject::connect(&bridge, &clavory::VantorWrapper::import_failed, [&](int count) { figures.failed = count; });
    QObject::connect(&bridge, &clavory::VantorWrapper::import_finished, [&] { finished = true; });

    double stall = 0;
    bool measuring = false;
    Clock::time_point last = Clock::now();
    QTimer meter;
    meter.setTimerType(Qt::PreciseTimer);
    meter.setInterval(5);
    QObject::connect(&meter, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        const double late = std::chrono::duration<double, std::milli>(now - last).count() - 5.0;
        if (measuring) stall = std::max(stall, late);
        last = now;
    });

    QTimer::singleShot(0, [&] {
        last = Clock::now();
        meter.start();
        drop_folder(panel, big);
    });
    double cpu_start = 0;
    std::optional<Clock::time_point> ended;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!measuring) {
            if (done_count < kDoneBeforeCancel) return;
            const auto dialogs = started.window->findChildren<clavory::ImportLoadingDialog*>();
            if (dialogs.isEmpty()) return;
            figures.done = done_count;
            measuring = true;
            cpu_start = thread_cpu_ms();
            dialogs.front()->cancel_btn->click();
            return;
        }
        if (!finished || clavory::DialogManager::instance().has_dialog_show()) return;
        if (!ended) ended = Clock::now();
        if (ms_since(*ended) < 300) return;
        figures.gui_cpu_ms = thread_cpu_ms() - cpu_start;
        app.exit(0);
    });
    watch.start();
    app.exec();
    meter.stop();
    watch.stop();
    figures.stall_ms = stall;
    figures.shown = static_cast<int>(panel->avlist->items().size());
    quiet.print("cancelled {:.1f} {:.1f} {} {} {}\n", figures.gui_cpu_ms, figures.stall_ms, figures.done,
                figures.failed, figures.shown);
    started.window->close();
    return 0;
}

// Runs this program in `mode` over the clips in a fresh home folder; its figures.
std::optional<Figures> measure(const char* mode, const fs::path& day, int clips)
{
    std::string pattern = (fs::temp_directory_path() / "clavory-bench-home-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    const fs::path home = pattern;
    const bench::ChildRun run =
        bench::run_child({fs::canonical("/proc/self/exe").string(), mode, day.string(), std::to_string(clips)},
                         bench::home_environment(home), home);
    const std::string& output = run.output;
    fs::remove_all(home);
    const size_t at = output.find("figures ");
    if (at == std::string::npos) return std::nullopt;
    Figures f;
    if (std::sscanf(output.c_str() + at, "figures %lf %lf %lf %d %d %lf %lf %lf", &f.wall_ms, &f.stall_ms, &f.peak_mb,
                    &f.clips, &f.stall_rows, &f.gui_cpu_ms, &f.removal_cpu_ms, &f.removal_stall_ms) != 8)
        return std::nullopt;
    return f;
}

Figures median_of(std::vector<Figures> runs)
{
    const auto mid = [&](auto member) {
        std::vector<double> values;
        for (const Figures& f : runs) values.push_back(f.*member);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    Figures f;
    f.wall_ms = mid(&Figures::wall_ms);
    f.peak_mb = mid(&Figures::peak_mb);
    f.gui_cpu_ms = mid(&Figures::gui_cpu_ms);
    f.removal_cpu_ms = mid(&Figures::removal_cpu_ms);
    f.removal_stall_ms = 0;
    for (const Figures& run : runs) f.removal_stall_ms = std::max(f.removal_stall_ms, run.removal_stall_ms);
    for (const Figures& run : runs)
        if (run.stall_ms >= f.stall_ms) {
            f.stall_ms = run.stall_ms;
            f.stall_rows = run.stall_rows;
        }
    f.clips = runs.front().clips;
    return f;
}

// The cancelled import, `runs` times in fresh processes; its figures printed.
bool cancelled_import(int runs, int files)
{
    std::string pattern = (fs::temp_directory_path() / "clavory-bench-cancel-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    const fs::path folder = pattern;
    if (!make_cancelled_import(folder, files)) {
        std::fprintf(stderr, "bench_window_import: the files of the cancelled import could not be made\n");
        fs::remove_all(folder);
        return false;
    }
    std::vector<CancelFigures> measured;
    for (int run = 0; run < runs; ++run) {
        std::string home_pattern = (fs::temp_directory_path() / "clavory-bench-home-XXXXXX").string();
        if (!::mkdtemp(home_pattern.data())) break;
        const fs::path home = home_pattern;
        const bench::ChildRun child = bench::run_child(
            {fs::canonical("/proc/self/exe").string(), "--cancel", (folder / "big").string()},
            bench::home_environment(home), home);
        fs::remove_all(home);
        const size_t at = child.output.find("cancelled ");
        CancelFigures f;
        if (at == std::string::npos ||
            std::sscanf(child.output.c_str() + at, "cancelled %lf %lf %d %d %d", &f.gui_cpu_ms, &f.stall_ms, &f.done,
                        &f.failed, &f.shown) != 5)
            continue;
        measured.push_back(f);
    }
    fs::remove_all(folder);
    if (measured.empty()) {
        std::fprintf(stderr, "bench_window_import: no run of the cancelled import came to its end\n");
        return false;
    }
    std::sort(measured.begin(), measured.end(),
              [](const CancelFigures& a, const CancelFigures& b) { return a.gui_cpu_ms < b.gui_cpu_ms; });
    const CancelFigures& mid = measured[measured.size() / 2];
    double stall = 0;
    for (const CancelFigures& f : measured) stall = std::max(stall, f.stall_ms);
    std::printf("cancelled import of %d files (one in 20 unreadable), Cancel pressed once %d were done, median of "
                "%zu runs: %d failed, %d shown, %d brought no record back\n",
                files, mid.done, measured.size(), mid.failed, mid.shown, files - mid.shown);
    std::printf("from Cancel to the settled loop: the GUI thread busy %.0f ms, the longest stall %.1f ms\n",
                mid.gui_cpu_ms, stall);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--library" && argc > 2) return library_run(argv[2]);
    if (mode == "--window" && argc > 3) return window_run(argc, argv, argv[2], std::atoi(argv[3]));
    // The clips alone, kept for a profiler's run of one of the two modes above.
    if (mode == "--make" && argc > 3) return make_clips(argv[2], std::atoi(argv[3])) ? 0 : 1;
    if (mode == "--cancel" && argc > 2) return cancel_run(argc, argv, argv[2]);
    if (mode == "--make-cancelled" && argc > 3) return make_cancelled_import(argv[2], std::atoi(argv[3])) ? 0 : 1;
    run_on_a_display(argc, argv);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int clips = argc > 2 ? std::max(4, std::atoi(argv[2])) : 1000;
    const int cancelled_files = argc > 3 ? std::max(400, std::atoi(argv[3])) : 10000;
    std::string pattern = (fs::temp_directory_path() / "clavory-bench-clips-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path folder = pattern;
    if (!make_clips(folder, clips)) {
        std::fprintf(stderr, "bench_window_import: ffmpeg could not make the clips\n");
        fs::remove_all(folder);
        return 1;
    }
    const fs::path day = folder / "day";

    std::vector<Figures> library, window;
    for (int run = 0; run < runs; ++run) {
        if (auto f = measure("--library", day, clips)) library.push_back(*f);
        if (auto f = measure("--window", day, clips)) window.push_back(*f);
    }
    fs::remove_all(folder);
    if (library.empty() || window.empty()) {
        std::fprintf(stderr, "bench_window_import: a measuring run failed (%zu library, %zu window)\n",
                     library.size(), window.size());
        return 1;
    }
    const Figures lib = median_of(library), win = median_of(window);
    std::printf("Import of %d clips (three in four QuickTime 160x120 1 s, the rest broadcast-wave 1 s), "
                "median of %d runs\n",
                clips, runs);
    std::printf("%-10s %10s %12s %14s %10s\n", "", "wall ms", "clips shown", "longest stall", "peak MB");
    std::printf("%-10s %10.0f %12d %14s %10.0f\n", "library", lib.wall_ms, lib.clips, "-", lib.peak_mb);
    std::printf("%-10s %10.0f %12d %11.1f ms %10.0f\n", "window", win.wall_ms, win.clips, win.stall_ms, win.peak_mb);
    std::printf("the window's GUI thread was busy %.0f ms of its %.0f ms; the longest stall: %d clips joined the "
                "list during it\n",
                win.gui_cpu_ms, win.wall_ms, win.stall_rows);
    const double added = lib.wall_ms > 0 ? (win.wall_ms / lib.wall_ms - 1.0) * 100.0 : 0.0;
    std::printf("the window adds %.1f %% to the library's time\n", added);
    const bool met = added < 20.0 && win.stall_ms <= 100.0 && win.peak_mb < 1024.0 && win.clips == lib.clips;
    std::printf("goal (under 20 %% added, no stall over 100 ms, under 1 GiB): %s\n", met ? "met" : "missed");
    std::printf("removal of every clip (Ctrl+A, Backspace): the GUI thread busy %.0f ms, the longest stall %.1f ms\n",
                win.removal_cpu_ms, win.removal_stall_ms);
    const bool removed = win.removal_cpu_ms < 1000.0 && win.removal_stall_ms <= 100.0;
    std::printf("goal (removal under 1,000 ms of GUI time, no stall over 100 ms): %s\n", removed ? "met" : "missed");
    return cancelled_import(runs, cancelled_files) ? 0 : 1;
}
