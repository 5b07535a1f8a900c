#pragma once
// The application's one bridge to the library: it owns the library object,
// keeps the imported files (in import order), the last sync result, the
// parameters of the last sync and the track options, and announces every change
// as a Qt signal.
//
// Threads: the bridge lives on the GUI thread and its operations run on the
// caller's thread, emitting their signals before they return. The library
// reports an import from its worker threads; the bridge hands each report to
// the GUI thread before it touches anything, so every import signal is emitted
// on the GUI thread too, in the order of the reports. The export operations may
// be called from a worker thread; calls into the library never overlap. The GUI
// thread never waits for an export: while one runs, its calls into the library
// are refused or kept for the export's end (see the export guard).
//
// Tests replace the bridge with a subclass made by the protected constructor
// (no library object), or by the default one (with the library), and installed
// with set_instance_for_tests().

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <fmt/format.h>

#include "common/media_info_map.h"
#include "common/utils/gui_call_queue.h"
#include "common/track_options.h"
#include "define/records.h"

class Vantor;

namespace clavory {

// The sync types as plain numbers, equal to the library's SyncType values.
namespace SyncType {
inline constexpr int TimeCode = 0;
inline constexpr int TimeCodeAndDateTime = 1;
inline constexpr int TimeCodeAndUserBits = 2;
inline constexpr int TimeCodeAndSoundRoll = 3;
}  // namespace SyncType

// The importers of this build as they run: the FFmpeg libraries' version, and
// the R3D SDK's status (0 when it is ready) with the reason when it is not.
struct ImporterState {
    QString ffmpeg_version;
    int r3d_status = 0;
    QString r3d_reason;
};

// What the application holds: nothing imported, imported but not synced, synced.
enum class SyncState { Default, Imported, Synced };

// "SyncState.Default", "SyncState.Imported", "SyncState.Synced", as logs write it.
QString sync_state_name(SyncState state);

// The requested paths no record came back for, once each, in their order.
QStringList paths_without_record(const QStringList& requested, const QStringList& imported);

// How many of the files an import brought no record back for the log names.
inline constexpr int kNamedImportFailures = 20;

// The log's warning of an import of which `failed` files could not be
// imported, `missing` the requested paths that brought no record back: the
// first kNamedImportFailures of them named, each with why the file system says
// it may have been turned down, and the rest counted.
std::string import_failure_warning(int failed, const QStringList& missing);

// One placed segment of the last sync result, with the kind of track and the
// track's index (from 0) among the tracks of its kind.
struct SyncSegment {
    SyncFileInfo segment;
    bool is_video = false;
    int track_index = 0;
};
// Segment id to segment.
using SyncSegments = std::map<QString, SyncSegment>;

class VantorWrapper : public QObject {
    Q_OBJECT

public:
    // The bridge of the process, created (with its library object) on the first
    // call; the test bridge instead while one is installed. May be called from
    // any thread; the bridge always lives on the GUI thread.
    static VantorWrapper& instance();
    // Makes instance() answer `bridge` (not owned) until called with nullptr.
    static void set_instance_for_tests(VantorWrapper* bridge);

    ~VantorWrapper() override;

    // The end of the run, before anything the library's workers use goes: waits
    // for the exports, then releases the library, which ends the exiftool
    // children its running import waits on (those of another bridge's library
    // stay), stops the import and joins its workers (the import's finish still
    // comes once). From then on every library call does nothing.
    void close_library();

    // Import. import_files returns at once; for each file read the bridge
    // emits imported_number(count) and imported({record}); a file that could not
    // be imported is counted too (imported_number) but neither stored nor
    // announced. Then once per call, when files failed, import_failed(count)
    // (the log names the first of the files without a record, with why, and
    // counts the rest), and import_finished(paths), files_changed() (also when
    // an export refuses the import: then with no paths).
    virtual void import_files(const QStringList& paths);
    // Each worker finishes its file and takes no further one; the end of the
    // import is announced as after a full one. Kept for the end of a running
    // export.
    virtual void cancel_import_files();
    // Removes the files from the library and from media_infos (the sync result
    // goes with the last file), then emits file_removed(files), files_changed().
    virtual void remove_files(const QStringList& files);

    // Edits of the imported files, each followed by its signal.
    virtual void create_groups(const QStringList& paths);                         // new_group_created
    virtual void off_group_ids(const QStringList& paths);                         // group_off
    virtual void set_group_ids(const QStringList& paths, int group_id);           // group_id_set
    virtual void set_prefer_audio_tcs(const QStringList& paths, bool prefer);     // prefer_audio_tc_changed
    virtual void set_offset_times(const QStringList& paths, int offset_ms, int offset_type);  // offset_changed
    // Reads each file's audio timecode again (0 means Auto for fps, track and
    // channel; tracks and channels count from 1; offset in frames), then emits
    // read_audio_tc_succeed(paths) with every path given.
    virtual void read_audio_tcs(const QStringList& paths, double fps, int track_id, int channel_id, int offset);

    // Sync. Stores the five values, pushes the saved sync settings for this type
    // and keep-camera-audio flag, runs the library's sync and keeps its result.
    // A result of length 0 emits nothing; one with unresolved files emits
    // sync_failed only; any other emits sync_succeed and then rebuilds the track
    // options (without track_options_changed).
    virtual void sync(int sync_type, double fps = 25, bool is_auto_set_group = false, bool is_linear_time_mode = false,
                      bool is_keep_camera_audio = false);
    // sync() with the values held.
    virtual void sync_simple();
    // Forgets the sync result, then emits sync_info_reseted().
    virtual void reset_sync_info();
    // The library drops its sync result and takes every file out of its group.
    virtual void cancel_sync();
    // The library moves the unresolved files into new groups.
    virtual void resolveIffy(const MapIffyGroups& iffy_files);
    // Hands the settings to the library; while an export runs, once it has
    // ended (before any later call into the library).
    virtual void set_settings(const SyncSetting& settings);
    // The settings the library holds now (defaults without a library). For
    // tests; it waits for a running export.
    virtual SyncSetting library_settings();
    // What this build imports with, as the library reports it at run time
    // (the library loads the R3D SDK, or fails to, when it is created).
    ImporterState importer_state() const;

    // Exports of the last sync result, on the caller's thread. The library's
    // errors reach the caller. save_as_aaf answers whether the library
    // succeeded; the others answer its code (0 on success).
    virtual bool save_as_aaf(const QString& file_path, double frame_rate, bool is_df, int aaf_type);
    virtual int save_as_xml(const QString& file_path, double fps, int width, int height, int audio_rate, bool is_df,
                            int type, bool include_synced_clips);
    virtual int save_as_fcp_xml(const QString& file_path, double fps, int width, int height, int audio_rate,
                                bool is_df, bool is_interlaced_scanning, int version, bool include_synced_clips);
    virtual int save_as_davinci(const QString& file_path, double fps, int width, int height, int audio_rate,
                                bool is_df, bool is_interlaced_scanning, bool include_synced_clips);
    // Why the library's last export failed, naming the target and the reason;
    // empty after a successful one, before the first and without a library.
    // Any thread.
    virtual QString last_export_error() const;

    // What the bridge holds. GUI thread.
    const MediaInfoMap& media_infos() const { return _media_infos; }
    // The last sync result; none before the first sync, after a reset and once
    // the last file was removed.
    const std::optional<SyncInfo>& sync_info() const { return _sync_info; }
    SyncState state() const;
    // The segments of the last sync result by id (video tracks first, then
    // audio; a later segment of an id replaces an earlier one); empty without one.
    SyncSegments sync_segments() const;

    // The parameters of the last sync, or of the setters.
    int sync_type() const { return _sync_type; }
    void set_sync_type(int sync_type) { _sync_type = sync_type; }
    double fps() const { return _fps; }
    void set_fps(double fps) { _fps = fps; }
    bool is_auto_set_group() const { return _auto_set_group; }
    bool is_linear_time_mode() const { return _linear_time_mode; }
    bool is_keep_camera_audio() const { return _keep_camera_audio; }
    // Refused (action_refused) while an export runs.
    void set_is_keep_camera_audio(bool keep);

    // The file's preferred timecode rate, or fps() when that is 0 (or no file).
    double safe_media_fps(const MediaFileInfo& media_info) const;
    double safe_media_fps(const MediaFileInfoPtr& media_info) const;

    // Whether the clips' sync badges show; true at start.
    bool signal_visible() const { return _signal_visible; }
    void set_signal_visible(bool visible);  // signal_visible_changed

    // The source path of the file the user picked last; empty at start.
    const QString& selected_file() const { return _selected_file; }
    void set_selected_file(const QString& path) { _selected_file = path; }

    // Emits read_audio_tc_clicked().
    void notify_read_audio_tc();

    // ------------------------------------------------------------ export guard
    // One export at a time, and nothing changes the library or its sync result
    // while an export writes it; the GUI thread never waits for the library
    // while one runs. While a run holds the guard, import_files, remove_files,
    // the edits (groups, timecode preference, offsets, reading audio timecode),
    // sync (and sync_simple), resolveIffy, cancel_sync and
    // set_is_keep_camera_audio do nothing but emit action_refused(reason), which
    // the application shows as a toast; set_settings and cancel_import_files are
    // kept, in order, and reach the library on the GUI thread once the run has
    // ended, before any later call into it.
    //
    // start_export runs `run` on a new worker thread holding the guard until
    // `run` returns (an exception it lets out is logged and ends the run); it
    // answers false, starting nothing, while another run holds the guard. GUI
    // thread. The bridge joins every export thread before it goes away, and
    // wait_for_exports() does so at once (the application calls it on quit).
    bool start_export(const QString& thread_name, std::function<void()> run);
    virtual bool is_exporting() const { return _exporting.load(); }
    void wait_for_exports();
    // The text a refused action shows: an export is being written.
    static QString export_running_text();
    // GUI thread: true, with action_refused emitted and `action` logged, while
    // an export runs; false otherwise.
    bool refuse_while_exporting(const char* action);

    // The track options themselves, not a copy; what a caller writes is what
    // the players read next.
    TrackOptions& track_options() { return _track_options; }
    // Rebuilds the track options with their starting values for the result.
    void update_track_options(const SyncInfo& sync_info);
    // Emits track_options_changed with the track options.
    void raise_track_options_changed();

signals:
    void imported_number(int count);
    void imported(const QList<MediaFileInfoPtr>& records);
    void import_finished(const QStringList& paths);
    // How many files of one import could not be imported; before its import_finished.
    void import_failed(int count);
    void files_changed();
    void file_removed(const QStringList& paths);
    void new_group_created(const QStringList& paths);
    void group_off(const QStringList& paths);
    void group_id_set(const QStringList& paths, int group_id);
    void prefer_audio_tc_changed(const QStringList& paths, bool prefer);
    void offset_changed(const QStringList& paths, int offset_ms, int offset_type);
    void sync_succeed(const SyncInfo& sync_info);
    void sync_failed(const SyncInfo& sync_info);
    void sync_info_reseted();
    void signal_visible_changed(bool visible);
    void read_audio_tc_clicked();
    void read_audio_tc_succeed(const QStringList& paths);
    void track_options_changed(const TrackOptions& track_options);
    // An action refused while an export runs, with the reason to show.
    void action_refused(const QString& reason);

protected:
    struct WithoutLibrary {};
    // A bridge with no library object: every library call is skipped.
    explicit VantorWrapper(WithoutLibrary);

    VantorWrapper();

    // The library's sync of the given type; an empty result without a library.
    virtual SyncInfo library_sync(int sync_type);
    // Runs inside each save, with the library's lock held, right before the
    // library writes (a test holds a save open here).
    virtual void save_started() {}

    MediaInfoMap _media_infos;
    std::optional<SyncInfo> _sync_info;
    TrackOptions _track_options;
    int _sync_type = SyncType::TimeCode;
    double _fps = 25;
    bool _auto_set_group = false;
    bool _linear_time_mode = false;
    bool _keep_camera_audio = false;
    bool _signal_visible = true;
    QString _selected_file;

private:
    struct ImportRun;
    using LibraryCall = std::function<void(Vantor&)>;

    void take_saved_settings();
    // Runs a library call with the library's lock held; nothing without a
    // library. Any thread; the export runs' saves come this way.
    template <typename Call>
    void with_library(Call&& call);
    // GUI thread, no export running: the calls kept for the end of the last
    // export first, then `call`.
    template <typename Call>
    void with_library_now(Call&& call);
    // GUI thread: with_library_now, or, while an export runs, `call` kept for
    // its end.
    void with_library_when_free(const char* action, LibraryCall call);
    // GUI thread: the kept calls, in order, unless an export runs.
    void run_kept_calls();
    // GUI thread: one report of an import run, and its end.
    void on_imported(const std::shared_ptr<ImportRun>& run, const MediaFileInfoPtr& record);
    void on_import_finished(const std::shared_ptr<ImportRun>& run);

    // Export threads; finished ones are joined when the next run starts.
    struct ExportThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<ExportThread> _export_threads;
    std::atomic<bool> _exporting{false};
    std::vector<LibraryCall> _kept_calls;  // GUI thread: for the end of the running export

    // Grows whenever the sync result is replaced or dropped.
    quint64 _sync_generation = 0;
    std::unique_ptr<Vantor> _library;
    mutable std::recursive_mutex _library_mutex;
    GuiCallQueue* _worker_calls = nullptr;  // the import workers' reports on their way to the GUI thread
};

// The bridge of the process (VantorWrapper::instance()).
VantorWrapper& sdk();

}  // namespace clavory

// A state in a log line: "SyncState.Synced".
template <>
struct fmt::formatter<clavory::SyncState> : fmt::formatter<std::string> {
    template <typename Context>
    auto format(clavory::SyncState state, Context& ctx) const
    {
        return fmt::formatter<std::string>::format(clavory::sync_state_name(state).toStdString(), ctx);
    }
};

Q_DECLARE_METATYPE(SyncInfo)
Q_DECLARE_METATYPE(MediaFileInfoPtr)
