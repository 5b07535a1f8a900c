/*
 * Follows the /proc/self/exe link and cuts the target at its last slash; a program directly under
 * the root gives "/".
 */
#include "define/executable_dir.h"

#include <climits>
#include <vector>

#include <unistd.h>

std::string executableDir()
{
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    std::string path(buffer.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
