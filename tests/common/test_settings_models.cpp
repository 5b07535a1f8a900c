// The settings models: their JSON form, how a file's content is taken, and the
// library record built from them.

#include <gtest/gtest.h>

#include "common_test_support.h"

#include <optional>
#include <string>

#include "common/models.h"

using namespace clavory;

namespace {

// Checks how settings travel from JSON text into the models, back to text, and on into the media
// library's SyncSetting record. Two texts serve as fixed points: one equals a default model, the
// other differs from it in each of the ten members, so a field's value tells whether it was read.
// from_json() takes members in a set order and throws SettingsFormatError at the first one it
// refuses, keeping those already taken. The remaining tests cover escaping, nesting depth, the
// mapping of enums by number and the smaller models.
constexpr const char* default_text =
    R"({"audioTimeCodeEnabled": true, "shiftEnabled": true, "autoSetSyncGroupsEnabled": true, )"
    R"("linearTimelineModeEnabled": false, "exportNameRule": 0, "addSuffixEnabled": false, )"
    R"("exportMetadataRule": 0, "prefix": "Trk", "muteAudioTimeCodeEnabled": true, "mxfImportAudioType": 0})";

// Every member away from its default, so each applied step shows.
constexpr const char* changed_text =
    R"({"audioTimeCodeEnabled": false, "shiftEnabled": false, "autoSetSyncGroupsEnabled": false, )"
    R"("linearTimelineModeEnabled": true, "exportNameRule": 3, "addSuffixEnabled": true, )"
    R"("exportMetadataRule": 5, "prefix": "Aux", "muteAudioTimeCodeEnabled": false, "mxfImportAudioType": 3})";

SettingsJson parse(const std::string& text) { return SettingsJson::parse(text); }

// The changed file with one member replaced (or removed when `value` is empty).
std::string changed_with(const std::string& key, const std::optional<std::string>& value)
{
    SettingsJson json = parse(changed_text);
    // The replacement is parsed as JSON, so a text value needs its own quotes: "yes" with quotes
    // inside the string, but 7 or 1.5 without.
    if (value) json[key] = parse(*value);
    else json.erase(key);
    return settings_json_text(json);
}

}  // namespace

TEST(SyncSettingsJson, DefaultModelWritesTheTenMembersInFileOrder)
{
    // The comparison is exact: member order and the space after each colon and comma are part of
    // the format.
    EXPECT_EQ(settings_json_text(SyncSettings().to_json()), default_text);
}

TEST(SyncSettingsJson, ReadingTakesMembersInOrderAndStopsAtTheFirstRefusedOne)
{
    struct Row {
        const char* name;
        std::string file;
        int members_applied;       // how many of the ten fields come from the file, in file order
        const char* error_naming;  // nullptr: no failure
    };
    // The count is the position of the refused member. exportNameRule is the fifth, so when it is
    // missing, fractional or out of range, the four before it are applied. The import type comes
    // last and may be absent without an error, but a number without a name is still refused.
    // Content that isn't an object applies nothing, and the message names the JSON type found.
    const Row rows[] = {
        {"complete file", changed_text, 10, nullptr},
        {"without the optional import type", changed_with("mxfImportAudioType", std::nullopt), 9, nullptr},
        {"missing name rule", changed_with("exportNameRule", std::nullopt), 4, "exportNameRule"},
        {"missing first key", changed_with("audioTimeCodeEnabled", std::nullopt), 0, "audioTimeCodeEnabled"},
        {"missing mute flag", changed_with("muteAudioTimeCodeEnabled", std::nullopt), 8, "muteAudioTimeCodeEnabled"},
        {"metadata rule 6", changed_with("exportMetadataRule", "6"), 6, "6 is not a valid ExportMetaDataRule"},
        {"name rule -1", changed_with("exportNameRule", "-1"), 4, "-1 is not a valid ExportNameRule"},
        {"import type 9", changed_with("mxfImportAudioType", "9"), 9, "9 is not a valid MXFImportAudioType"},
        {"import type 4", changed_with("mxfImportAudioType", "4"), 9, "4 is not a valid MXFImportAudioType"},
        {"name rule as fraction", changed_with("exportNameRule", "1.5"), 4, "exportNameRule"},
        {"flag as text", changed_with("addSuffixEnabled", R"("yes")"), 5, "addSuffixEnabled"},
        {"prefix as number", changed_with("prefix", "7"), 7, "prefix"},
        {"JSON array", "[1, 2, 3]", 0, "array"},
        {"JSON text", R"("settings")", 0, "string"},
        {"JSON null", "null", 0, "null"},
    };
    const SettingsJson defaults = SyncSettings().to_json();
    const SettingsJson changed = parse(changed_text);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh model, so a field that wasn't reached still shows its default.
        SyncSettings model;
        std::string error;
        try {
            model.from_json(parse(row.file));
        } catch (const SettingsFormatError& e) {
            error = e.what();
        }
        if (row.error_naming) {
            EXPECT_NE(error.find(row.error_naming), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
        }

        // The file's member order: which model field each key feeds.
        const char* file_order[] = {"audioTimeCodeEnabled", "shiftEnabled", "autoSetSyncGroupsEnabled",
                                    "linearTimelineModeEnabled", "exportNameRule", "addSuffixEnabled",
                                    "exportMetadataRule", "prefix", "muteAudioTimeCodeEnabled", "mxfImportAudioType"};
        const SettingsJson written = model.to_json();
        for (int i = 0; i < 10; ++i) {
            const char* key = file_order[i];
            // Fields before the stop must come from the file, the rest from the defaults. Without
            // the mute flag the count is 8, so positions 0 to 7 are changed while 8 and 9 stay
            // default, although the file holds a usable import type at 9.
            EXPECT_EQ(written[key], i < row.members_applied ? changed[key] : defaults[key]) << key;
        }
    }
}

TEST(SyncSettingsJson, ReadingGoesByKeyNotByOrderAndIgnoresUnknownMembers)
{
    SettingsJson reversed = SettingsJson::object();
    const SettingsJson changed = parse(changed_text);
    std::vector<std::pair<std::string, SettingsJson>> members;
    for (const auto& [key, value] : changed.items()) members.emplace_back(key, value);
    // The members go in from last to first. The text written afterwards has the usual order again,
    // so that order comes from to_json() and not from the file read.
    for (auto it = members.rbegin(); it != members.rend(); ++it) reversed[it->first] = it->second;
    reversed["somethingNew"] = 42;

    SyncSettings model;
    model.from_json(reversed);
    EXPECT_EQ(settings_json_text(model.to_json()), changed_text);
}

TEST(SyncSettingsJson, WholeNumbersWrittenAsFractionsAreTaken)
{
    SyncSettings model;
    // 2.0 has no fractional part and is taken as 2, whereas the table above refuses 1.5.
    model.from_json(parse(changed_with("exportNameRule", "2.0")));
    EXPECT_EQ(model.name_rule(), ExportNameRule::VideoNameAppendAudioName);
}

TEST(SyncSettingsJson, ShiftFlagIsKeptAndWrittenBack)
{
    SyncSettings model;
    // The default is true, so false can appear here only if the member was really read.
    model.from_json(parse(changed_with("shiftEnabled", "false")));
    EXPECT_FALSE(model.shift_enabled());
    EXPECT_EQ(model.to_json()["shiftEnabled"], false);
}

TEST(SyncSettingsJson, PrefixOutsideAsciiIsEscapedAndReadsBackUnchanged)
{
    // The prefix mixes a Latin letter, two Chinese characters, a character beyond 16 bits, and a
    // quote, backslash and tab, because JSON writes these in different ways.
    const QString prefix = QString::fromUtf8("Sp\xC3\xBCr \xE9\x9F\xB3\xE8\xBD\xA8 \xF0\x9F\x98\x80 \"q\" \\ \t");
    SyncSettings model;
    model.set_prefix(prefix);
    const std::string text = settings_json_text(model.to_json());
    EXPECT_NE(text.find(R"("prefix": "Sp\u00fcr \u97f3\u8f68 \ud83d\ude00 \"q\" \\ \t")"), std::string::npos) << text;
    for (unsigned char c : text) EXPECT_LT(c, 0x80);

    SyncSettings read;
    read.from_json(parse(text));
    EXPECT_EQ(read.prefix(), prefix);
    EXPECT_EQ(read, model);
}

TEST(SettingsJsonText, DeepNestingIsCutShortInsteadOfExhaustingTheStack)
{
    // The parser has to get through 200000 levels as well. In the written text the first 64 arrays
    // appear as brackets, and everything inside the 64th shrinks to [...].
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string shown = std::string(64, '[') + "[...]" + std::string(64, ']');
    EXPECT_EQ(settings_json_text(parse(deep)), shown);
    // Shallow content comes back character for character, with empty objects and arrays written
    // without a space inside.
    EXPECT_EQ(settings_json_text(parse(R"({"a": [{"b": {}}, []]})")), R"({"a": [{"b": {}}, []]})");
}

TEST(SyncSettingsSdk, DefaultModelFillsEveryField)
{
    // The sync type and the camera audio flag aren't part of the model; the caller passes them as
    // the two arguments, here 0 for TC and false.
    const SyncSetting setting = SyncSettings().to_sdk_settings(0, false);
    EXPECT_EQ(setting.syncType, SyncType::TC);
    EXPECT_TRUE(setting.autoSetGroup);  // the library's own default is false
    EXPECT_FALSE(setting.isLinearTimeMode);
    EXPECT_FALSE(setting.keepCameraAudio);
    EXPECT_EQ(setting.syncedClipsNameMode, SyncedClipsNameMode::Video);
    EXPECT_FALSE(setting.addSyncInfoSuffix);
    EXPECT_EQ(setting.syncedClipsMatadataMode, SyncedClipsMatadataMode::Video_only);
    EXPECT_EQ(setting.unnamedTrackSubrolePrefix, "Trk");
    // The library's enum and the one in clavory share a name. With the using directive above, an
    // unqualified name would be ambiguous, so each use states its namespace.
    EXPECT_EQ(setting.mxfImportAudioType, ::MXFImportAudioType::All);
    EXPECT_TRUE(setting.autoReadAudioTC);
    EXPECT_TRUE(setting.autoMuteAudioTCChannel);
}

TEST(SyncSettingsSdk, ChangedModelMapsByNumber)
{
    SyncSettings model;
    model.from_json(parse(changed_text));
    model.set_prefix(QString::fromUtf8("Spur \xC3\xBC"));
    // The numbers 3, 5 and 3 from the changed text become Audio_Video, Video_nonAudio and
    // OneToEight, and the argument 3 becomes TC_Soundroll. Renumbering an enum on either side
    // would shift these pairs without a compile error.
    const SyncSetting setting = model.to_sdk_settings(3, true);
    EXPECT_EQ(setting.syncType, SyncType::TC_Soundroll);
    EXPECT_FALSE(setting.autoSetGroup);
    EXPECT_TRUE(setting.isLinearTimeMode);
    EXPECT_TRUE(setting.keepCameraAudio);
    EXPECT_EQ(setting.syncedClipsNameMode, SyncedClipsNameMode::Audio_Video);
    EXPECT_TRUE(setting.addSyncInfoSuffix);
    EXPECT_EQ(setting.syncedClipsMatadataMode, SyncedClipsMatadataMode::Video_nonAudio);
    // The library takes the prefix as UTF-8 bytes, so the last letter arrives as two.
    EXPECT_EQ(setting.unnamedTrackSubrolePrefix, "Spur \xC3\xBC");
    EXPECT_EQ(setting.mxfImportAudioType, ::MXFImportAudioType::OneToEight);
    EXPECT_FALSE(setting.autoReadAudioTC);
    EXPECT_FALSE(setting.autoMuteAudioTCChannel);

    model.set_mxf_import_audio_type(clavory::MXFImportAudioType::OneToTwo);
    // The two enums spell this member differently, OneToTwo and OneTwo, so they can't be matched
    // by name.
    EXPECT_EQ(model.to_sdk_settings(1, false).mxfImportAudioType, ::MXFImportAudioType::OneTwo);
}

TEST(MXFImportAudioTypeNumbers, ThreeNamesOneToEightAndFourNamesNone)
{
    EXPECT_EQ(mxf_import_audio_type_from(3), clavory::MXFImportAudioType::OneToEight);
    EXPECT_EQ(mxf_import_audio_type_from(0), clavory::MXFImportAudioType::All);
    // 4 follows directly on the valid 3 but has no name, so it gives nullopt instead of an enum
    // value outside the list.
    EXPECT_EQ(mxf_import_audio_type_from(4), std::nullopt);
    EXPECT_EQ(mxf_import_audio_type_from(-1), std::nullopt);
}

TEST(AppSettingsJson, LanguageIsTakenUncheckedAndRequired)
{
    AppSettings model;
    EXPECT_EQ(settings_json_text(model.to_json()), R"({"language": 0})");

    // There is no range check on the language. Code that uses the number must cope with one it
    // doesn't know.
    model.from_json(parse(R"({"language": 9})"));
    EXPECT_EQ(model.language(), 9);

    struct Row {
        const char* name;
        const char* file;
    };
    // The last row exceeds the largest 32-bit int, 2147483647, and must be refused rather than cut
    // down to some other number.
    const Row refused[] = {{"missing key", R"({"lang": 1})"},
                           {"array", "[2]"},
                           {"text value", R"({"language": "2"})"},
                           {"beyond int", R"({"language": 99999999999})"}};
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        AppSettings fresh;
        EXPECT_THROW(fresh.from_json(parse(row.file)), SettingsFormatError);
        // The refused value leaves the default 0 in place.
        EXPECT_EQ(fresh.language(), 0);
    }
}

TEST(SyncBehaviorSettingsModel, TwoFlagsDefaultFalse)
{
    SyncBehaviorSettings model;
    EXPECT_FALSE(model.is_auto_set_groups());
    EXPECT_FALSE(model.is_linear_timeline_mode());
    model.set_is_auto_set_groups(true);
    model.set_is_linear_timeline_mode(true);
    EXPECT_TRUE(model.is_auto_set_groups());
    EXPECT_TRUE(model.is_linear_timeline_mode());
}
