// Which output carries the stage and which a cover, as outputs are
// announced, described, removed and closed before and during the show.

#include "wayland/OutputBook.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using wayland::OutputBook;
using Kind = OutputBook::Action::Kind;
using Actions = std::vector<OutputBook::Action>;

OutputBook described(const std::vector<std::pair<OutputBook::Id, std::string>>& outputs)
{
    OutputBook book;
    for (const auto& [id, name] : outputs) {
        book.added(id);
        EXPECT_TRUE(book.described(id, name).empty()) << "nothing is covered before the start";
    }
    return book;
}

TEST(OutputBook, StageGoesOnThePrimaryByNameElseOnTheFirst)
{
    struct Case {
        const char* primary;
        OutputBook::Id stage;
    };
    const Case cases[] = {
        { "HDMI-A-1", 7 }, { "DP-2", 9 }, { "eDP-1", 4 }, { "", 4 }, // Qt names no screen
        { "DP-9", 4 }, // a name no output has
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primary);
        OutputBook book = described({ { 4, "eDP-1" }, { 7, "HDMI-A-1" }, { 9, "DP-2" } });
        const Actions actions = book.started(c.primary);
        ASSERT_EQ(actions.size(), 3U);
        EXPECT_EQ(actions[0], (OutputBook::Action { Kind::Stage, c.stage }));
        for (std::size_t i = 1; i < actions.size(); ++i) {
            EXPECT_EQ(actions[i].kind, Kind::Cover);
            EXPECT_NE(actions[i].output, c.stage);
        }
        EXPECT_NE(actions[1].output, actions[2].output);
        EXPECT_EQ(book.stageOutput(), c.stage);
    }
}

TEST(OutputBook, AnOutputStillUndescribedAtTheStartIsCoveredOnceDescribed)
{
    OutputBook book = described({ { 1, "HEADLESS-1" } });
    book.added(2);
    EXPECT_EQ(book.started("HEADLESS-2"), (Actions { { Kind::Stage, 1 } }));
    EXPECT_EQ(book.described(2, "HEADLESS-2"), (Actions { { Kind::Cover, 2 } }))
        << "the stage stays where it went, even when the primary comes later";
    EXPECT_TRUE(book.described(2, "HEADLESS-2").empty()) << "a second description covers nothing again";
    EXPECT_EQ(book.stageOutput(), 1U);
}

TEST(OutputBook, OutputsComingAndGoingDuringTheShow)
{
    OutputBook book = described({ { 1, "HEADLESS-1" }, { 2, "HEADLESS-2" } });
    EXPECT_EQ(book.started("HEADLESS-1"), (Actions { { Kind::Stage, 1 }, { Kind::Cover, 2 } }));
    EXPECT_TRUE(book.started("HEADLESS-2").empty()) << "one start";

    // A third output comes: covered once described, not on its announcement.
    book.added(3);
    EXPECT_EQ(book.described(3, "HEADLESS-3"), (Actions { { Kind::Cover, 3 } }));
    // It goes: its cover goes with it, and a later removal finds nothing.
    EXPECT_EQ(book.removed(3), (Actions { { Kind::Drop, 3 } }));
    EXPECT_TRUE(book.removed(3).empty());
    // The compositor closes a cover first and removes the output later.
    EXPECT_EQ(book.closed(2), (Actions { { Kind::Drop, 2 } }));
    EXPECT_TRUE(book.described(2, "HEADLESS-2").empty()) << "a closed surface is not made again";
    EXPECT_TRUE(book.removed(2).empty());
    // An output announced and removed before it was described.
    book.added(4);
    EXPECT_TRUE(book.removed(4).empty());
    // A new output under an old name: covered like any other.
    book.added(5);
    EXPECT_EQ(book.described(5, "HEADLESS-3"), (Actions { { Kind::Cover, 5 } }));
    // The stage's output goes: the stage with it.
    EXPECT_EQ(book.removed(1), (Actions { { Kind::Drop, 1 } }));
    EXPECT_EQ(book.stageOutput(), 0U);
    EXPECT_TRUE(book.described(99, "ghost").empty()) << "an output never announced";
}

TEST(OutputBook, WithNoOutputAtTheStartTheFirstToComeGetsTheStage)
{
    OutputBook book;
    book.added(1);
    book.added(2);
    EXPECT_TRUE(book.started("HEADLESS-1").empty());
    EXPECT_EQ(book.stageOutput(), 0U);
    EXPECT_EQ(book.described(2, "HEADLESS-2"), (Actions { { Kind::Stage, 2 } }));
    EXPECT_EQ(book.described(1, "HEADLESS-1"), (Actions { { Kind::Cover, 1 } }));
    EXPECT_EQ(book.stageOutput(), 2U);
}

} // namespace
