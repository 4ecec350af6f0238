/*
 * Derives the program's folder and path from the /proc/self/exe link. The environment override
 * replaces only the folder; programPath() still appends the real executable's file name.
 */
#include "qrm_path.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

std::string executablePath()
{
    char buf[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0)
        return std::string();
    // readlink() adds no terminator, so the length comes from its result.
    return std::string(buf, static_cast<size_t>(n));
}

std::string withSlash(std::string dir)
{
    if (!dir.empty() && dir.back() != '/')
        dir.push_back('/');
    return dir;
}

} // namespace

namespace qrm {

std::string programDir()
{
    const char *over = std::getenv("HARBROOK_APP_DIR");
    if (over && *over)
        return withSlash(over);
    const std::string exe = executablePath();
    const std::string::size_type cut = exe.rfind('/');
    if (cut == std::string::npos)
        return std::string();
    // Keeps the slash: "/opt/app/run" gives "/opt/app/".
    return exe.substr(0, cut + 1);
}

std::string programPath()
{
    const std::string exe = executablePath();
    const std::string::size_type cut = exe.rfind('/');
    const std::string name = cut == std::string::npos ? exe : exe.substr(cut + 1);
    return programDir() + name;
}

} // namespace qrm

extern "C" int QRM_GetCurExePath(char *buf, unsigned int size)
{
    if (!buf || size == 0)
        return -1;
    const std::string path = qrm::programPath();
    // The terminator needs a byte too: a path of 10 bytes fits only from size 11, and otherwise
    // buf becomes an empty text.
    if (path.size() + 1 > size) {
        buf[0] = '\0';
        return -1;
    }
    std::memcpy(buf, path.c_str(), path.size() + 1);
    return 0;
}
