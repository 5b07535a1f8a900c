/*
 * Writes the bytes to a new file beside the target, then renames it over the target. The order is
 * fixed: create, write, flush, close, rename. Once the temporary file exists, a failing step
 * removes it before reporting through fail.
 */
#include "define/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <fmt/format.h>

namespace {

constexpr int kNameAttempts = 16;

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error)
{
    // The reasons name the file asked for; the temporary one is this function's own.
    const auto fail = [&](const std::string& what, int code) {
        if (error) *error = fmt::format("{}: {}", what, std::strerror(code));
        return false;
    };

    const std::filesystem::path target(path);
    // A bare file name has an empty parent. Sharing the folder keeps the rename within one
    // directory.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::random_device random;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temporary = (folder / fmt::format(".{}.{:08x}.part", target.filename().string(), random())).string();
        // O_EXCL refuses a name already in use with EEXIST, the one error that leads to another
        // name.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return fail("cannot create " + path, errno);
    }
    if (fd < 0) return fail("cannot create " + path, EEXIST);

    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first, because close and unlink may overwrite errno.
            const int code = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return fail("cannot write " + path, code);
        }
        // write may accept fewer bytes than asked; the loop resumes after them.
        done += static_cast<size_t>(n);
    }
    // Flushed before the rename, so that a crash cannot leave the target's name on incomplete
    // data.
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return fail("cannot flush " + path, code);
    }
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail("cannot close " + path, code);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail("cannot replace " + path, code);
    }
    return true;
}
