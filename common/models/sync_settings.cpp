/*
 * Carries the sync options between their JSON form and the library's settings record. Enumerations
 * travel as plain numbers: reading fetches the number, passes it to a conversion that yields
 * nothing for an unknown value, and lets member_or_throw turn that into an error. Conversion for
 * the library needs no such test for the model's own enumerations, only matching numbers on both
 * sides.
 */
#include "common/models/sync_settings.h"

#include <fmt/format.h>

namespace clavory {
namespace {

template <typename Enum>
Enum member_or_throw(std::optional<Enum> member, long long value, const char* enum_name)
{
    if (!member) throw SettingsFormatError(fmt::format("{} is not a valid {}", value, enum_name));
    return *member;
}

}  // namespace

SettingsJson SyncSettings::to_json() const
{
    // The JSON type keeps insertion order, so the order of these assignments is the order of
    // members in the file.
    SettingsJson json = SettingsJson::object();
    json["audioTimeCodeEnabled"] = _audio_time_code_enabled;
    json["shiftEnabled"] = _shift_enabled;
    json["autoSetSyncGroupsEnabled"] = _auto_set_groups_enabled;
    json["linearTimelineModeEnabled"] = _linear_timeline_mode_enabled;
    json["exportNameRule"] = static_cast<int>(_name_rule);
    json["addSuffixEnabled"] = _add_suffix_enabled;
    json["exportMetadataRule"] = static_cast<int>(_metadata_rule);
    json["prefix"] = _prefix.toStdString();
    json["muteAudioTimeCodeEnabled"] = _mute_audio_timecode_enabled;
    json["mxfImportAudioType"] = static_cast<int>(_mxf_import_audio_type);
    return json;
}

void SyncSettings::from_json(const SettingsJson& json)
{
    // Values go straight into the fields with no rollback; a caller that needs all or nothing must
    // read into a separate object.
    set_audio_time_code_enable(settings_bool(json, "audioTimeCodeEnabled"));
    set_shift_enabled(settings_bool(json, "shiftEnabled"));
    set_auto_set_groups_enabled(settings_bool(json, "autoSetSyncGroupsEnabled"));
    set_linear_timeline_mode_enabled(settings_bool(json, "linearTimelineModeEnabled"));

    // The number is kept for the error text as well: 4 gives "4 is not a valid ExportNameRule".
    const long long name_rule = settings_integer(json, "exportNameRule");
    set_name_rule(member_or_throw(export_name_rule_from(name_rule), name_rule, "ExportNameRule"));

    set_add_suffix_enabled(settings_bool(json, "addSuffixEnabled"));

    const long long metadata_rule = settings_integer(json, "exportMetadataRule");
    set_metadata_rule(member_or_throw(export_metadata_rule_from(metadata_rule), metadata_rule, "ExportMetaDataRule"));

    set_prefix(QString::fromStdString(settings_string(json, "prefix")));
    set_mute_audio_timecode_enabled(settings_bool(json, "muteAudioTimeCodeEnabled"));

    // When absent, the field keeps its current value, which is All in a fresh object. When
    // present, it is checked as strictly as the others.
    if (json.contains("mxfImportAudioType")) {
        const long long type = settings_integer(json, "mxfImportAudioType");
        set_mxf_import_audio_type(member_or_throw(mxf_import_audio_type_from(type), type, "MXFImportAudioType"));
    }
}

SyncSetting SyncSettings::to_sdk_settings(int sync_type, bool keep_camera_audio) const
{
    SyncSetting setting;
    // The number is cast without a range test, so the caller must pass one that the library's
    // SyncType defines.
    setting.syncType = static_cast<::SyncType>(sync_type);
    setting.autoSetGroup = auto_set_groups_enabled();
    setting.isLinearTimeMode = linear_timeline_mode_enabled();
    setting.keepCameraAudio = keep_camera_audio;
    // The enumerations are separate types matched by number alone: VideoNameAppendAudioName
    // arrives as 2. Renumbering either side would silently select another mode.
    setting.syncedClipsNameMode = static_cast<SyncedClipsNameMode>(static_cast<int>(name_rule()));
    setting.addSyncInfoSuffix = add_suffix_enabled();
    setting.syncedClipsMatadataMode = static_cast<SyncedClipsMatadataMode>(static_cast<int>(metadata_rule()));
    setting.unnamedTrackSubrolePrefix = prefix().toStdString();
    setting.mxfImportAudioType = static_cast<::MXFImportAudioType>(static_cast<int>(mxf_import_audio_type()));
    setting.autoReadAudioTC = audio_time_code_enabled();
    setting.autoMuteAudioTCChannel = mute_audio_timecode_enabled();
    return setting;
}

}  // namespace clavory
