#pragma once

// The mounted volumes a user browses: the drives of the search window.
//
// A volume is a whole file system a user keeps files on: the root file
// system, disks and their partitions, removable media (USB sticks, cards,
// optical discs), disk images, network shares, and RAM disks mounted outside
// the system's own folders. Kernel interfaces (proc, sysfs, cgroup, devpts,
// ...), the runtime folders under /dev and /run, overlay layers and
// read-only squashfs packages are not volumes. The exact rule is at
// isVolume() in Volumes.cpp.
//
// Paths are raw bytes as the kernel gives them (a mount point need not be
// valid UTF-8); displayName is the text shown for it.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace files {

struct Volume {
    std::string mountPoint; // raw bytes, absolute, no trailing "/" except for "/" itself
    std::string fsType; // "ext4", "vfat", "tmpfs", ...
    std::string source; // "/dev/sda1", "server:/export", "tmpfs", ...
    QString displayName; // the mount point as text; invalid UTF-8 shown as U+FFFD
};

// The volumes of this process's mount namespace, sorted by mount point ("/"
// first). Reads /proc/self/mountinfo; where it cannot be read, the list holds
// only "/". Never throws.
std::vector<Volume> listVolumes();

// The volumes described by a mountinfo text (the format of
// /proc/<pid>/mountinfo), sorted as listVolumes() sorts them. Where a mount
// point is mounted over, only the last mount counts. "/" is always present.
std::vector<Volume> volumesFromMountInfo(std::string_view mountInfo);

// Index in volumes of the volume that holds path (an absolute path): the
// longest mount point that is path itself or a leading run of its folders.
// Returns -1 only when volumes is empty or holds no "/" and no match.
int volumeHolding(const std::vector<Volume>& volumes, std::string_view path);

// Makes the root folder of the current drive (the mount point of the volume
// that holds the process's current folder) the process's current folder,
// and returns that root. Where the root cannot be entered, the current
// folder stays where it was; the root is returned all the same.
std::string enterRootOfCurrentDrive();

// Whether the folder at the volume's mount point can be opened and read now.
// False for a medium that has gone, a stale share, a mount point that no
// longer exists or that the user may not read.
bool canReadVolume(const Volume& volume);

} // namespace files
