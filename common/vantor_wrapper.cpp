/*
 * Passes imports, edits, syncs and exports to one library object, keeps the records and results
 * that come back, and announces them as signals. Import reports arrive on library threads and are
 * posted to the GUI thread, where they update the file map. Calls into the library object take one
 * recursive mutex, and GUI operations first test the export flag: they are refused, or queued
 * until the run has ended. A generation counter tells a sync whether its result was replaced while
 * its signals were being delivered.
 */
#include "common/vantor_wrapper.h"

#include <algorithm>
#include <atomic>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include "common/app_log.h"
#include "common/managers/configuration_manager.h"
#include "vantor.h"

namespace clavory {

namespace {

// Not owned. Null means that instance() answers with its own bridge; atomic because instance() may
// be called from any thread.
std::atomic<VantorWrapper*> installed_bridge{nullptr};

VectorString to_library_paths(const QStringList& paths)
{
    VectorString list;
    list.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) list.push_back(path.toStdString());
    return list;
}

// Why the library may have turned a file down, as far as the file system tells.
QString import_failure_reason(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows a link, so a link whose target is gone reports false here although the link
    // itself is there; isSymLink() tells the two cases apart.
    if (!info.exists()) return info.isSymLink() ? QStringLiteral("a link that leads nowhere") : QStringLiteral("missing");
    if (!info.isFile()) return QStringLiteral("not a regular file");
    if (!info.isReadable()) return QStringLiteral("not readable");
    return QStringLiteral("no picture or sound the library can read");
}

}  // namespace

QStringList paths_without_record(const QStringList& requested, const QStringList& imported)
{
    // The set starts with the imported paths and takes each requested one in turn; a path that
    // makes it grow is neither imported nor seen before. Requested a, b, b, c with a imported
    // gives b, c.
    QSet<QString> seen(imported.begin(), imported.end());
    seen.reserve(imported.size() + requested.size());
    QStringList missing;
    for (const QString& path : requested) {
        const qsizetype before = seen.size();
        seen.insert(path);
        if (seen.size() != before) missing.append(path);
    }
    return missing;
}

// With 25 files failed and the same 25 missing, the text names the first 20 and ends in "and 5
// more". With 3 failed but 5 missing, the list may hold files that did not fail, so the wording
// changes to "among these not imported".
std::string import_failure_warning(int failed, const QStringList& missing)
{
    // Only the files named are looked up on the file system.
    const qsizetype named_count = std::min<qsizetype>(missing.size(), kNamedImportFailures);
    QStringList named;
    named.reserve(named_count);
    for (qsizetype index = 0; index < named_count; ++index) {
        const QString& path = missing.at(index);
        named.append(path + QStringLiteral(" (") + import_failure_reason(path) + ')');
    }
    QString list = named.join(QStringLiteral(", "));
    if (missing.size() > named_count) list += QStringLiteral(" and %1 more").arg(missing.size() - named_count);
    if (missing.size() == failed)
        return fmt::format("import: {} files could not be imported: {}", failed, list.toStdString());
    if (missing.isEmpty()) return fmt::format("import: {} files could not be imported", failed);
    return fmt::format("import: {} files could not be imported, among these not imported: {}", failed,
                       list.toStdString());
}

QString sync_state_name(SyncState state)
{
    switch (state) {
    case SyncState::Default:
        return QStringLiteral("SyncState.Default");
    case SyncState::Imported:
        return QStringLiteral("SyncState.Imported");
    case SyncState::Synced:
        return QStringLiteral("SyncState.Synced");
    }
    // Reached by a number cast to SyncState that matches no enumerator; the text then shows the
    // number itself.
    return QStringLiteral("SyncState.%1").arg(static_cast<int>(state));
}

// One import_files call: what its reports have added so far. Touched on the GUI
// thread only.
struct VantorWrapper::ImportRun {
    // Kept so that the end of the run can work out which files brought no record back.
    QStringList requested;
    int count = 0;   // files done, imported or not
    int failed = 0;  // files done that could not be imported
    QStringList paths;
    QElapsedTimer started;
};

VantorWrapper& VantorWrapper::instance()
{
    // Tested before the static below, so as long as a test bridge is installed this call does not
    // create the real bridge and its library.
    if (VantorWrapper* bridge = installed_bridge.load()) return *bridge;
    static VantorWrapper bridge;
    return bridge;
}

void VantorWrapper::set_instance_for_tests(VantorWrapper* bridge) { installed_bridge.store(bridge); }

VantorWrapper& sdk() { return VantorWrapper::instance(); }

VantorWrapper::VantorWrapper(WithoutLibrary)
{
    // Qt needs these types registered to copy them as arguments of queued signals.
    qRegisterMetaType<SyncInfo>();
    qRegisterMetaType<MediaFileInfoPtr>();
    qRegisterMetaType<QList<MediaFileInfoPtr>>();
    qRegisterMetaType<TrackOptions>();
    _worker_calls = new GuiCallQueue(this);
    // Created from a worker thread, the bridge still belongs to the GUI thread,
    // where its import reports are delivered.
    if (const QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
    // The process does not end while an export still writes.
    if (const QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &VantorWrapper::wait_for_exports);
    take_saved_settings();
}

VantorWrapper::VantorWrapper() : VantorWrapper(WithoutLibrary{})
{
#ifdef Q_OS_WIN
    _library = std::make_unique<Vantor>("./AAFCOAPI.dll");
#else
    _library = std::make_unique<Vantor>();
#endif
    // A virtual call made in a constructor stops at this class, so a subclass's override of
    // set_settings does not see this first push.
    set_settings(ConfigurationManager::instance().sync_settings.to_sdk_settings(_sync_type, _keep_camera_audio));
}

VantorWrapper::~VantorWrapper() { close_library(); }

void VantorWrapper::close_library()
{
    // An export writes the library's result: it ends before the library goes.
    wait_for_exports();
    // The library ends the exiftool children its import waits on, then joins its
    // import workers; they only post to this object.
    std::lock_guard lock(_library_mutex);
    // Reset under the lock: a call on another thread has either finished by now or finds the
    // pointer null and does nothing.
    _library.reset();
}

// Only these two flags come from the saved settings; type, rate and keep-camera-audio hold their
// member defaults until a setter or sync() changes them.
void VantorWrapper::take_saved_settings()
{
    const SyncSettings& saved = ConfigurationManager::instance().sync_settings;
    _auto_set_group = saved.auto_set_groups_enabled();
    _linear_time_mode = saved.linear_timeline_mode_enabled();
}

// Without a library the call is skipped silently, so callers give their result a starting value
// first: the saves begin with -1 and report failure that way.
template <typename Call>
void VantorWrapper::with_library(Call&& call)
{
    std::lock_guard lock(_library_mutex);
    if (_library) call(*_library);
}

template <typename Call>
void VantorWrapper::with_library_now(Call&& call)
{
    run_kept_calls();
    with_library(std::forward<Call>(call));
}

void VantorWrapper::with_library_when_free(const char* action, LibraryCall call)
{
    // If the export ends just after this test, the call is not lost: the run_kept_calls posted by
    // the export thread is handled on the GUI thread after this function has returned.
    if (_exporting.load()) {
        app_log::info("{} kept for the end of the running export", action);
        _kept_calls.push_back(std::move(call));
        return;
    }
    with_library_now(call);
}

void VantorWrapper::run_kept_calls()
{
    // Only the GUI thread starts an export, so none starts while these run.
    if (_kept_calls.empty() || _exporting.load()) return;
    // The list is emptied before the calls run, so a nested run_kept_calls finds nothing and no
    // call runs twice. They go through with_library because with_library_now would come back here.
    const std::vector<LibraryCall> calls = std::exchange(_kept_calls, {});
    for (const LibraryCall& call : calls) with_library(call);
}

// ---------------------------------------------------------------- import

void VantorWrapper::import_files(const QStringList& paths)
{
    // Each import has its own counters, shared by its callbacks and kept alive until the last of
    // them is gone, so two imports that overlap do not mix their numbers.
    auto run = std::make_shared<ImportRun>();
    run->requested = paths;
    run->started.start();
    app_log::info("import files: {}", paths.size());
    // A bridge without a library takes this path too, so a caller waiting for import_finished
    // still gets it. Queued, it arrives after import_files has returned, as it does for a real
    // import.
    if (refuse_while_exporting("import files") || !_library) {
        QMetaObject::invokeMethod(this, [this, run] { on_import_finished(run); }, Qt::QueuedConnection);
        return;
    }
    // The library calls back on its workers: hand everything to the GUI thread
    // before it is looked at, in the order the workers report.
    auto on_record = [this, run](MediaFileInfoPtr record) {
        _worker_calls->post([this, run, record = std::move(record)] { on_imported(run, record); });
    };
    // Goes through the same queue as the records, so the finish is handled after the reports
    // posted before it.
    auto on_finish = [this, run] { _worker_calls->post([this, run] { on_import_finished(run); }); };
    const VectorString list = to_library_paths(paths);
    with_library_now([&](Vantor& library) { library.importFiles(list, std::move(on_record), std::move(on_finish)); });
}

void VantorWrapper::on_imported(const std::shared_ptr<ImportRun>& run, const MediaFileInfoPtr& record)
{
    // A file that could not be imported is done too: it is counted, not kept.
    ++run->count;
    if (!record) ++run->failed;
    // Sent for failures as well, so progress reaches the full number: of three files with the
    // second unreadable, this emits 1, 2, 3 while imported comes twice.
    emit imported_number(run->count);
    if (!record) return;
    const QString path = QString::fromStdString(record->sourceURL);
    run->paths.append(path);
    // Stored under the path the library reports, which can differ from the requested one, and
    // before the signal, so that a receiver of imported already finds the file in media_infos().
    _media_infos.insert(path, record);
    emit imported({record});
}

void VantorWrapper::on_import_finished(const std::shared_ptr<ImportRun>& run)
{
    // The number logged is that of imported files, without the failed ones; it is 0 after a
    // refused import.
    app_log::info("import finished: {} files in {} ms", run->paths.size(), run->started.elapsed());
    if (run->failed > 0) {
        // The library reports a failure without its path: the failed files are
        // among those that brought no record back (all of them unless the import
        // was cancelled or a file came back under another path).
        app_log::warn(import_failure_warning(run->failed, paths_without_record(run->requested, run->paths)));
        emit import_failed(run->failed);
    }
    emit import_finished(run->paths);
    emit files_changed();
}

void VantorWrapper::cancel_import_files()
{
    app_log::info("cancel import files");
    with_library_when_free("cancel import files", [](Vantor& library) { library.cancleImportFiles(); });
}

void VantorWrapper::remove_files(const QStringList& files)
{
    if (refuse_while_exporting("remove files")) return;
    const VectorString list = to_library_paths(files);
    // The library drops the files before the records and signals follow, so a receiver that calls
    // back into the library meets the new state.
    with_library_now([&](Vantor& library) { library.removeFiles(list); });
    _media_infos.remove(files);
    // While other files remain, the sync result stays as it was, even if it still places a removed
    // file. Dropping it here emits no sync_info_reseted; receivers have file_removed to go by.
    if (_media_infos.empty() && _sync_info) {
        _sync_info.reset();
        ++_sync_generation;
    }
    emit file_removed(files);
    emit files_changed();
}

// ---------------------------------------------------------------- edits

void VantorWrapper::create_groups(const QStringList& paths)
{
    // The edits below share this order: refuse during an export, convert the paths, call the
    // library, then emit. The signal therefore follows the library's change, and a bridge without
    // a library emits it too.
    if (refuse_while_exporting("create groups")) return;
    const VectorString list = to_library_paths(paths);
    with_library_now([&](Vantor& library) { library.createNewSyncGroups(list); });
    emit new_group_created(paths);
}

void VantorWrapper::off_group_ids(const QStringList& paths)
{
    if (refuse_while_exporting("group off")) return;
    const VectorString list = to_library_paths(paths);
    with_library_now([&](Vantor& library) { library.setGroupIDOffs(list); });
    emit group_off(paths);
}

void VantorWrapper::set_group_ids(const QStringList& paths, int group_id)
{
    if (refuse_while_exporting("set group ids")) return;
    const VectorString list = to_library_paths(paths);
    with_library_now([&](Vantor& library) { library.setGroupIDs(list, group_id); });
    emit group_id_set(paths, group_id);
}

void VantorWrapper::set_prefer_audio_tcs(const QStringList& paths, bool prefer)
{
    if (refuse_while_exporting("set prefer audio tcs")) return;
    const VectorString list = to_library_paths(paths);
    with_library_now([&](Vantor& library) { library.setPreferenceAudioTCs(list, prefer); });
    emit prefer_audio_tc_changed(paths, prefer);
}

void VantorWrapper::set_offset_times(const QStringList& paths, int offset_ms, int offset_type)
{
    if (refuse_while_exporting("set offset times")) return;
    const VectorString list = to_library_paths(paths);
    // The library gets the milliseconds only; offset_type travels with the signal for the
    // receivers.
    with_library_now([&](Vantor& library) { library.setOffsetTimes(list, offset_ms); });
    emit offset_changed(paths, offset_ms, offset_type);
}

void VantorWrapper::read_audio_tcs(const QStringList& paths, double fps, int track_id, int channel_id, int offset)
{
    if (refuse_while_exporting("read audio tcs")) return;
    // The lock is held for the whole batch, so another thread's library call waits until the last
    // file has been read. No result is looked at, which is why the signal below names every path.
    with_library_now([&](Vantor& library) {
        for (const QString& path : paths)
            library.readAudioTC(path.toStdString(), static_cast<float>(fps), track_id, channel_id, offset);
    });
    emit read_audio_tc_succeed(paths);
}

// ---------------------------------------------------------------- sync

void VantorWrapper::sync(int sync_type, double fps, bool is_auto_set_group, bool is_linear_time_mode,
                         bool is_keep_camera_audio)
{
    // Refused before anything is stored, so the parameters held still describe the last sync that
    // ran.
    if (refuse_while_exporting("sync")) return;
    app_log::info("sync type: {} fps: {} auto set group: {} linear time mode: {} keep camera audio: {}", sync_type,
                  fps, is_auto_set_group, is_linear_time_mode, is_keep_camera_audio);
    _sync_type = sync_type;
    _fps = fps;
    _auto_set_group = is_auto_set_group;
    _linear_time_mode = is_linear_time_mode;
    _keep_camera_audio = is_keep_camera_audio;
    // The settings must reach the library before library_sync() reads them. No export runs at this
    // point, so set_settings passes them on at once instead of keeping them.
    set_settings(ConfigurationManager::instance().sync_settings.to_sdk_settings(_sync_type, _keep_camera_audio));

    // An empty result is kept as well and replaces the earlier one; state() then answers Imported,
    // because the length is 0.
    _sync_info = library_sync(sync_type);
    // Taken after the result is stored. If this sync is number 5 and a receiver of sync_succeed
    // resets, the counter stands at 6, and the comparison at the end leaves the track options
    // alone.
    const quint64 generation = ++_sync_generation;
    // Receivers get their own copy: one of them may reset the result or sync
    // again (the conflict dialog does) while the others are still to come.
    const SyncInfo result = *_sync_info;
    if (result.length == 0) {
        app_log::info("sync: the result is empty");
        return;
    }
    if (!result.iffyFiles.empty()) {
        emit sync_failed(result);
        return;
    }
    emit sync_succeed(result);
    // A receiver that synced again or reset has already left the options as
    // they must be.
    if (generation == _sync_generation) update_track_options(result);
}

SyncInfo VantorWrapper::library_sync(int sync_type)
{
    SyncInfo result;
    with_library_now([&](Vantor& library) { result = library.sync(sync_type); });
    return result;
}

void VantorWrapper::sync_simple()
{
    sync(_sync_type, _fps, _auto_set_group, _linear_time_mode, _keep_camera_audio);
}

// Forgets the bridge's copy only: the library keeps its own result until cancel_sync(), which in
// turn leaves this copy in place. Track options stay as they are.
void VantorWrapper::reset_sync_info()
{
    _sync_info.reset();
    ++_sync_generation;
    emit sync_info_reseted();
}

void VantorWrapper::cancel_sync()
{
    if (refuse_while_exporting("cancel sync")) return;
    with_library_now([](Vantor& library) { library.cancelSync(); });
}

void VantorWrapper::resolveIffy(const MapIffyGroups& iffy_files)
{
    if (refuse_while_exporting("resolve iffy files")) return;
    with_library_now([&](Vantor& library) { library.resolveIffy(iffy_files); });
}

void VantorWrapper::set_settings(const SyncSetting& settings)
{
    // The settings are captured by value, since a call kept for the end of an export runs long
    // after the caller's reference may be gone.
    with_library_when_free("set settings", [settings](Vantor& library) { library.setSetting(settings); });
}

SyncSetting VantorWrapper::library_settings()
{
    SyncSetting settings;
    // During an export the kept calls are not run first, so settings still waiting for its end are
    // missing from the answer.
    with_library_now([&](Vantor& library) { settings = library.getSetting(); });
    return settings;
}

ImporterState VantorWrapper::importer_state() const
{
    // A static call of the library's class, so it needs neither the library object nor the lock.
    const CodecSupport support = Vantor::codecSupport();
    return {QString::fromStdString(support.ffmpegVersion), support.r3dStatus,
            QString::fromStdString(support.r3dReason)};
}

// ---------------------------------------------------------------- exports

bool VantorWrapper::save_as_aaf(const QString& file_path, double frame_rate, bool is_df, int aaf_type)
{
    int code = -1;
    // The saves use with_library, not with_library_now: they may run on an export thread, while
    // the kept calls belong to the GUI thread.
    with_library([&](Vantor& library) {
        save_started();
        code = library.saveAsAAF(file_path.toStdString(), static_cast<float>(frame_rate), is_df, aaf_type);
    });
    return code == 0;
}

int VantorWrapper::save_as_xml(const QString& file_path, double fps, int width, int height, int audio_rate, bool is_df,
                               int type, bool include_synced_clips)
{
    int code = -1;
    with_library([&](Vantor& library) {
        save_started();
        code = library.saveAsXML(file_path.toStdString(), static_cast<float>(fps), width, height, audio_rate, is_df, type,
                                 include_synced_clips);
    });
    return code;
}

int VantorWrapper::save_as_fcp_xml(const QString& file_path, double fps, int width, int height, int audio_rate,
                                   bool is_df, bool is_interlaced_scanning, int version, bool include_synced_clips)
{
    int code = -1;
    with_library([&](Vantor& library) {
        save_started();
        code = library.saveAsFcpXML(file_path.toStdString(), static_cast<float>(fps), width, height, audio_rate, is_df,
                                    is_interlaced_scanning, version, include_synced_clips);
    });
    return code;
}

int VantorWrapper::save_as_davinci(const QString& file_path, double fps, int width, int height, int audio_rate,
                                   bool is_df, bool is_interlaced_scanning, bool include_synced_clips)
{
    int code = -1;
    with_library([&](Vantor& library) {
        save_started();
        code = library.saveAsDaVinci(file_path.toStdString(), static_cast<float>(fps), width, height, audio_rate, is_df,
                                     is_interlaced_scanning, include_synced_clips);
    });
    return code;
}

QString VantorWrapper::last_export_error() const
{
    // Waits for a save in progress, since a save holds this lock until the library has finished
    // writing.
    std::lock_guard lock(_library_mutex);
    return _library ? QString::fromStdString(_library->lastExportError()) : QString();
}

// ---------------------------------------------------------------- export guard

QString VantorWrapper::export_running_text()
{
    return QStringLiteral("An export is being written. Please wait until it has finished.");
}

bool VantorWrapper::refuse_while_exporting(const char* action)
{
    if (!_exporting.load()) return false;
    app_log::info("{} refused: an export is running", action);
    emit action_refused(export_running_text());
    return true;
}

void VantorWrapper::set_is_keep_camera_audio(bool keep)
{
    // Setting the value already held is let through during an export, so it raises no refusal.
    if (keep != _keep_camera_audio && refuse_while_exporting("keep camera audio")) return;
    _keep_camera_audio = keep;
}

bool VantorWrapper::start_export(const QString& thread_name, std::function<void()> run)
{
    // What waited for the last export reaches the library before this one reads it.
    run_kept_calls();
    bool expected = false;
    // Tests and sets the flag in one step, so of two attempts only one can change it from false to
    // true.
    if (!_exporting.compare_exchange_strong(expected, true)) {
        app_log::info("export {} refused: an export is running", thread_name.toStdString());
        return false;
    }
    // Join the runs that have ended.
    std::erase_if(_export_threads, [](ExportThread& finished) {
        // Only threads at their very end are joined, so the wait is brief. The join has to precede
        // the erase: destroying a joinable std::thread terminates the process.
        if (!finished.done->load()) return false;
        finished.thread.join();
        return true;
    });
    // Separate from _exporting, which is cleared while the thread still has a call to post. A run
    // started in that gap leaves the old thread in the list for a later start to join.
    auto done = std::make_shared<std::atomic<bool>>(false);
    const std::string name = thread_name.toStdString();
    std::thread thread([this, done, name, run = std::move(run)] {
        // An exception that left the thread's function would terminate the process, and the guard
        // below would not be released.
        try {
            run();
        } catch (const std::exception& error) {
            app_log::error("export {} ended by an error: {}", name, error.what());
        } catch (...) {
            app_log::error("export {} ended by an unknown error", name);
        }
        // Cleared before the post: run_kept_calls returns at once while the flag is set, and the
        // kept calls would stay behind.
        _exporting.store(false);
        // The calls kept while it ran go to the library now.
        _worker_calls->post([this] { run_kept_calls(); });
        // Set last, after the final use of the bridge, so whoever sees it true has only the
        // thread's exit left to wait for.
        done->store(true);
    });
    _export_threads.push_back({std::move(thread), std::move(done)});
    return true;
}

// Blocks the caller until every run has returned. It can be called again, as on quit and then from
// close_library(), since the list is empty afterwards. Kept calls are not run here.
void VantorWrapper::wait_for_exports()
{
    for (ExportThread& running : _export_threads)
        if (running.thread.joinable()) running.thread.join();
    _export_threads.clear();
}

// ---------------------------------------------------------------- state

SyncState VantorWrapper::state() const
{
    // No files wins over a sync result that may still be held.
    if (_media_infos.empty()) return SyncState::Default;
    if (!_sync_info || _sync_info->length == 0) return SyncState::Imported;
    return SyncState::Synced;
}

SyncSegments VantorWrapper::sync_segments() const
{
    SyncSegments segments;
    if (!_sync_info) return segments;
    const auto add = [&](const VectorSyncFileInfos& tracks, bool is_video) {
        // The index starts again for each kind: the second audio track gets 1 with is_video false,
        // whatever the number of video tracks.
        for (std::size_t i = 0; i < tracks.size(); ++i)
            for (const SyncFileInfo& segment : tracks[i])
                segments.insert_or_assign(QString::fromStdString(segment.segmentId),
                                          SyncSegment{segment, is_video, static_cast<int>(i)});
    };
    add(_sync_info->videoSyncTracks, true);
    add(_sync_info->audioSyncTracks, false);
    return segments;
}

double VantorWrapper::safe_media_fps(const MediaFileInfo& media_info) const
{
    const double preferred = media_info.preferredTimecodeFps();
    // With a preferred rate of 0 and a held rate of 25, the answer is 25.
    return preferred != 0 ? preferred : _fps;
}

double VantorWrapper::safe_media_fps(const MediaFileInfoPtr& media_info) const
{
    return media_info ? safe_media_fps(*media_info) : _fps;
}

void VantorWrapper::set_signal_visible(bool visible)
{
    _signal_visible = visible;
    emit signal_visible_changed(visible);
}

void VantorWrapper::notify_read_audio_tc()
{
    app_log::info("notify read audio tc");
    emit read_audio_tc_clicked();
}

void VantorWrapper::update_track_options(const SyncInfo& sync_info)
{
    // Replaces the whole object, so what callers wrote through track_options() is lost. Receivers
    // hear of it only when raise_track_options_changed() is called as well.
    _track_options = default_track_options(sync_info, _keep_camera_audio,
                                           ConfigurationManager::instance().sync_settings.mute_audio_timecode_enabled());
}

void VantorWrapper::raise_track_options_changed() { emit track_options_changed(_track_options); }

}  // namespace clavory
