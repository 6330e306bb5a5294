#pragma once

// The main() of the tests on SDL's audio output: the cases inside a
// QCoreApplication, and then the check that when the application object
// goes, the audio output shuts down: no thread of it may be left behind.

#include "support/RunAllTests.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <sched.h>

namespace support {

inline int threads()
{
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A joined thread can still be listed for a moment: the kernel wakes the
// joiner before it has taken the thread off the list. Such a thread is gone
// once the others have had the processor for a while; a thread left running
// stays.
inline int threadsOnceTheJoinedHaveGone(int expected)
{
    for (int turn = 0; turn < 100000 && threads() != expected; ++turn)
        sched_yield();
    return threads();
}

// What main() returns: runAllTests()'s status, or 1 where a thread outlived
// the application object.
inline int runAllTestsLeavingNoThread(int argc, char** argv)
{
    const int before = threads();
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = runAllTests();
    }
    if (threadsOnceTheJoinedHaveGone(before) != before) {
        std::fprintf(stderr, "%d threads left after the application ended, %d before\n", threads(), before);
        return 1;
    }
    return result;
}

} // namespace support
