#pragma once
// The user's sync, import and export options, as kept in "sync_settings.json",
// and their conversion into the library's SyncSetting.

#include <optional>

#include <QString>

#include "common/enums.h"
#include "common/models/settings_json.h"
#include "define/records.h"

namespace clavory {

// How an export names a synced clip; the number is the library's SyncedClipsNameMode.
enum class ExportNameRule : int {
    VideoName = 0,
    AudioName = 1,
    VideoNameAppendAudioName = 2,
    AudioNameAppendVideoName = 3,
};

// Whose metadata a synced clip carries; the number is the library's SyncedClipsMatadataMode.
enum class ExportMetaDataRule : int {
    UseVideoDataOnly = 0,
    UseAudioDataOnly = 1,
    UseAudioButPreserveVideoReel = 2,
    MergeAudioVideo = 3,
    UseAudioForNonEcistentVideo = 4,
    UseVideoForNonEcistentAudio = 5,
};

constexpr std::optional<ExportNameRule> export_name_rule_from(long long value)
{
    if (value < 0 || value > 3) return std::nullopt;
    return static_cast<ExportNameRule>(value);
}

constexpr std::optional<ExportMetaDataRule> export_metadata_rule_from(long long value)
{
    if (value < 0 || value > 5) return std::nullopt;
    return static_cast<ExportMetaDataRule>(value);
}

class SyncSettings {
public:
    SyncSettings() = default;

    bool audio_time_code_enabled() const { return _audio_time_code_enabled; }
    void set_audio_time_code_enable(bool enabled) { _audio_time_code_enabled = enabled; }

    // Kept in the file only; nothing reads it.
    bool shift_enabled() const { return _shift_enabled; }
    void set_shift_enabled(bool enabled) { _shift_enabled = enabled; }

    ExportNameRule name_rule() const { return _name_rule; }
    void set_name_rule(ExportNameRule rule) { _name_rule = rule; }

    bool add_suffix_enabled() const { return _add_suffix_enabled; }
    void set_add_suffix_enabled(bool enabled) { _add_suffix_enabled = enabled; }

    ExportMetaDataRule metadata_rule() const { return _metadata_rule; }
    void set_metadata_rule(ExportMetaDataRule rule) { _metadata_rule = rule; }

    // The subrole prefix of unnamed tracks.
    const QString& prefix() const { return _prefix; }
    void set_prefix(const QString& prefix) { _prefix = prefix; }

    bool auto_set_groups_enabled() const { return _auto_set_groups_enabled; }
    void set_auto_set_groups_enabled(bool enabled) { _auto_set_groups_enabled = enabled; }

    bool linear_timeline_mode_enabled() const { return _linear_timeline_mode_enabled; }
    void set_linear_timeline_mode_enabled(bool enabled) { _linear_timeline_mode_enabled = enabled; }

    bool mute_audio_timecode_enabled() const { return _mute_audio_timecode_enabled; }
    void set_mute_audio_timecode_enabled(bool enabled) { _mute_audio_timecode_enabled = enabled; }

    MXFImportAudioType mxf_import_audio_type() const { return _mxf_import_audio_type; }
    void set_mxf_import_audio_type(MXFImportAudioType type) { _mxf_import_audio_type = type; }

    // The ten members of the file, in the file's order.
    SettingsJson to_json() const;

    // Applies the members one by one in the file's order; the first one that is
    // missing or refused raises SettingsFormatError and leaves that field and all
    // later ones as they were ("mxfImportAudioType" may be absent).
    void from_json(const SettingsJson& json);

    // A new library record with all eleven fields set from this model.
    SyncSetting to_sdk_settings(int sync_type, bool keep_camera_audio) const;

    bool operator==(const SyncSettings&) const = default;

private:
    bool _audio_time_code_enabled = true;
    bool _shift_enabled = true;
    ExportNameRule _name_rule = ExportNameRule::VideoName;
    bool _add_suffix_enabled = false;
    ExportMetaDataRule _metadata_rule = ExportMetaDataRule::UseVideoDataOnly;
    QString _prefix = QStringLiteral("Trk");
    bool _auto_set_groups_enabled = true;
    bool _linear_timeline_mode_enabled = false;
    bool _mute_audio_timecode_enabled = true;
    MXFImportAudioType _mxf_import_audio_type = MXFImportAudioType::All;
};

// A model of two flags without a file of its own.
class SyncBehaviorSettings {
public:
    bool is_auto_set_groups() const { return _is_auto_set_groups; }
    void set_is_auto_set_groups(bool value) { _is_auto_set_groups = value; }
    bool is_linear_timeline_mode() const { return _is_linear_timeline_mode; }
    void set_is_linear_timeline_mode(bool value) { _is_linear_timeline_mode = value; }

private:
    bool _is_auto_set_groups = false;
    bool _is_linear_timeline_mode = false;
};

}  // namespace clavory
