/*
 * Turns settings values into one-line ASCII text and reads typed members back out. For writing,
 * append_value walks the tree recursively, handing keys and strings to append_string and scalars
 * to the JSON library, all appending to one output string. For reading, the typed getters go
 * through settings_member first, so a missing key is reported before a wrong type.
 */
#include "common/models/settings_json.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace clavory {
namespace {

void append_escaped_unit(std::string& out, unsigned unit) { out += fmt::format("\\u{:04x}", unit); }

// Strings hold UTF-8 (nlohmann checks what it parses; ours come from QString).
void append_string(std::string& out, const std::string& text)
{
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            switch (byte) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Control characters without a short form get four digits, so byte 0x01 is written
                // as 0001 after the escape mark.
                if (byte < 0x20) append_escaped_unit(out, byte);
                else out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        // Decode one multi-byte sequence; a malformed one becomes U+FFFD.
        int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        // The lead byte keeps only its payload bits. For E2 82 AC the code starts at 2, becomes
        // 0x82 after the second byte and 0x20AC after the third.
        char32_t code = length == 4 ? (byte & 0x07) : length == 3 ? (byte & 0x0F) : (byte & 0x1F);
        // A stray continuation byte has length 1 and fails here, as does a sequence cut off by the
        // end of the text, before anything past the end is read.
        bool valid = length > 1 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        // Only one byte is consumed on failure, so decoding resumes at the very next byte and
        // intact text after the damage is kept.
        if (!valid || code > 0x10FFFF) {
            code = 0xFFFD;
            length = 1;
        }
        // Four digits cannot hold such a code, so it is split into surrogates: U+1F600 leaves
        // 0xF600, giving d83d and de00.
        if (code > 0xFFFF) {
            const char32_t v = code - 0x10000;
            append_escaped_unit(out, 0xD800 + (v >> 10));
            append_escaped_unit(out, 0xDC00 + (v & 0x3FF));
        } else {
            append_escaped_unit(out, code);
        }
        i += length;
    }
    out += '"';
}

// Deeper containers are shown as "[...]" or "{...}": a hand-edited file nested
// far deeper than any settings file must not exhaust the stack while it is
// written into the log.
constexpr int max_rendered_depth = 64;

void append_value(std::string& out, const SettingsJson& value, int depth = 0)
{
    // The outermost value has depth 0. Empty containers pass at any depth because they cause no
    // further recursion.
    if (value.is_structured() && !value.empty() && depth >= max_rendered_depth) {
        out += value.is_object() ? "{...}" : "[...]";
    } else if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out += ", ";
            first = false;
            append_string(out, key);
            out += ": ";
            append_value(out, member, depth + 1);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out += ", ";
            first = false;
            append_value(out, element, depth + 1);
        }
        out += ']';
    } else if (value.is_string()) {
        append_string(out, value.get_ref<const std::string&>());
    } else {
        // Strings and filled containers must not get here: dump would leave non-ASCII text
        // unescaped and put no space after separators.
        out += value.dump();  // numbers, true, false, null
    }
}

}  // namespace

std::string settings_json_text(const SettingsJson& value)
{
    std::string out;
    append_value(out, value);
    return out;
}

const SettingsJson& settings_member(const SettingsJson& object, const char* key)
{
    // Without this test, find on a non-object would report a missing key instead of the real
    // cause.
    if (!object.is_object())
        throw SettingsFormatError(fmt::format("the settings are a JSON {}, not an object", object.type_name()));
    const auto found = object.find(key);
    if (found == object.end()) throw SettingsFormatError(fmt::format("missing key '{}'", key));
    return *found;
}

bool settings_bool(const SettingsJson& object, const char* key)
{
    const auto& value = settings_member(object, key);
    if (!value.is_boolean())
        throw SettingsFormatError(fmt::format("'{}' is {}, not true or false", key, value.dump()));
    return value.get<bool>();
}

long long settings_integer(const SettingsJson& object, const char* key)
{
    const auto& value = settings_member(object, key);
    if (value.is_number_integer()) {
        // 9223372036854775808 is held as unsigned and would turn negative as a long long, so it is
        // refused.
        if (value.is_number_unsigned() && value.get<unsigned long long>() > std::numeric_limits<long long>::max())
            throw SettingsFormatError(fmt::format("'{}' is {}, out of range", key, value.dump()));
        return value.get<long long>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2.0 passes as 2, while 2.5 differs from its truncated value. The bound stays below the
        // long long maximum of about 9.22e18, since casting a double beyond it is undefined.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.0e18)
            return static_cast<long long>(number);
    }
    throw SettingsFormatError(fmt::format("'{}' is {}, not a whole number", key, value.dump()));
}

std::string settings_string(const SettingsJson& object, const char* key)
{
    const auto& value = settings_member(object, key);
    if (!value.is_string()) throw SettingsFormatError(fmt::format("'{}' is {}, not a string", key, value.dump()));
    return value.get<std::string>();
}

}  // namespace clavory
