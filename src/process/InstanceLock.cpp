#include "process/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace process {

std::string instanceLockPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st { };
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
        return std::string(runtime) + "/tsukimi3.lock";
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = (tmp && tmp[0] == '/') ? tmp : "/tmp";
    return dir + "/tsukimi3-" + std::to_string(::getuid()) + ".lock";
}

bool anotherInstanceRuns()
{
    const std::string path = instanceLockPath();
    // O_NOFOLLOW: in a shared temporary folder another user could plant a link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }
    // The descriptor stays open, and the lock held, until the process ends.
    return false;
}

} // namespace process
