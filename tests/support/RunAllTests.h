#pragma once

// The status that a test executable ends with, for CTest: GoogleTest's
// (0 when every case that ran passed, 1 otherwise), except that a run in
// which every case that ran passed and one or more skipped (GTEST_SKIP)
// ends with kSkippedExit. CTest shows such an entry as skipped
// (SKIP_RETURN_CODE in tests/CMakeLists.txt), and a failure stays a failure
// whatever skipped beside it. Every main() of the tests returns this.

#include <cstdio>
#include <gtest/gtest.h>

namespace support {

// Automake's code for a skipped test; TSUKIMI3_TEST_SKIP_CODE in tests/CMakeLists.txt.
inline constexpr int kSkippedExit = 77;

inline int runAllTests()
{
    const int result = RUN_ALL_TESTS();
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    if (result == 0 && unit.skipped_test_count() > 0) {
        std::fprintf(stderr, "%d of %d cases skipped, none failed: exit status %d (skipped)\n",
            unit.skipped_test_count(), unit.test_to_run_count(), kSkippedExit);
        return kSkippedExit;
    }
    return result;
}

} // namespace support
