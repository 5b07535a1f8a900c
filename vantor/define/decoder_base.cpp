/*
 * Gathers the file facts that do not depend on the media format: name, path, creation time and
 * size. fillFileBaseInfo calls the three getters in turn, and the two that touch the disk each
 * open and close their own descriptor. A file that cannot be opened leaves its date empty and its
 * size 0, without failing the whole call.
 */
#include "define/decoder_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "define/utils.h"

namespace {

// Opens for reading only; O_NONBLOCK keeps a FIFO or device path from hanging the import.
int openForReading(const std::string& path)
{
    return ::open(Utf8ToAnsi(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// The file's birth time where the file system records it, else its last status change.
bool creationTime(int fd, time_t& seconds)
{
    struct statx stx {};
    // AT_EMPTY_PATH makes statx describe the open descriptor itself. The mask in the result tells
    // which times the file system really supplied, so it is tested before either is read.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_CTIME, &stx) == 0) {
        if (stx.stx_mask & STATX_BTIME) {
            seconds = static_cast<time_t>(stx.stx_btime.tv_sec);
            return true;
        }
        if (stx.stx_mask & STATX_CTIME) {
            seconds = static_cast<time_t>(stx.stx_ctime.tv_sec);
            return true;
        }
        return false;
    }
    // Only a kernel without statx gets the fstat fallback; any other error means no time is known.
    if (errno != ENOSYS) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    seconds = st.st_ctime;
    return true;
}

}  // namespace

bool DecoderBase::fillFileBaseInfo(const std::string& path, MediaFileInfo& info)
{
    info.file = getFileName(path);
    info.sourceURL = path;
    info.fileCreationDate = getFileCreateDate(path, &info.rawFileCreationDate);
    info.fileSize = getFileSize(path);
    return true;
}

std::string DecoderBase::getFileName(const std::string& path)
{
    // Both separators count, so "a\b/c.mov" gives "c.mov"; a path ending in a separator gives an
    // empty name.
    auto sep = path.find_last_of("/\\");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string DecoderBase::getFileCreateDate(const std::string& path, std::string* utcText)
{
    int fd = openForReading(path);
    if (fd < 0) {
        std::cerr << "Failed to open the file." << std::endl;
        return {};
    }
    time_t seconds = 0;
    bool haveTime = creationTime(fd, seconds);
    ::close(fd);
    std::tm utc{};
    if (!haveTime || !::gmtime_r(&seconds, &utc)) {
        std::cerr << "Failed to get file time." << std::endl;
        return {};
    }
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    // parseIsoDateTime reads a text without a zone as local time, so the "Z" is what keeps this
    // one the same instant.
    if (utcText) *utcText = std::string(text) + "Z";
    std::cout << "create date: " << text << std::endl;
    return text;
}

uint64_t DecoderBase::getFileSize(const std::string& path)
{
    int fd = openForReading(path);
    if (fd < 0) return 0;
    struct stat st {};
    uint64_t size = 0;
    // Directories, devices and FIFOs count as 0, the same as a file that cannot be opened.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<uint64_t>(st.st_size);
    ::close(fd);
    return size;
}
