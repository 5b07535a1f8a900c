#pragma once
// Named values shared across the application: which audio tracks an MXF import
// reads, the machine numbers the maker's service knows, and the build environments.

#include <optional>

namespace clavory {

// Stored in the sync settings file as its number and handed to the library as
// the library's enumeration of the same number.
enum class MXFImportAudioType : int {
    All = 0,         // "setting_codec_metadata_all_tracks"
    OneToTwo = 1,    // "setting_codec_metadata_tracks_12"
    OneToFour = 2,   // "setting_codec_metadata_tracks_14"
    OneToEight = 3,  // "setting_codec_metadata_tracks_18"
};

// The member with that number; none for a number outside 0 to 3.
constexpr std::optional<MXFImportAudioType> mxf_import_audio_type_from(long long value)
{
    if (value < 0 || value > 3) return std::nullopt;
    return static_cast<MXFImportAudioType>(value);
}

// Machine numbers of the version and feedback requests (the service's own numbers).
namespace Machine {
inline constexpr int Windows = 6;
inline constexpr int MacOSArm = 7;
inline constexpr int MacOSx86 = 8;
}  // namespace Machine

// Values of the build constant ENV.
namespace Env {
inline constexpr const char Dev[] = "dev";
inline constexpr const char Test[] = "test";
inline constexpr const char Prod[] = "prod";
inline constexpr const char Uat[] = "uat";
}  // namespace Env

}  // namespace clavory
