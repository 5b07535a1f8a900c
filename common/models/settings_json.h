#pragma once
// The text form of the settings files: one line of ASCII, ", " between members,
// ": " after each key, members in the order they were built, every character
// outside ASCII as a "\u" escape with four lower-case hexadecimal digits (a pair
// of them beyond U+FFFF), no line break at the end.

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace clavory {

using SettingsJson = nlohmann::ordered_json;

// Raised by the models' from_json when the file's content cannot be taken; the
// text names the missing key or the value that is refused.
class SettingsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Containers nested more than 64 levels deep (never written by the models, only
// met in a damaged file that is being logged) are shown as "[...]" or "{...}".
std::string settings_json_text(const SettingsJson& value);

// Members of a settings object, by key; each raises SettingsFormatError when the
// value is not an object, the key is missing or the member has another type.
const SettingsJson& settings_member(const SettingsJson& object, const char* key);
bool settings_bool(const SettingsJson& object, const char* key);
long long settings_integer(const SettingsJson& object, const char* key);  // also 2.0, not 2.5
std::string settings_string(const SettingsJson& object, const char* key);

}  // namespace clavory
