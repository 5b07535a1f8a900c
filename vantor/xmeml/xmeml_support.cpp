#include "xmeml/xmeml_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include <fmt/format.h>

namespace xmeml {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool isXmlControl(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// Length of the valid UTF-8 sequence at text[i] whose code point XML allows, or 0.
size_t validSequenceLength(std::string_view text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t cp = 0;
    if (lead < 0x80) return isXmlControl(lead) ? 0 : 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;  // continuation byte, overlong two-byte lead or beyond U+10FFFF
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (length == 3 && cp < 0x800) return 0;                   // overlong
    if (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;                 // surrogate halves
    if (cp == 0xFFFE || cp == 0xFFFF) return 0;                 // not XML characters
    return length;
}

bool keepsInUrl(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '-': case '.': case '_': case '~':                     // unreserved
    case '/': case ':': case '@':                               // path structure
    case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case '=':                               // sub-delimiters
        return true;
    default:
        return false;  // ",", ";" are kept encoded for readers that split on them
    }
}

void appendEncoded(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (keepsInUrl(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
}

bool isDrivePath(std::string_view p)
{
    return p.size() >= 2 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':';
}

}  // namespace

std::string safeText(std::string_view text)
{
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

std::string fileUrlFromPath(std::string_view path)
{
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';

    std::string host = "localhost";
    if (p.size() > 2 && p[0] == '/' && p[1] == '/' && p[2] != '/') {
        const size_t slash = p.find('/', 2);
        host = p.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        p = slash == std::string::npos ? std::string("/") : p.substr(slash);
    } else if (isDrivePath(p)) {
        p.insert(p.begin(), '/');
    } else if (p.empty() || p[0] != '/') {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(std::filesystem::path(p), ec);
        if (!ec) p = absolute.generic_string();
        if (p.empty() || p[0] != '/') p.insert(p.begin(), '/');
    }

    std::string url = "file://";
    appendEncoded(url, host);
    appendEncoded(url, p);
    return url;
}

uint64_t fnv1a64(std::string_view bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string scalePercentText(double scale)
{
    const long long hundredths = std::llround(scale * 10000.0);
    const unsigned long long magnitude =
        hundredths < 0 ? 0ull - static_cast<unsigned long long>(hundredths) : static_cast<unsigned long long>(hundredths);
    return fmt::format("{}{}.{:02}", hundredths < 0 ? "-" : "", magnitude / 100, magnitude % 100);
}

std::string documentNameFromPath(std::string_view path)
{
    const size_t sep = path.find_last_of("/\\");
    std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    const size_t ext = name.find(".xml");
    return std::string(ext == std::string_view::npos ? name : name.substr(0, ext));
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error)
{
    const auto fail = [&](const std::string& what, int code) {
        if (error) *error = fmt::format("{}: {}", what, std::strerror(code));
        return false;
    };

    std::random_device random;
    const std::string temporary = fmt::format("{}.part-{:08x}{:08x}", path, random(), random());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail("cannot create " + temporary, errno);

    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return fail("cannot write " + temporary, code);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail("cannot flush " + temporary, code);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail("cannot close " + temporary, code);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail("cannot replace " + path, code);
    }
    return true;
}

}  // namespace xmeml
