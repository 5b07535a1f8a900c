/*
 * Converts the one-member settings object to and from JSON.
 */
#include "common/models/app_settings.h"

#include <limits>

#include <fmt/format.h>

namespace clavory {

SettingsJson AppSettings::to_json() const
{
    SettingsJson json = SettingsJson::object();
    json["language"] = _language;
    return json;
}

void AppSettings::from_json(const SettingsJson& json)
{
    const long long language = settings_integer(json, "language");
    // Tested while still a long long: 2147483648 would not fit a 32-bit int, and the throw leaves
    // _language unchanged.
    if (language < std::numeric_limits<int>::min() || language > std::numeric_limits<int>::max())
        throw SettingsFormatError(fmt::format("'language' is {}, out of range", language));
    _language = static_cast<int>(language);
}

}  // namespace clavory
