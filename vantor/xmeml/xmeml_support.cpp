/*
 * Builds file URLs from local paths, hashes bytes and prints scale factors as percent text; no
 * function keeps state between calls. The path conversion settles separators, host and leading
 * slash first and encodes last, so the slashes it inserts and the drive colon pass through the
 * encoder unchanged.
 */
#include "xmeml/xmeml_support.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

namespace xmeml {

namespace {

// Takes an unsigned char so that bytes of 0x80 and above fail all the ranges and get encoded.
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
            // High half first: a space, 0x20, gives "%20".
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

std::string fileUrlFromPath(std::string_view path)
{
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';

    std::string host = "localhost";
    if (p.size() > 2 && p[0] == '/' && p[1] == '/' && p[2] != '/') {
        // For "//host/share/x" the slash is at 6, giving host "host" and path "/share/x"; a bare
        // "//host" gets the path "/".
        const size_t slash = p.find('/', 2);
        host = p.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        p = slash == std::string::npos ? std::string("/") : p.substr(slash);
    } else if (isDrivePath(p)) {
        p.insert(p.begin(), '/');
    } else if (p.empty() || p[0] != '/') {
        // The error_code overload does not throw; on failure the path as given just receives a
        // leading slash.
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
    // Hundredths of a percent: 2/3 gives 6667, hence "66.67".
    const long long hundredths = std::llround(scale * 10000.0);
    // The sign is printed separately because -0.005 gives -50, whose whole part 0 would lose it.
    const unsigned long long magnitude =
        hundredths < 0 ? 0ull - static_cast<unsigned long long>(hundredths) : static_cast<unsigned long long>(hundredths);
    return fmt::format("{}{}.{:02}", hundredths < 0 ? "-" : "", magnitude / 100, magnitude % 100);
}

}  // namespace xmeml
