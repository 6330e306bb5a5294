/*
 * Checks the start-up decision in two steps, first from a finished argument text to a Dispatch,
 * then from argc and argv to that text, and last runs both together.
 */
#include "startup/Dispatch.h"

#include <gtest/gtest.h>

namespace {

using startup::Dispatch;

TEST(Dispatch, OnlyTheExactTextsOpenAWindow)
{
    // Brace order matters: the first flag is set for "/c" and for no text, the second for "/s".
    const Dispatch dialog { true, false }, show { false, true }, nothing { false, false };
    const std::vector<std::pair<std::string, Dispatch>> cases = {
        { "/s", show }, { "/S", show }, { "/c", dialog }, { "/C", dialog }, { "", dialog },
        { "/s ", nothing }, { " /s", nothing }, { "-s", nothing }, { "/p", nothing }, { "/a", nothing },
        { "/c:1234", nothing }, { "/p 1234", nothing }, { "s", nothing }, { "/", nothing }, { " ", nothing },
        { "/ｓ", nothing }, // full-width s
    };
    // The quotes in the message make a stray space in a failing text visible.
    for (const auto& [text, expect] : cases)
        EXPECT_EQ(startup::dispatch(text), expect) << '"' << text << '"';
}

TEST(Dispatch, ArgumentTextJoinsEverythingAfterTheProgramName)
{
    const char* none[] = { "TSUKIMI3.SCR" };
    const char* one[] = { "TSUKIMI3.SCR", "/s" };
    const char* blank[] = { "TSUKIMI3.SCR", "" };
    const char* two[] = { "TSUKIMI3.SCR", "/c", "1234" };
    EXPECT_EQ(startup::argumentText(1, none), "");
    EXPECT_EQ(startup::argumentText(2, one), "/s");
    // A blank argument gives the same text as none, so it too leads to the dialog.
    EXPECT_EQ(startup::argumentText(2, blank), "");
    EXPECT_EQ(startup::argumentText(3, two), "/c 1234");
    // Two arguments never make a recognised text, even when the first one is.
    const char* showPlus[] = { "TSUKIMI3.SCR", "/s", "" };
    // The joining space stays before an empty argument, giving "/s ", which matches nothing.
    EXPECT_EQ(startup::dispatch(startup::argumentText(3, showPlus)), (Dispatch { false, false }));
}

} // namespace
