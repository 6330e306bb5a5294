/*
 * Derives a lock file's path from the session's display and takes a non-blocking flock on it, so a
 * second process with the same path is turned away.
 */
#include "idle/SessionLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace idle {

std::string sessionDisplay()
{
    for (const char* name : { "WAYLAND_DISPLAY", "DISPLAY" }) {
        const char* value = std::getenv(name);
        if (value && *value) {
            // "/run/user/1000/wayland-1" becomes "_run_user_1000_wayland-1", which fits in one
            // file name.
            std::string display = value;
            // A path to the socket names it as well as its last part.
            for (char& c : display)
                if (c == '/')
                    c = '_';
            return display;
        }
    }
    return "none";
}

std::string sessionLockPath(const std::string& display)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info { };
    if (runtime && *runtime && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
        return std::string(runtime) + "/tsukimi3-idle-" + display + ".lock";
    return "/tmp/tsukimi3-idle-" + std::to_string(::getuid()) + "-" + display + ".lock";
}

bool anotherHostRuns(const std::string& path)
{
    // O_CLOEXEC keeps programs started later from inheriting the descriptor, and the lock with it.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return false; // held until the process ends: the descriptor stays open
    // Read before close(), which may overwrite errno. Another flock error counts as no other host.
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace idle
