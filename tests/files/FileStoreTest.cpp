// Whole-file reading, safe writing and the settings file's place, on real
// file systems: failures are provoked, not imagined (a file where a folder
// should be, a full and a read-only file system, a file size limit).

#include "files/FileStore.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string here, so an expectation of "" does not by
// itself show that the file exists; pair it with namesIn(). Binary mode keeps CR, LF and NUL bytes
// as they are on disk.
std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The unnamed stream closes at the end of its own statement, so the bytes are on file before chmod
// runs. The explicit chmod gives the exact mode whatever the umask is.
void put(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(path.c_str(), mode);
}

// stat follows symbolic links, so this is the mode of the file a link leads to. The mask drops the
// file type and keeps the permission, set-id and sticky bits. When stat fails the test is marked
// failed and the zeroed struct gives 0.
mode_t modeOf(const std::string& path)
{
    struct stat st { };
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Lists one level, hidden names included, so a temporary file left behind shows up in a
// comparison. Directory order is unspecified, hence the sort; it goes by byte value, which puts
// "TSUKIMI3.001" before "later.001".
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Mounts made by these tests stay inside the test process.
bool havePrivateMounts()
{
    // Being static, this runs once per process and the answer is kept. The order matters: the
    // mount call changes how "/" propagates mounts, and must happen only after unshare has given
    // the process a mount namespace of its own.
    static const bool ok
        = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return ok;
}

// Gives every test a fresh folder of its own under /tmp, removed again afterwards even when the
// test fails.
class FileStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the XXXXXX in place with the name it chose.
        char templ[] = "/tmp/tsukimi3-filestore-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        m_dir = templ;
    }
    void TearDown() override
    {
        // The tmpfs has to go before the folder is removed: a mount point cannot be deleted, nor
        // can files on a read-only mount. MNT_DETACH lets the unmount succeed even if something
        // still holds the file system open.
        if (m_mounted)
            ::umount2(m_dir.c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    std::string path(const std::string& name) const { return m_dir + "/" + name; }

    // A tmpfs of the given size on the test folder; false where mounting is not allowed.
    bool mountTmpfs(const char* options)
    {
        // Without a private namespace the mount is not even tried, so the host never sees it.
        if (!havePrivateMounts() || ::mount("tmpfs", m_dir.c_str(), "tmpfs", 0, options) != 0)
            return false;
        // Set after a successful mount, so that TearDown unmounts nothing this test did not mount.
        m_mounted = true;
        return true;
    }

    std::string m_dir;
    bool m_mounted = false;
};

const std::string kOld = "[Screen Option]\r\nopSpeed=50\r\n";

// The cases that mount a tmpfs, which needs the superuser: a suite of their
// own, run as the CTest entry file_store_as_root_test (shown as skipped for
// other users), so that file_store_test counts the passes of the others.
using FileStoreAsRoot = FileStore;

// Both folder levels are missing at the start. The expected modes are narrower than a usual umask
// would give: with 022, a file created as 0666 would end up 0644, not 0600.
TEST_F(FileStore, CreatesMissingFoldersAndAPrivateNewFile)
{
    const std::string target = path("config/tsukimi3/TSUKIMI3.001");
    std::string error;
    ASSERT_TRUE(files::writeFileAtomically(target, kOld, error)) << error;
    EXPECT_EQ(contentsOf(target), kOld);
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(modeOf(path("config")), 0700u);
    EXPECT_EQ(modeOf(path("config/tsukimi3")), 0700u);
    EXPECT_EQ(namesIn(path("config/tsukimi3")), std::vector<std::string> { "TSUKIMI3.001" });
}

TEST_F(FileStore, ReplacesTheOldFileKeepingItsPermissions)
{
    const std::string target = path("TSUKIMI3.001");
    put(target, kOld, 0640);
    // The length is given because the bytes hold a NUL: 5 for "new\r\n", 1 for the NUL, 6 for
    // "binary", 1 for \xff and 2 for the line end make 15. Without it the string would stop after
    // 5.
    const std::string bytes("new\r\n\0binary\xff\r\n", 15);
    std::string error;
    ASSERT_TRUE(files::writeFileAtomically(target, bytes, error)) << error;
    EXPECT_EQ(contentsOf(target), bytes);
    EXPECT_EQ(modeOf(target), 0640u);
    // Empty contents are a valid write, not an error. The folder listing below shows that the file
    // is still there, since contentsOf() alone would also give "" for a missing one.
    ASSERT_TRUE(files::writeFileAtomically(target, "", error)) << error;
    EXPECT_EQ(contentsOf(target), "");
    EXPECT_EQ(namesIn(m_dir), std::vector<std::string> { "TSUKIMI3.001" });
}

TEST_F(FileStore, WritesThroughSymbolicLinksAndKeepsThem)
{
    fs::create_directory(path("real"));
    put(path("real/TSUKIMI3.001"), kOld);
    // link -> middle -> real/TSUKIMI3.001, both relative to their own folder.
    fs::create_symlink("real/TSUKIMI3.001", path("middle"));
    fs::create_symlink("middle", path("link"));
    // The folder real exists but later.001 does not, so the write has to create the file at the
    // far end of the link.
    fs::create_symlink("real/later.001", path("dangling"));
    std::string error;
    ASSERT_TRUE(files::writeFileAtomically(path("link"), "through\r\n", error)) << error;
    ASSERT_TRUE(files::writeFileAtomically(path("dangling"), "made\r\n", error)) << error;
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_TRUE(fs::is_symlink(path("middle")));
    EXPECT_TRUE(fs::is_symlink(path("dangling")));
    EXPECT_EQ(contentsOf(path("real/TSUKIMI3.001")), "through\r\n");
    EXPECT_EQ(contentsOf(path("real/later.001")), "made\r\n");
    EXPECT_EQ(namesIn(path("real")), (std::vector<std::string> { "TSUKIMI3.001", "later.001" }));
}

// Each case leaves the old file (`kept`) byte for byte and no temporary file.
struct FailedWrite {
    const char* name;
    std::string target;
    // Need not be the target: where the target is a folder, this is a file inside it.
    std::string kept;
    int errorNumber;
};

// Takes the listing and the old contents before the write and compares them after it. The listing
// covers the direct entries of the folder, not those of its subfolders.
void expectFailureLeavesOldFile(const FailedWrite& c, const std::string& bytes, const std::string& folder)
{
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = namesIn(folder);
    const std::string keptBefore = contentsOf(c.kept);
    std::string error;
    EXPECT_FALSE(files::writeFileAtomically(c.target, bytes, error));
    EXPECT_EQ(error, std::strerror(c.errorNumber));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(contentsOf(c.kept), keptBefore);
    EXPECT_EQ(namesIn(folder), before);
}

TEST_F(FileStore, FailsWithTheSystemsTextAndKeepsTheOldFile)
{
    put(path("plain"), kOld);
    fs::create_directory(path("folder"));
    put(path("folder/inside"), kOld);
    fs::create_symlink("loop2", path("loop1"));
    fs::create_symlink("loop1", path("loop2"));
    const FailedWrite cases[] = {
        { "the folder is a file", path("plain/TSUKIMI3.001"), path("plain"), ENOTDIR },
        { "a folder on the way is a file", path("plain/sub/TSUKIMI3.001"), path("plain"), ENOTDIR },
        { "the target is a folder", path("folder"), path("folder/inside"), EISDIR },
        { "the target names a folder", path("plain/"), path("plain"), EISDIR },
        { "links in a loop", path("loop1"), path("plain"), ELOOP },
    };
    // The cases share one set of files, which works because a failed write must leave everything
    // as it was. The folder's own entries are checked after the loop, as the helper lists m_dir
    // alone.
    for (const FailedWrite& c : cases)
        expectFailureLeavesOldFile(c, "new contents\r\n", m_dir);
    EXPECT_EQ(namesIn(path("folder")), std::vector<std::string> { "inside" });
}

TEST_F(FileStore, FailsWhenTheFileSizeLimitIsReached)
{
    put(path("TSUKIMI3.001"), kOld);
    struct rlimit old { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Lowers the soft limit and leaves the hard one, so the old value can be put back without
    // privileges. Of the 100000 bytes written below, 4096 fit before the write fails with EFBIG.
    small.rlim_cur = 4096;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // else the process is killed
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    expectFailureLeavesOldFile({ "file size limit", path("TSUKIMI3.001"), path("TSUKIMI3.001"), EFBIG },
        std::string(100000, 'x'), m_dir);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Comes after the limit is restored; the other way round, a write past 4096 bytes in between
    // could kill the process.
    std::signal(SIGXFSZ, previous);
}

TEST_F(FileStoreAsRoot, FailsOnAFullFileSystem)
{
    if (!mountTmpfs("size=64k,mode=0755"))
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    // The old contents fit easily into the 64 KiB, while the new ones, 1 MiB, are 16 times the
    // whole file system.
    put(path("TSUKIMI3.001"), kOld);
    expectFailureLeavesOldFile({ "full file system", path("TSUKIMI3.001"), path("TSUKIMI3.001"), ENOSPC },
        std::string(1 << 20, 'x'), m_dir);
}

TEST_F(FileStoreAsRoot, FailsOnAReadOnlyFileSystem)
{
    if (!mountTmpfs("size=1m,mode=0755"))
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    put(path("TSUKIMI3.001"), kOld);
    // The old file must be in place before this remount, as nothing can be written afterwards. A
    // remount ignores the source and type, hence the null pointers.
    ASSERT_EQ(::mount(nullptr, m_dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    expectFailureLeavesOldFile(
        { "read-only file system", path("TSUKIMI3.001"), path("TSUKIMI3.001"), EROFS }, "new\r\n", m_dir);
    // Here the folder is missing too, so the failure comes before there is a file to write; the
    // kept file is a neighbour of that folder.
    expectFailureLeavesOldFile(
        { "read-only, missing folder", path("new/TSUKIMI3.001"), path("TSUKIMI3.001"), EROFS }, "new\r\n",
        m_dir);
}

TEST_F(FileStore, ReadsWholeFilesExactly)
{
    // 196625 bytes: three blocks of 64 KiB and 17 more, so a reader working in blocks has to
    // handle a short last one. As 7 is odd, i * 7 % 256 runs through all 256 byte values, NUL
    // included.
    std::string big(3 * 65536 + 17, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 % 256);
    put(path("big"), big);
    put(path("empty"), "");
    std::string error = "untouched";
    EXPECT_EQ(files::readWholeFile(path("big"), &error), big);
    // An empty file gives an empty string, not nullopt, which stands for failure. The error text
    // must stay as it was after both successful reads.
    EXPECT_EQ(files::readWholeFile(path("empty"), &error), std::string());
    EXPECT_EQ(error, "untouched");
}

TEST_F(FileStore, ReadingFailsWithTheSystemsText)
{
    fs::create_directory(path("folder"));
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // plain blocking open would hang the test.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    fs::create_symlink("nowhere", path("dangling"));
    const struct {
        const char* name;
        std::string path;
        int errorNumber;
    } rows[] = {
        { "missing", path("missing"), ENOENT },
        { "dangling link", path("dangling"), ENOENT },
        { "folder", path("folder"), EISDIR },
        { "pipe with no writer does not hang", path("pipe"), EINVAL },
        { "under a file", path("folder/../pipe/x"), ENOTDIR },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        EXPECT_EQ(files::readWholeFile(row.path, &error), std::nullopt);
        EXPECT_EQ(error, std::strerror(row.errorNumber));
        // The error argument may be left out; the result has to be the same.
        EXPECT_EQ(files::readWholeFile(row.path), std::nullopt);
    }
}

// Sets or clears environment variables for one test and restores them.
class ScopedEnv {
public:
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        // Copies the old value before the variable changes, since getenv's pointer may not outlive
        // that. nullopt records a variable that was unset, as distinct from one set to "".
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Goes backwards so that a name set twice gets its first value back: from "1", set to "2"
        // and then "3", the saved values are "1" and "2", and undoing them in reverse ends at "1".
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST(SettingsFilePath, FollowsTheXdgConfigFolder)
{
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // A copy, because a later getpwuid call may overwrite the entry it points into.
    const std::string passwdHome = entry->pw_dir;
    const struct {
        const char* name;
        const char* xdg;
        const char* home;
        std::string expected;
    } rows[] = {
        { "absolute XDG_CONFIG_HOME", "/x/conf", "/home/u", "/x/conf/tsukimi3/TSUKIMI3.001" },
        { "XDG_CONFIG_HOME ending in a slash", "/x/conf/", "/home/u", "/x/conf/tsukimi3/TSUKIMI3.001" },
        { "relative XDG_CONFIG_HOME is ignored", "conf", "/home/u", "/home/u/.config/tsukimi3/TSUKIMI3.001" },
        { "empty XDG_CONFIG_HOME", "", "/home/u", "/home/u/.config/tsukimi3/TSUKIMI3.001" },
        { "no XDG_CONFIG_HOME", nullptr, "/home/u/", "/home/u/.config/tsukimi3/TSUKIMI3.001" },
        { "no HOME either", nullptr, nullptr,
            passwdHome + (passwdHome.ends_with('/') ? "" : "/") + ".config/tsukimi3/TSUKIMI3.001" },
        { "empty HOME", nullptr, "",
            passwdHome + (passwdHome.ends_with('/') ? "" : "/") + ".config/tsukimi3/TSUKIMI3.001" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Lives for one row, so the real environment is back before the next row sets its own.
        ScopedEnv env;
        env.set("XDG_CONFIG_HOME", row.xdg);
        env.set("HOME", row.home);
        EXPECT_EQ(files::settingsFilePath(), row.expected);
    }
}

} // namespace
