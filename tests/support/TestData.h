#pragma once

// Where the tests find their files: the project's own (tests/data, in the
// repository, always there) and the shared corpus of real files made by
// others (../shared/testdata, beside the repository; a clone of its own has
// none). CTest names both in the environment (tests/CMakeLists.txt):
// TSUKIMI3_TESTDATA, and TSUKIMI3_SHARED_TESTDATA_DEFAULT for the corpus;
// TSUKIMI3_SHARED_TESTDATA, where set, names another corpus (or, empty or
// naming a folder that does not exist, none) and comes first.
//
// The rule for a missing corpus, kept here and nowhere else: under CI (the
// environment's CI set, as CI services do: CI=true) it is a failure of the
// test, so that a run that lost the corpus cannot pass; elsewhere the test
// is skipped, and CTest shows its entry as skipped (tests/CMakeLists.txt).
//
// Plain C++ (std::filesystem), for tests with and without Qt: Qt 6 takes a
// std::filesystem::path wherever it takes a file name (QDir, QFile,
// QFileInfo).

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace support {

// Whether the tests run under CI: CI is set and neither "0" nor "false".
inline bool underCi()
{
    const char* ci = std::getenv("CI");
    if (ci == nullptr)
        return false;
    std::string value(ci);
    for (char& c : value)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !value.empty() && value != "0" && value != "false";
}

// tests/data/<relative> of the project. It is part of the repository: a
// missing one is a failure of the running test, wherever it runs.
inline std::filesystem::path testData(
    std::string_view relative = {}, std::source_location where = std::source_location::current())
{
    const char* root = std::getenv("TSUKIMI3_TESTDATA");
    if (root == nullptr || *root == '\0') {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "TSUKIMI3_TESTDATA is not set: run the tests through ctest, or set it to the project's "
               "tests/data";
        return std::filesystem::path(relative);
    }
    std::filesystem::path path = std::filesystem::path(root) / relative;
    if (!std::filesystem::exists(path))
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "the project's test data has no " << path;
    return path;
}

// What a test does where the shared corpus is missing, outside CI.
enum class IfMissing {
    Skip, // the test is marked skipped, and returns (below)
    GoOn, // the test goes on without it (a row of a table left out); one line says so
};

// ../shared/testdata/<relative>, where it exists. Where it does not, nothing,
// and under CI the running test has failed; elsewhere it is skipped or goes
// on, as asked. A test that is given nothing returns:
//
//     const auto corpus = support::sharedTestData("music");
//     if (!corpus)
//         return; // skipped, or failed under CI
inline std::optional<std::filesystem::path> sharedTestData(std::string_view relative,
    IfMissing ifMissing = IfMissing::Skip, std::source_location where = std::source_location::current())
{
    const char* root = std::getenv("TSUKIMI3_SHARED_TESTDATA");
    if (root == nullptr)
        root = std::getenv("TSUKIMI3_SHARED_TESTDATA_DEFAULT");
    std::filesystem::path path;
    if (root != nullptr && *root != '\0') {
        path = std::filesystem::path(root) / relative;
        if (std::filesystem::exists(path))
            return path;
    }
    const std::string why = root == nullptr || *root == '\0'
        ? std::string("no shared test data: TSUKIMI3_SHARED_TESTDATA(_DEFAULT) not set")
        : "no shared test data: " + path.string() + " does not exist";
    const int line = static_cast<int>(where.line());
    if (underCi())
        ADD_FAILURE_AT(where.file_name(), line)
            << why << " (under CI, CI=" << std::getenv("CI") << ", the corpus must be there)";
    else if (ifMissing == IfMissing::Skip)
        [&] { GTEST_SKIP() << where.file_name() << ":" << line << ": " << why; }(); // returns from the lambda
    else
        std::fprintf(stderr, "%s:%d: %s: left out\n", where.file_name(), line, why.c_str());
    return std::nullopt;
}

} // namespace support
