// Whole-file reading, safe whole-file writing and the settings file's place.

#include "files/FileStore.h"

#include "settings/SettingsFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace files {

namespace {

// strerror_r comes in two forms: GNU returns the text, XSI fills the buffer.
[[maybe_unused]] const char* describe(const char* result, const char*)
{
    return result;
}
[[maybe_unused]] const char* describe(int result, const char* buffer)
{
    return result == 0 ? buffer : "Unknown error";
}

std::string errorTextOf(int error)
{
    char buffer[256] = {};
    return describe(strerror_r(error, buffer, sizeof buffer), buffer);
}

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now and reports the error close() gives (late write errors
    // on some file systems come only here).
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Follows symbolic links at the end of path, so that the link the user made
// stays and the file it leads to is replaced. The result may not exist yet
// (a new file, or a link that leads nowhere yet). 0 or an errno value.
int resolveLinks(const std::string& path, std::string& resolved)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st { };
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno != ENOENT)
                return errno;
            resolved = current;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = current;
            return 0;
        }
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return errno;
        if (static_cast<std::size_t>(n) >= buffer.size())
            return ENAMETOOLONG; // the link changed while being read
        const std::string link(buffer.data(), static_cast<std::size_t>(n));
        current = link.starts_with('/') ? link : joined(parentOf(current), link);
    }
    return ELOOP;
}

// mkdir -p with mode 0700 for the folders it creates. 0 or an errno value.
int makeFolders(const std::string& folder)
{
    struct stat st { };
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    for (std::size_t pos = 1;;) {
        const auto slash = folder.find('/', pos);
        const std::string prefix = folder.substr(0, slash);
        // An existing non-folder on the way makes the next mkdir fail with ENOTDIR.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            break;
        pos = slash + 1;
    }
    if (::stat(folder.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// The new file takes the old one's permission bits and, where allowed, its
// owner. A new file keeps mkstemp's 0600: the lists name the user's own
// files and are nobody else's business. Best effort: a file system without
// permissions (FAT) refuses fchmod, and the file is still worth saving.
void keepOwnerAndMode(int fd, const std::string& target)
{
    struct stat st { };
    if (::stat(target.c_str(), &st) != 0)
        return;
    if (st.st_uid != ::geteuid() || st.st_gid != ::getegid())
        (void)!::fchown(fd, st.st_uid, st.st_gid);
    (void)!::fchmod(fd, st.st_mode & 07777);
}

// The folder entry of the renamed file reaches the disk. The new file is in
// place and complete whatever this reports, so a failure here (some file
// systems cannot sync a folder) is not a failure of the write.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    Descriptor guard(fd);
    (void)::fsync(fd);
}

// Writes bytes into a new temporary file beside target and renames it over
// target. 0 or an errno value; on failure the temporary file is gone.
int replaceFile(const std::string& target, std::string_view bytes)
{
    const std::string folder = parentOf(target);
    if (const int error = makeFolders(folder))
        return error;
    const std::string name = target.substr(target.find_last_of('/') + 1);
    std::string temp = joined(folder, "." + name.substr(0, 100) + ".XXXXXX");
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    Descriptor file(fd);
    int error = writeAll(fd, bytes);
    if (error == 0) {
        keepOwnerAndMode(fd, target);
        if (::fsync(fd) != 0)
            error = errno;
    }
    if (const int closeError = file.close(); error == 0)
        error = closeError;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    syncFolder(folder);
    return 0;
}

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    struct passwd entry { };
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found
        || !found->pw_dir)
        return {};
    return found->pw_dir;
}

} // namespace

std::optional<std::string> readWholeFile(const std::string& path, std::string* errorText)
{
    const auto fail = [&](int error) -> std::optional<std::string> {
        if (errorText)
            *errorText = errorTextOf(error);
        return std::nullopt;
    };
    // Non-blocking, so that a pipe in the file's place cannot hang the reader.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(errno);
    Descriptor file(fd);
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return fail(errno);
    if (S_ISDIR(st.st_mode))
        return fail(EISDIR);
    if (!S_ISREG(st.st_mode))
        return fail(EINVAL);
    try {
        // One byte more than the size, so that a file that grew meanwhile is read whole.
        std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
        std::size_t used = 0;
        for (;;) {
            if (used == bytes.size())
                bytes.resize(bytes.size() * 2);
            const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return fail(errno);
            }
            if (n == 0)
                break;
            used += static_cast<std::size_t>(n);
        }
        bytes.resize(used);
        return bytes;
    } catch (const std::bad_alloc&) {
        return fail(ENOMEM);
    } catch (const std::length_error&) {
        return fail(EFBIG);
    }
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& errorText)
{
    int error = 0;
    std::string target;
    if (path.empty())
        error = ENOENT;
    else if (path.ends_with('/'))
        error = EISDIR;
    else
        error = resolveLinks(path, target);
    if (error == 0)
        error = replaceFile(target, bytes);
    if (error == 0)
        return true;
    errorText = errorTextOf(error);
    return false;
}

std::string settingsFilePath()
{
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        config = xdg;
    } else {
        const std::string home = homeFolder();
        if (home.empty())
            return {};
        config = joined(home, ".config");
    }
    return joined(joined(config, "tsukimi3"), settings::kFileName);
}

} // namespace files
