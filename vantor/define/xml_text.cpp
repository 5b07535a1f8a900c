#include "define/xml_text.h"

#include <cstdint>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool isXmlControl(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Length of the well-formed UTF-8 sequence at text[i] whose code point XML allows, or 0.
size_t validSequenceLength(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return isXmlControl(lead) ? 0 : 1;
    size_t length = 0;
    uint32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        return 0;  // stray continuation byte, overlong two-byte lead or beyond U+10FFFF
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    if (length == 3 && cp < 0x800) return 0;                       // overlong
    if (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;  // overlong or beyond U+10FFFF
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;                     // surrogate halves
    if (cp == 0xFFFE || cp == 0xFFFF) return 0;                     // not XML characters
    return length;
}

}  // namespace

std::string XmlSafeText(std::string_view text)
{
    // Most texts are clean: they are copied as they are.
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = validSequenceLength(text, i);
        if (n == 0) break;
        i += n;
    }
    if (i == text.size()) return std::string(text);

    std::string out(text.substr(0, i));
    out.reserve(text.size() + 8);
    while (i < text.size()) {
        const size_t n = validSequenceLength(text, i);
        if (n == 0) {
            out.append(kReplacement);
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}
