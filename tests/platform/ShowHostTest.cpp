/*
 * Checks two start-up helpers: one turns the text of a window id into a number or nothing, the
 * other picks the lock file's path from XDG_RUNTIME_DIR. The lock test changes that variable for
 * the whole process and restores it before asking whether another instance runs, so its steps must
 * keep their order.
 */
#include "platform/ShowHost.h"

#include "platform/InstanceLock.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(ShowHost, WindowIdFromTheHostsVariable)
{
    // The limit is 32 bits: 0xffffffff is accepted and 0x100000000, one more, is refused.
    const std::vector<std::pair<const char*, std::optional<unsigned long>>> cases = {
        { "12582919", 12582919ul },
        { "0xC00007", 0xC00007ul },
        { "0XC00007", 0xC00007ul },
        { "0xffffffff", 0xFFFFFFFFul },
        { "0", std::nullopt },
        { "0x", std::nullopt },
        { "", std::nullopt },
        { "-5", std::nullopt },
        { "+5", std::nullopt },
        { "12 ", std::nullopt },
        { " 12", std::nullopt },
        { "12abc", std::nullopt },
        { "0x100000000", std::nullopt },
        { "99999999999999999999999", std::nullopt },
    };
    for (const auto& [text, expect] : cases)
        EXPECT_EQ(platform::parseWindowId(text), expect) << '"' << text << '"';
    EXPECT_EQ(platform::parseWindowId(nullptr), std::nullopt);
}

TEST(InstanceLock, LockFileInTheRuntimeFolderOrTheTemporaryOne)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(platform::instanceLockPath(), std::string(runtime) + "/tsukimi3.lock");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = runtime;
    for (const char* bad : { "", "relative/run", "/nonexistent/run" }) {
        setenv("XDG_RUNTIME_DIR", bad, 1);
        const std::string path = platform::instanceLockPath();
        // With start position 0, rfind can match only at the beginning, which makes this a prefix
        // test.
        EXPECT_EQ(path.rfind("/tmp/tsukimi3-", 0), 0u) << bad << " gave " << path;
    }
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    // This process takes the lock; a second test in the same process is
    // the same instance and is not refused by its own lock.
    EXPECT_FALSE(platform::anotherInstanceRuns());
}

} // namespace
