// The mounted volumes, read from /proc/self/mountinfo.

#include "files/Volumes.h"

#include "files/FileStore.h"
#include "files/Folders.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <dirent.h>
#include <map>
#include <unistd.h>

namespace files {

namespace {

// Mountinfo writes space, tab, newline and backslash in paths as \ooo.
std::string unescape(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const auto octal = [](char c) { return c >= '0' && c <= '7'; };
            if (octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
                out += static_cast<char>(
                    (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        if (end > pos)
            fields.push_back(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return fields;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// path is base itself or lies below it.
bool isAtOrBelow(std::string_view path, std::string_view base)
{
    if (base == "/")
        return startsWith(path, "/");
    return startsWith(path, base) && (path.size() == base.size() || path[base.size()] == '/');
}

// The system's own folders: kernel interfaces and runtime state. Removable
// media that udisks mounts under /run/media stay volumes.
bool inSystemFolder(std::string_view mountPoint)
{
    if (isAtOrBelow(mountPoint, "/run/media"))
        return false;
    constexpr std::array<std::string_view, 4> kSystem { "/proc", "/sys", "/dev", "/run" };
    return std::any_of(kSystem.begin(), kSystem.end(),
        [&](std::string_view folder) { return isAtOrBelow(mountPoint, folder); });
}

// The rule: "/" always; otherwise, outside the system's folders and for a
// whole file system, a file
// system on a block device (disks, partitions, removable media, disk images
// through loop devices) except squashfs, which holds read-only packages
// (snaps, app images) and no user files; a network file system; or a RAM disk
// (tmpfs, ramfs). Whatever else is mounted (proc, sysfs, cgroup, overlay
// layers, autofs triggers, FUSE helpers without a device) is no volume.
bool isVolume(
    std::string_view mountPoint, std::string_view root, std::string_view fsType, std::string_view source)
{
    if (mountPoint == "/")
        return true;
    if (inSystemFolder(mountPoint))
        return false;
    // A part of a file system mounted again elsewhere (containers bind single
    // files such as /etc/hosts so) is reached through the volume it is
    // mounted in; a btrfs subvolume is a file system of its own to the user.
    if (root != "/" && fsType != "btrfs")
        return false;
    if (startsWith(source, "/dev/"))
        return fsType != "squashfs";
    constexpr std::array<std::string_view, 8> kShared { "nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs",
        "fuse.sshfs" };
    if (std::find(kShared.begin(), kShared.end(), fsType) != kShared.end())
        return true;
    return fsType == "tmpfs" || fsType == "ramfs";
}

QString displayNameOf(const std::string& mountPoint)
{
    return QString::fromUtf8(mountPoint.data(), static_cast<qsizetype>(mountPoint.size()));
}

} // namespace

std::vector<Volume> volumesFromMountInfo(std::string_view mountInfo)
{
    // The last mount on a mount point hides the earlier ones.
    std::map<std::string, std::pair<Volume, std::string>> byMountPoint; // with the mount's root
    std::size_t pos = 0;
    while (pos < mountInfo.size()) {
        const std::size_t end = std::min(mountInfo.find('\n', pos), mountInfo.size());
        const auto fields = splitFields(mountInfo.substr(pos, end - pos));
        pos = end + 1;
        const auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 3)
            continue;
        Volume v;
        v.mountPoint = unescape(fields[4]);
        v.fsType = unescape(dash[1]);
        v.source = unescape(dash[2]);
        if (v.mountPoint.empty() || v.mountPoint[0] != '/')
            continue;
        const std::string mountPoint = v.mountPoint;
        byMountPoint[mountPoint] = { std::move(v), unescape(fields[3]) };
    }
    std::vector<Volume> volumes;
    for (auto& [mountPoint, mount] : byMountPoint) {
        auto& [v, root] = mount;
        if (isVolume(v.mountPoint, root, v.fsType, v.source)) {
            v.displayName = displayNameOf(v.mountPoint);
            volumes.push_back(std::move(v));
        }
    }
    // "/" is always a drive, even where its own mount is not one by the rules
    // above (a chroot or a container whose root is part of a file system).
    if (volumes.empty() || volumes.front().mountPoint != "/")
        volumes.insert(volumes.begin(), Volume { "/", "", "", QStringLiteral("/") });
    // std::map keeps byte order, so "/" comes first and a volume precedes
    // the volumes mounted inside it.
    return volumes;
}

std::vector<Volume> listVolumes()
{
    const auto text = readWholeFile("/proc/self/mountinfo");
    return volumesFromMountInfo(text ? *text : std::string());
}

int volumeHolding(const std::vector<Volume>& volumes, std::string_view path)
{
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const std::string& mountPoint = volumes[i].mountPoint;
        if (isAtOrBelow(path, mountPoint) && (best < 0 || mountPoint.size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = mountPoint.size();
        }
    }
    return best;
}

std::string enterRootOfCurrentDrive()
{
    const std::vector<Volume> volumes = listVolumes();
    const int drive = volumeHolding(volumes, currentFolder());
    std::string root = drive >= 0 ? volumes[static_cast<std::size_t>(drive)].mountPoint : "/";
    [[maybe_unused]] const int failed = chdir(root.c_str()); // failing, the folder stays
    return root;
}

bool canReadVolume(const Volume& volume)
{
    DIR* dir = opendir(volume.mountPoint.c_str());
    if (!dir)
        return false;
    errno = 0;
    const bool readable = readdir(dir) != nullptr || errno == 0; // no entry at all is no error
    closedir(dir);
    return readable;
}

} // namespace files
