// The show's buffers as the compositor holds them: a buffer goes once the
// show has let go of it and the compositor has released it, in either
// order, and only once.

#include "wayland/BufferLedger.h"

#include <gtest/gtest.h>

namespace {

using wayland::BufferLedger;

// Only the addresses matter, as three distinct handles; the values are never read.
int bufferA, bufferB, bufferC; // stand-ins for the client's wl_buffers
void* const kA = &bufferA;
void* const kB = &bufferB;
void* const kC = &bufferC;

// Id 0 stands for no buffer, so add() must never give it out. Looking up an unknown id gives null,
// false or an empty size.
TEST(BufferLedger, IdsAndSizes)
{
    BufferLedger ledger;
    const auto first = ledger.add(kA, QSize(10, 20));
    const auto second = ledger.add(kB, QSize(3, 4));
    EXPECT_NE(first, 0U);
    EXPECT_NE(second, first);
    EXPECT_EQ(ledger.handle(second), kB);
    EXPECT_EQ(ledger.size(first), QSize(10, 20));
    EXPECT_EQ(ledger.handle(0), nullptr);
    EXPECT_FALSE(ledger.holds(0));
    EXPECT_TRUE(ledger.size(second + 1).isEmpty());
}

TEST(BufferLedger, GoesOnceBothAreDoneWithIt)
{
    // What the show and the compositor do to one buffer, in order, and
    // after which step its handle is destroyed (-1: never).
    enum Step { Attach, Release, Drop };
    // In the fourth case the first release finds the buffer still owned by the show, and the drop
    // at step 3 finds it attached again, so it goes only at step 4.
    const struct {
        std::vector<Step> steps;
        int goesAfter;
        const char* why;
    } cases[] = {
        { { Drop }, 0, "never attached: at once" },
        { { Attach, Drop, Release }, 2, "attached: on the compositor's release" },
        { { Attach, Release, Drop }, 2, "released before: at once" },
        { { Attach, Release, Attach, Drop, Release }, 4, "attached again: on the second release" },
        { { Attach, Release }, -1, "kept by the show" },
        { { Attach, Drop }, -1, "held by the compositor" },
        { { Drop, Release }, 0, "a late release of a buffer gone: nothing more" },
    };
    for (const auto& c : cases) {
        BufferLedger ledger;
        const auto id = ledger.add(kA, QSize(1, 1));
        int goneAt = -1;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // Reset on each step: only a release or a drop can hand back a handle to destroy, and
            // attaching leaves it null.
            void* gone = nullptr;
            switch (c.steps[i]) {
            case Attach:
                ledger.attached(id);
                break;
            case Release:
                gone = ledger.releasedByCompositor(kA);
                break;
            case Drop:
                gone = ledger.drop(id);
                break;
            }
            // Keeps the step at which the handle came back; a second one would find goneAt already
            // set and fail.
            if (gone) {
                EXPECT_EQ(gone, kA) << c.why;
                EXPECT_EQ(goneAt, -1) << c.why << ": destroyed twice";
                goneAt = int(i);
            }
        }
        EXPECT_EQ(goneAt, c.goesAfter) << c.why;
        // The ledger must forget the id exactly when it hands the handle back.
        EXPECT_EQ(ledger.holds(id), goneAt == -1) << c.why;
    }
}

// Both buffers are dropped while attached, so each waits for its own release. The releases name
// the handle, not the id, and come here in the reverse order of adding.
TEST(BufferLedger, ReleaseTouchesOnlyItsBuffer)
{
    BufferLedger ledger;
    const auto first = ledger.add(kA, QSize(1, 1));
    const auto second = ledger.add(kB, QSize(1, 1));
    ledger.attached(first);
    ledger.attached(second);
    EXPECT_EQ(ledger.drop(first), nullptr);
    EXPECT_EQ(ledger.drop(second), nullptr);
    EXPECT_EQ(ledger.releasedByCompositor(kB), kB);
    EXPECT_TRUE(ledger.holds(first));
    EXPECT_EQ(ledger.releasedByCompositor(kC), nullptr) << "a buffer it never held";
    EXPECT_EQ(ledger.releasedByCompositor(kA), kA);
}

// One buffer is dropped but still attached, the other still the show's own; both come back, in the
// order they were added.
TEST(BufferLedger, TakeAllEmptiesIt)
{
    BufferLedger ledger;
    const auto first = ledger.add(kA, QSize(1, 1));
    ledger.add(kB, QSize(1, 1));
    ledger.attached(first);
    EXPECT_EQ(ledger.drop(first), nullptr);
    EXPECT_EQ(ledger.takeAll(), (std::vector<void*> { kA, kB }));
    EXPECT_FALSE(ledger.holds(first));
    // A release that comes after takeAll() must give null, or the caller would destroy the same
    // handle twice.
    EXPECT_EQ(ledger.releasedByCompositor(kA), nullptr) << "gone with the connection";
}

} // namespace
