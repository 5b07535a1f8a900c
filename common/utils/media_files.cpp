/*
 * Sorts paths into video and audio by comparing the lower-cased suffix of the last path component
 * with two fixed lists. The public tests go through one helper, which takes the name from the
 * path, then the suffix from the name. Nothing is kept between calls.
 */
#include "common/utils/media_files.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace clavory {
namespace {

constexpr std::array<std::string_view, 15> video_extensions{
    ".mp4", ".avi", ".mkv", ".mov", ".flv", ".webm", ".wmv", ".asf",
    ".mpg", ".mpeg", ".3gp", ".r3d", ".crm", ".mxf", ".braw"};
constexpr std::array<std::string_view, 8> audio_extensions{".mp3", ".wav", ".ogg", ".m4a",
                                                           ".flac", ".aac", ".wma", ".pcm"};

constexpr bool running_on_windows()
{
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

template <std::size_t N>
bool suffix_in(const QString& filepath, const std::array<std::string_view, N>& list)
{
    const QString name = path_file_name(filepath, running_on_windows());
    // path_suffix alone would find ".mp4" in ".clip.mp4", so names with a leading dot are turned
    // away here.
    if (name.startsWith(QLatin1Char('.'))) return false;
    const QString suffix = path_suffix(name).toLower();
    if (suffix.isEmpty()) return false;
    // The suffix arrives in lower case with its dot, so list entries must be written the same way
    // to match.
    return std::any_of(list.begin(), list.end(), [&](std::string_view entry) {
        return suffix == QLatin1String(entry.data(), static_cast<qsizetype>(entry.size()));
    });
}

}  // namespace

QString path_file_name(const QString& path, bool windows_rules)
{
    auto is_separator = [windows_rules](QChar c) {
        return c == QLatin1Char('/') || (windows_rules && c == QLatin1Char('\\'));
    };
    qsizetype start = 0;
    if (windows_rules) {
        if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
            // \\server\share is the drive of a UNC path.
            qsizetype i = 2;
            // Each pass skips one part and its separator: in \\server\share\a.mp4 the search
            // starts at 2, moves to 9 and ends at 15, the "a".
            for (int part = 0; part < 2; ++part) {
                while (i < path.size() && !is_separator(path[i])) ++i;
                if (i < path.size()) ++i;
            }
            start = i;
        } else if (path.size() >= 2 && path[1] == QLatin1Char(':')) {
            start = 2;
        }
    }
    qsizetype end = path.size();
    // Works backwards from the end: "a/b/./" loses its slash, then the ".", then another slash,
    // and answers "b".
    while (end > start) {
        while (end > start && is_separator(path[end - 1])) --end;
        qsizetype begin = end;
        while (begin > start && !is_separator(path[begin - 1])) --begin;
        const QStringView component = QStringView(path).mid(begin, end - begin);
        if (component == QLatin1String(".")) {
            end = begin;
            continue;
        }
        return component.toString();
    }
    // Reached when nothing but a drive, a share or "." components was there, as with "C:".
    return {};
}

QString path_suffix(const QString& file_name)
{
    const qsizetype dot = file_name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && dot < file_name.size() - 1) return file_name.mid(dot);
    return {};
}

bool is_video_file(const QString& filepath) { return suffix_in(filepath, video_extensions); }
bool is_audio_file(const QString& filepath) { return suffix_in(filepath, audio_extensions); }
bool is_media_file(const QString& filepath) { return is_video_file(filepath) || is_audio_file(filepath); }

}  // namespace clavory
