#pragma once
// The application settings kept in "app_settings.json": the interface language.

#include "common/models/settings_json.h"

namespace clavory {

// Language numbers of an older list; the stored number is LanguageManager's own.
namespace Languages {
inline constexpr int Auto = 0;
inline constexpr int English = 1;
inline constexpr int SimplifiedChinese = 2;
inline constexpr int TraditionalChinese = 3;
}  // namespace Languages

class AppSettings {
public:
    AppSettings() = default;

    // The language choice as LanguageManager numbers it, stored unresolved.
    int language() const { return _language; }
    void set_language(int language) { _language = language; }

    SettingsJson to_json() const;

    // Takes "language" as it is, with no range check; raises SettingsFormatError
    // when the member is missing or not a whole number.
    void from_json(const SettingsJson& json);

    bool operator==(const AppSettings&) const = default;

private:
    int _language = 0;
};

}  // namespace clavory
