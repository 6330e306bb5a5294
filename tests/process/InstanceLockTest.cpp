#include "process/InstanceLock.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(InstanceLock, LockFileInTheRuntimeFolderOrTheTemporaryOne)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(process::instanceLockPath(), std::string(runtime) + "/tsukimi3.lock");
    const std::string saved = runtime;
    for (const char* bad : { "", "relative/run", "/nonexistent/run" }) {
        setenv("XDG_RUNTIME_DIR", bad, 1);
        const std::string path = process::instanceLockPath();
        EXPECT_EQ(path.rfind("/tmp/tsukimi3-", 0), 0u) << bad << " gave " << path;
    }
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    // This process takes the lock; a second test in the same process is
    // the same instance and is not refused by its own lock.
    EXPECT_FALSE(process::anotherInstanceRuns());
}

} // namespace
