/*
 * Checks which path the instance lock gets and that a second taker is turned away. The path test
 * runs a table of environments: each row sets XDG_RUNTIME_DIR and TMPDIR through scoped guards,
 * asks for the path, and lets the guards put the old values back before the next row. The locking
 * test points the runtime folder at a fresh directory, so it meets no lock held elsewhere.
 */
#include "process/InstanceLock.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// Sets a variable (nullopt: unsets it) and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value)
        : m_name(name)
    {
        // The old value is copied into a string before set() runs, because setenv may invalidate
        // the pointer that getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        set(value);
    }
    ~ScopedVariable() { set(m_old); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // An empty string sets the variable to nothing, while nullopt removes it; the table below has
    // rows for both.
    void set(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(m_name, value->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // Only the pointer is kept, so the name must outlive the guard; the callers pass literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(InstanceLock, LockFileInTheRuntimeFolderOrTheTemporaryOne)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    // Copied before the rows change the variable. The first rows need it to name a real folder.
    const std::string run = runtime;
    // Under the temporary folder the name carries the user id: user 1000 gets
    // /tmp/tsukimi3-1000.lock.
    const std::string name = "/tsukimi3-" + std::to_string(::getuid()) + ".lock";
    const struct {
        const char* what;
        std::optional<std::string> runtime, tmpdir;
        std::string expected;
    } rows[] = {
        { "the runtime folder", run, std::nullopt, run + "/tsukimi3.lock" },
        { "the runtime folder, TMPDIR set", run, "/var/tmp", run + "/tsukimi3.lock" },
        { "no runtime folder", std::nullopt, std::nullopt, "/tmp" + name },
        { "an empty runtime folder", "", std::nullopt, "/tmp" + name },
        { "a relative runtime folder", "relative/run", std::nullopt, "/tmp" + name },
        { "a runtime folder that is not there", "/nonexistent/run", std::nullopt, "/tmp" + name },
        { "a runtime folder that is a file", "/dev/null", std::nullopt, "/tmp" + name },
        { "no runtime folder, TMPDIR set", std::nullopt, "/var/tmp", "/var/tmp" + name },
        { "a bad runtime folder, TMPDIR set", "/nonexistent/run", run, run + name },
        { "a relative TMPDIR", std::nullopt, "relative/tmp", "/tmp" + name },
        { "an empty TMPDIR", std::nullopt, "", "/tmp" + name },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", row.runtime);
        const ScopedVariable temporaryFolder("TMPDIR", row.tmpdir);
        EXPECT_EQ(process::instanceLockPath(), row.expected);
    }
}

// The lock is flock's, which belongs to the open file: a second open of the
// file in the same process is refused as another instance's would be.
// The lock lies in a runtime folder of the test's own, so that no running
// show holds it.
TEST(InstanceLock, TheFirstTakesItAndASecondIsRefused)
{
    // mkdtemp replaces the X's in place, so the string names the created folder afterwards.
    std::string folder = std::filesystem::temp_directory_path() / "instance-lock-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", folder);
    // The lock taken here has to outlast the call, or the next calls would find it free.
    EXPECT_FALSE(process::anotherInstanceRuns());
    EXPECT_TRUE(std::filesystem::exists(folder + "/tsukimi3.lock"));
    EXPECT_TRUE(process::anotherInstanceRuns());
    EXPECT_TRUE(process::anotherInstanceRuns()) << "a refused try leaves the lock with its holder";
    std::filesystem::remove_all(folder);
}

} // namespace
