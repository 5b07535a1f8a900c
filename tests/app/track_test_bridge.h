#pragma once
// A bridge without a library for the track panel's tests: it answers a sync
// with a prepared result, records the values each sync was given, and holds
// imported files only as records.

#include <vector>

#include "common/vantor_wrapper.h"

class TrackTestBridge : public clavory::VantorWrapper {
public:
    TrackTestBridge() : VantorWrapper(WithoutLibrary{}) { set_instance_for_tests(this); }
    ~TrackTestBridge() override { set_instance_for_tests(nullptr); }

    struct SyncCall {
        int sync_type;
        double fps;
        bool auto_set_group, linear_time_mode, keep_camera_audio;
        bool operator==(const SyncCall&) const = default;
    };

    void add_file(const MediaFileInfoPtr& file) { _media_infos.insert(QString::fromStdString(file->sourceURL), file); }
    void drop_files()
    {
        _media_infos.clear();
        _sync_info.reset();
    }
    // Holds the values of an earlier sync.
    void hold(const SyncCall& call)
    {
        _sync_type = call.sync_type;
        _fps = call.fps;
        _auto_set_group = call.auto_set_group;
        _linear_time_mode = call.linear_time_mode;
        _keep_camera_audio = call.keep_camera_audio;
    }

    void sync(int sync_type, double fps, bool is_auto_set_group, bool is_linear_time_mode,
              bool is_keep_camera_audio) override
    {
        syncs.push_back({sync_type, fps, is_auto_set_group, is_linear_time_mode, is_keep_camera_audio});
        VantorWrapper::sync(sync_type, fps, is_auto_set_group, is_linear_time_mode, is_keep_camera_audio);
    }
    void set_settings(const SyncSetting&) override {}

    SyncInfo next_result;
    std::vector<SyncCall> syncs;

protected:
    SyncInfo library_sync(int) override { return next_result; }
};
