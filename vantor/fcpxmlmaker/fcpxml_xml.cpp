/*
 * Turns exact rational times into attribute text and back, and places them on the frame grid of a
 * rate. The setters end in setAttr, which replaces an existing value, so a repeated call leaves
 * one attribute. floorToFrame, ceilToFrame and onFrameGrid share one path: inFrames gives the time
 * in frames as a 128-bit fraction, which is then divided or tested for a remainder without
 * floating point.
 */
#include "fcpxmlmaker/fcpxml_xml.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "define/xml_text.h"

namespace fcpxml {

namespace {

// C++ division cuts toward zero, so a negative inexact quotient is lowered by one: -7 / 2 gives -3
// and then -4. Results beyond plus or minus the int64_t maximum raise an error, which also lets
// ceilToFrame negate the result without overflow.
int64_t floorDiv(__int128 n, __int128 d)
{
    __int128 q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
    if (q > std::numeric_limits<int64_t>::max() || q < -std::numeric_limits<int64_t>::max())
        throw std::overflow_error("time rescale");
    return static_cast<int64_t>(q);
}

// (numerator, denominator) of the time measured in frames of the rate.
std::pair<__int128, __int128> inFrames(const Time& time, const Rate& rate)
{
    if (!rate.isValid()) throw std::invalid_argument("timecode rate");
    return {static_cast<__int128>(time.value()) * rate.num, static_cast<__int128>(time.scale()) * rate.den};
}

}  // namespace

std::string encodeControlBytes(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass for control
        // bytes.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

pugi::xml_attribute setAttr(pugi::xml_node node, const char* name, std::string_view value)
{
    pugi::xml_attribute attr = node.attribute(name);
    if (!attr) attr = node.append_attribute(name);
    attr.set_value(XmlSafeText(value).c_str());
    return attr;
}

pugi::xml_attribute setAttr(pugi::xml_node node, const char* name, int64_t value)
{
    pugi::xml_attribute attr = node.attribute(name);
    if (!attr) attr = node.append_attribute(name);
    attr.set_value(static_cast<long long>(value));
    return attr;
}

pugi::xml_attribute setTime(pugi::xml_node node, const char* name, const Time& time)
{
    return setAttr(node, name, timeText(time));
}

std::string timeText(const Time& time)
{
    return time.toRationalString();
}

Time parseTimeText(std::string_view text)
{
    if (text.empty()) return Time();
    int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // Stops at the first non-digit, so "1001/30000s" gives 1001 here and 30000 below, and the
    // trailing "s" is ignored. Text that does not begin with a number counts as zero.
    const auto parsed = std::from_chars(begin, end, value);
    if (parsed.ec != std::errc()) return Time();
    int64_t scale = 1;
    const auto slash = text.find('/');
    if (slash != std::string_view::npos) {
        const auto scaled = std::from_chars(begin + slash + 1, end, scale);
        if (scaled.ec != std::errc()) scale = 0;  // "invalid time" below
    }
    return Time(value, scale);
}

Time parseTimeAttr(const pugi::xml_node& node, const char* name)
{
    return parseTimeText(node.attribute(name).value());
}

Time snapToFrames(const Time& time, const Rate& rate)
{
    return Time::fromFrames(time.toEditUnits(rate), rate);
}

Time floorToFrame(const Time& time, const Rate& rate)
{
    const auto [n, d] = inFrames(time, rate);
    return Time::fromFrames(floorDiv(n, d), rate);
}

Time ceilToFrame(const Time& time, const Rate& rate)
{
    const auto [n, d] = inFrames(time, rate);
    // Rounds up by rounding the negated value down: 12.5 frames becomes -12.5, then -13, then 13.
    return Time::fromFrames(-floorDiv(-n, d), rate);
}

bool onFrameGrid(const Time& time, const Rate& rate)
{
    const auto [n, d] = inFrames(time, rate);
    return n % d == 0;
}

Time mediaGridShift(const Time& rel, const Time& length, const Time& available, const Rate& mediaRate)
{
    const Time nearest = snapToFrames(rel, mediaRate) - rel;
    // Starting at frame 2.6 with a length of 7.2 and 10 available, the nearest frame 3 would end
    // at 10.2, so the piece goes back to frame 2. A piece that ran past the end even unshifted
    // keeps the nearest frame.
    if (available < rel + nearest + length && !(available < rel + length)) return floorToFrame(rel, mediaRate) - rel;
    return nearest;
}

int64_t lowestLane(const pugi::xml_node& node, const char* childName)
{
    // Starting from 0 means that positive lanes do not affect the result.
    int64_t lowest = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (childName && std::strcmp(child.name(), childName) != 0) continue;
        const int64_t lane = child.attribute("lane").as_llong(0);
        if (lane < lowest) lowest = lane;
    }
    return lowest;
}

}  // namespace fcpxml
