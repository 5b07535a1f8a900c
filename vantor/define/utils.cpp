/*
 * Provides small helpers for text, paths, identifiers and media format keys. Split and Join serve
 * as building blocks, and the key functions describe a media file by its first track.
 * NonRegularFileStatus queries the file system, and GenerateUUID reads random bytes and prints its
 * result, while the text and key helpers work from their arguments alone. No state is shared
 * between the functions.
 */
#include "define/utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>

#include "define/frame_rate.h"

namespace {

// Only ASCII letters change, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through intact.
char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The lead byte shows the length and each following byte carries six bits: U+20AC becomes E2 82
// AC. Nothing is validated here, so WideToUtf8 replaces surrogates and values above 0x10FFFF
// beforehand.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// 16 random bytes from the kernel's generator; std::random_device when it cannot be read.
std::array<unsigned char, 16> randomBytes()
{
    std::array<unsigned char, 16> bytes{};
    std::size_t filled = 0;
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // A read may deliver fewer bytes than asked for, so the loop continues from where the last
        // one stopped.
        while (filled < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
            if (n <= 0) break;
            filled += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
    // After a failed or short read all 16 bytes are drawn again, including those already filled.
    if (filled < bytes.size()) {
        std::random_device device;
        for (auto& b : bytes) b = static_cast<unsigned char>(device() & 0xFF);
    }
    return bytes;
}

}  // namespace

std::string RemoveFileExtension(const std::string& path)
{
    auto dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string GetFileExtension(const std::string& path)
{
    // The result keeps its dot, so "A.MP4" gives ".mp4". A name such as ".profile" counts as
    // having no extension and gives empty text.
    std::string ext = std::filesystem::path(Utf8ToAnsi(path)).extension().string();
    for (char& c : ext) c = asciiLower(c);
    return ext;
}

std::string GetParentPath(const std::string& path)
{
    return std::filesystem::path(Utf8ToAnsi(path)).parent_path().string();
}

std::vector<std::string> Split(const std::string& text, const std::string& delimiter)
{
    std::vector<std::string> pieces;
    // An empty delimiter would match at start again and again without moving on, so the loop below
    // would never end.
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        auto at = text.find(delimiter, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        // Neighbouring delimiters give empty pieces: "a::b" split at ":" is "a", "", "b". Empty
        // text gives one empty piece, so the result has at least one element.
        pieces.push_back(text.substr(start, at - start));
        start = at + delimiter.size();
    }
}

std::string Join(const std::vector<std::string>& items, const std::string& separator)
{
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

// File-system calls here take UTF-8 byte paths, so the narrow form is the text itself.
std::string Utf8ToAnsi(const std::string& text)
{
    return text;
}

// wchar_t holds UTF-32 here; UTF-16 surrogate pairs are combined as well, and anything
// that is not a character becomes U+FFFD.
std::string WideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Going through the unsigned type avoids sign extension where wchar_t is signed.
        auto cp = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i]));
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            auto low = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(text[i + 1]));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                // The extra increment skips the low half just used.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A surrogate that is still here had no partner, as a complete pair has already become a
        // value of 0x10000 or more.
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
        appendUtf8(out, cp);
    }
    return out;
}

std::string NonRegularFileStatus(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // This follows symbolic links, so a link to a regular file counts as regular. The error_code
    // form reports failures without throwing, and empty text means that nothing is wrong.
    const fs::file_status target = fs::status(path, error);
    if (!error && fs::is_regular_file(target)) return {};
    if (error) {
        if (error == std::errc::too_many_symbolic_link_levels) return "link_loop";
        std::error_code linkError;
        // Looks at the link itself rather than its target, which tells a broken link from a path
        // that does not exist.
        const fs::file_status own = fs::symlink_status(path, linkError);
        if (!linkError && fs::is_symlink(own))
            return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory
                       ? "dangling_link"
                       : "unreadable";
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) return "missing";
        return "unreadable";
    }
    // Reached only when the query succeeded and the target is something other than a regular file.
    switch (target.type()) {
    case fs::file_type::not_found:
        return "missing";
    case fs::file_type::directory:
        return "directory";
    case fs::file_type::fifo:
        return "fifo";
    case fs::file_type::socket:
        return "socket";
    case fs::file_type::block:
        return "block_device";
    case fs::file_type::character:
        return "character_device";
    default:
        return "not_regular_file";
    }
}

std::string UrlEncodePath(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        // A null byte ends the output, and whatever follows it is dropped.
        if (c == 0) break;
        switch (c) {
        case '\n': out += "%0A"; break;
        case '\r': out += "%0D"; break;
        case ' ': out += "%20"; break;
        case '#': out += "%23"; break;
        // The percent sign is escaped too, so text that is already encoded gets encoded again:
        // "%20" becomes "%2520".
        case '%': out += "%25"; break;
        case ',': out += "%2C"; break;
        case ';': out += "%3B"; break;
        case '[': out += "%5B"; break;
        case ']': out += "%5D"; break;
        case '^': out += "%5E"; break;
        // Backslashes turn into forward slashes instead of being escaped.
        case '\\': out += '/'; break;
        default:
            // Non-ASCII characters are escaped byte by byte, so the UTF-8 pair C3 A9 becomes
            // "%C3%A9". The unsigned copy keeps the index into kHex within 0 to 15.
            if (c >= 0x80) {
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 0x0F];
            } else {
                out += ch;
            }
        }
    }
    return out;
}

std::string GenerateUUID()
{
    auto b = randomBytes();
    // The masks keep the random low bits and fix only the high ones: 0xAB becomes 0x4B here, and
    // 0x25 becomes 0xA5 in the next line.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4: random
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // Holds 32 hex digits, 4 hyphens, 2 braces and the terminator.
    char text[39];
    std::snprintf(text, sizeof text,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    std::string uuid(text);
    // Both notices go to the narrow stream: a wide write would fix stdout's orientation
    // to wide and silence every later narrow write of the process.
    std::cout << "Generated UUID on Windows: " << uuid << '\n';
    std::cout << "Generated UUID on Windows string: " << uuid << std::endl;
    return uuid;
}

std::string GetAudioFormatKey(const MediaFileInfo& info)
{
    // The first track supplies codec, rate, depth and channel count; further tracks show only in
    // the track count. Two mono tracks named L and R could give "pcm_48000_24_2x1_L_R".
    if (info.audioTracks.empty()) return {};
    const AudioTrack& a = info.audioTracks.front();
    return a.codecName + "_" + std::to_string(a.sampleRate) + "_" + std::to_string(a.bitDepth) + "_" +
           std::to_string(info.audioTracks.size()) + "x" + std::to_string(a.channelCount) + "_" +
           Join(info.channelNames, "_");
}

std::string GetVideoFormatKey(const MediaFileInfo& info)
{
    // No video track gives an empty key. The DF or NDF suffix keeps files apart that differ only
    // in their timecode counting.
    if (info.videoTracks.empty()) return {};
    const VideoTrack& v = info.videoTracks.front();
    return v.codecName + "_" + std::to_string(v.videoWidth) + "x" + std::to_string(v.videoHeight) + "_" +
           FpsToString(info.frameRate) + (info.timeCode.isDF ? "DF" : "NDF");
}

bool IsAudioChannelMuted(const AudioTrack& track, int32_t channel)
{
    // A channel is muted if the list contains it or the single field equals it. Both hold channel
    // numbers and are compared as such, not as bits.
    for (int16_t muted : track.channelMuteMaskExpand)
        if (muted == channel) return true;
    return track.channelMuteMask == channel;
}

std::string CompositionNameFromPath(const std::string& path, const std::string& extension)
{
    // Either kind of slash ends the directory part; without one the whole path is taken as the
    // file name.
    const auto sep = path.find_last_of("/\\");
    const std::string fileName = sep == std::string::npos ? path : path.substr(sep + 1);
    return fileName.substr(0, fileName.find(extension));
}
