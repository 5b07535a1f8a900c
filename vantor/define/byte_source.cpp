/*
 * Implements positioned reads over a file descriptor and over a memory range with the same
 * contract: a request is checked against the size first, then delivered whole or reported as a
 * failure. The file size is taken once, at opening.
 */
#include "define/byte_source.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media_bytes {

FileSource::FileSource(const std::string& path)
{
    // O_NONBLOCK keeps open() from waiting on a FIFO; such files are refused below anyway.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // On this and the next early return fd_ stays -1, which isOpen reports and readAt answers with
    // Failed.
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = static_cast<uint64_t>(st.st_size);
}

FileSource::~FileSource()
{
    if (fd_ >= 0) ::close(fd_);
}

ReadResult FileSource::readAt(uint64_t offset, void* out, size_t count) const
{
    if (fd_ < 0) return ReadResult::Failed;
    // Testing offset first keeps the subtraction from wrapping. With size 100 and offset 96, a
    // count of 8 exceeds the 4 bytes left.
    if (offset > size_ || count > size_ - offset) return ReadResult::PastEnd;
    auto* dst = static_cast<unsigned char*>(out);
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd_, dst + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadResult::Failed;
        }
        if (n == 0) return ReadResult::PastEnd;  // the file shrank meanwhile
        done += static_cast<size_t>(n);
    }
    return ReadResult::Ok;
}

ReadResult MemorySource::readAt(uint64_t offset, void* out, size_t count) const
{
    if (offset > bytes_.size() || count > bytes_.size() - offset) return ReadResult::PastEnd;
    if (count) std::memcpy(out, bytes_.data() + offset, count);
    return ReadResult::Ok;
}

}  // namespace media_bytes
