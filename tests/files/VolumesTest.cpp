// The mounted volumes: which mounts are drives, and which drive holds a path.

#include "files/Volumes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Mountinfo lines as a desktop and a container give them.
const char* const kMountInfo = R"(22 28 0:21 / /proc rw,relatime - proc proc rw
23 28 0:22 / /sys rw,relatime - sysfs sysfs rw
24 28 0:6 / /dev rw,relatime - devtmpfs devtmpfs rw,mode=755
26 24 0:24 / /dev/shm rw,relatime - tmpfs tmpfs rw
33 23 0:30 / /sys/fs/cgroup rw,relatime shared:9 - cgroup2 cgroup2 rw
28 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw
40 28 0:40 / /run rw,nosuid - tmpfs tmpfs rw,mode=755
41 40 0:41 / /run/user/1000 rw - tmpfs tmpfs rw
42 41 0:42 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw
43 40 8:17 / /run/media/kei/USB\040STICK rw - vfat /dev/sdb1 rw
44 28 8:2 / /home rw,relatime - ext4 /dev/sda2 rw
45 28 7:0 / /snap/core/123 ro - squashfs /dev/loop0 ro
46 28 0:46 / /var/lib/docker/overlay2/abc/merged rw - overlay overlay rw,lowerdir=x
47 28 0:47 / /tmp rw - tmpfs tmpfs rw
48 28 0:48 / /mnt/share rw - nfs4 server:/export rw
49 28 0:49 / /proc/sys/fs/binfmt_misc rw - binfmt_misc binfmt_misc rw
50 28 8:3 / /srv rw - ext4 /dev/sda3 rw
51 28 0:51 / /srv rw - overlay overlay rw
52 28 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro
53 28 0:53 / /mnt/tab\011name rw - ext4 /dev/sdc1 rw
54 28 254:0 /var/lib/docker/containers/abc/hosts /etc/hosts rw - ext4 /dev/vda rw
55 28 254:0 /srv/exports/pics /mnt/pics rw - ext4 /dev/vda rw
56 28 0:56 /@home /home2 rw - btrfs /dev/nvme0n1p3 rw,subvol=/@home
)";

// Feeds mountinfo text to the parser and checks which mounts become volumes, under what name and
// in what order, then looks up the volume that holds a path. Most tests work on fixed text and
// give the same result on every machine; the last reads the mounts of the running process. This
// helper reduces volumes to their mount points, in the order given.
std::vector<std::string> mountPoints(const std::vector<files::Volume>& volumes)
{
    std::vector<std::string> out;
    out.reserve(volumes.size());
    for (const auto& v : volumes)
        out.push_back(v.mountPoint);
    return out;
}

TEST(Volumes, KeepsFileSystemsAUserBrowses)
{
    const auto volumes = files::volumesFromMountInfo(kMountInfo);
    // The list is sorted by mount point, and the escapes \040 and \011 have become a blank and a
    // tab. /srv is absent although an ext4 line names it: a later overlay is mounted on top and
    // hides it. The bind mounts /etc/hosts and /mnt/pics are left out, while /home2, a btrfs
    // subvolume, stays.
    const std::vector<std::string> expected { "/", "/home", "/home2", "/media/cdrom", "/mnt/share",
        "/mnt/tab\tname", "/run/media/kei/USB STICK", "/tmp" };
    EXPECT_EQ(mountPoints(volumes), expected);
}

TEST(Volumes, ShowsMountPointAsText)
{
    const auto volumes
        = files::volumesFromMountInfo("1 0 8:1 / /media/\xe5\x86\x99\xe7\x9c\x9f rw - vfat /dev/sdb1 rw\n"
                                      "2 0 8:2 / /media/bad\xff rw - vfat /dev/sdc1 rw\n");
    // Two lines give three volumes because the root is added when no line names it. "bad" sorts
    // before the Japanese name, whose first byte is E5.
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].displayName, QStringLiteral("/"));
    EXPECT_EQ(volumes[1].displayName, QStringLiteral("/media/bad\uFFFD"));
    EXPECT_EQ(volumes[1].mountPoint, "/media/bad\xff");
    EXPECT_EQ(volumes[2].displayName, QStringLiteral("/media/写真"));
}

TEST(Volumes, RootIsThereEvenWhenMountInfoIsEmptyOrBroken)
{
    // Lines with too few fields are skipped and do not make the whole parse fail.
    for (const char* text : { "", "garbage line\n", "1 2 3\n" }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(mountPoints(files::volumesFromMountInfo(text)), std::vector<std::string> { "/" });
    }
}

// "/homeless" begins with the text "/home" but is not inside that folder, so it belongs to "/".
// "/run/user/1000" is a mount in the text, but one that was filtered out, so its path falls to the
// root as well.
TEST(Volumes, VolumeHoldingIsLongestMountPointByWholeFolders)
{
    const auto volumes = files::volumesFromMountInfo(kMountInfo);
    const struct {
        const char* path;
        const char* volume;
    } rows[] = {
        { "/", "/" },
        { "/etc/hosts", "/" },
        { "/home", "/home" },
        { "/home/kei/pictures", "/home" },
        { "/homeless", "/" },
        { "/run/media/kei/USB STICK/DCIM", "/run/media/kei/USB STICK" },
        { "/run/user/1000", "/" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const int i = files::volumeHolding(volumes, row.path);
        // The index is signed; a negative one would turn into a huge number in the cast below, so
        // the test stops here first.
        ASSERT_GE(i, 0);
        EXPECT_EQ(volumes[static_cast<std::size_t>(i)].mountPoint, row.volume);
    }
}

TEST(Volumes, ThisProcessHasItsRootAndCanReadIt)
{
    const auto volumes = files::listVolumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().mountPoint, "/");
    EXPECT_TRUE(files::canReadVolume(volumes.front()));
    // A plausible type and device are not enough: the mount point itself does not exist.
    EXPECT_FALSE(
        files::canReadVolume(files::Volume { "/nonexistent-volume-of-tsukimi3", "ext4", "/dev/sdz9", {} }));
}

} // namespace
