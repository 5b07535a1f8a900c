/*
 * Takes the shortest round-trip digits from std::to_chars in scientific form and lays them out in
 * fixed or exponent notation, as the decimal exponent decides. The sign is set aside first and put
 * back last, so the layout handles bare digits only.
 */
#include "avlist/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace clavory {

QString shortest_float_text(double value)
{
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");

    // The shortest round-trip digits and their decimal exponent.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    const bool negative = text.front() == '-';
    if (negative) text.erase(0, 1);
    const auto e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string digits = text.substr(0, e);
    if (digits.size() > 1) digits.erase(1, 1);  // drop the point

    std::string out;
    if (value == 0 || (exponent >= -4 && exponent < 16)) {
        // 0.00012 has digits 12 and exponent -4, so three zeros go between the point and the
        // digits.
        if (exponent < 0) {
            out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else if (static_cast<int>(digits.size()) <= exponent + 1) {
            // 1200 has digits 12 and exponent 3: two zeros are padded, giving 1200.0.
            out = digits + std::string(static_cast<size_t>(exponent + 1) - digits.size(), '0') + ".0";
        } else {
            // 12.5 has digits 125 and exponent 1, so the point goes after the second digit.
            out = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                  digits.substr(static_cast<size_t>(exponent + 1));
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    }
    if (negative) out.insert(0, 1, '-');
    return QString::fromStdString(out);
}

}  // namespace clavory
