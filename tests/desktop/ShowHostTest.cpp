/*
 * Checks that a window id is read from decimal or 0x text only when the whole text is a number
 * from 1 to 0xFFFFFFFF.
 */
#include "desktop/ShowHost.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(ShowHost, WindowIdFromTheHostsVariable)
{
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
        EXPECT_EQ(desktop::parseWindowId(text), expect) << '"' << text << '"';
    // getenv returns null for a variable that is not set, so null has to mean no id.
    EXPECT_EQ(desktop::parseWindowId(nullptr), std::nullopt);
}

} // namespace
