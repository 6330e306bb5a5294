// The show's music player against a scripted device: which piece comes next,
// which device type it gets, what a failure shows and that nothing follows it.

#include "show/MusicPlayer.h"

#include "fakes/ScriptedEnv.h"
#include "fakes/ScriptedMusicDevice.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using fakes::ScriptedMusicDevice;
using show::Stage;

// One player wired to scripted parts. The player works on this object's own stage, device and env,
// so a test can change a cell or a draw after construction and the player sees it. These members
// are declared before the player because members are initialised in declaration order. Both
// lambdas capture this, so a Show must stay where it was built.
struct Show {
    Stage stage;
    ScriptedMusicDevice device;
    fakes::ScriptedEnv env;
    std::vector<std::string> boxes;
    show::MusicPlayer player { stage, device, env,
        [this](const std::string& text) { boxes.push_back(text); } };

    Show(std::vector<std::string> list, std::string mode)
    {
        stage.List2 = std::move(list);
        stage.Label6 = std::move(mode);
        // A position far beyond any list used here, so list order begins at entry 0, and an
        // untouched cell is easy to tell from a played one.
        stage.Label7 = "999999";
        // As the platform's device: no file, no piece.
        device.failures.push_back({ "open", "", 275, "<error 275>" });
        // Delivering a completion runs player.done() at once, so the next piece has been chosen by
        // the time deliverDone() returns.
        device.setDoneHandler([this] { player.done(); });
    }

    // Starts the music, then delivers each completion event the device owes;
    // gives Label7 as it stood while each piece played.
    std::vector<std::string> play(int pieces)
    {
        std::vector<std::string> positions;
        player.start();
        positions.push_back(stage.Label7);
        // Counts from 1 because start() has already played the first piece. The loop ends early
        // once the device owes no completion, so the result may be shorter than asked for.
        for (int i = 1; i < pieces && device.deliverDone(); ++i)
            positions.push_back(stage.Label7);
        return positions;
    }
    // Puts the new failure ahead of the constructor's entry for the empty name. The error number
    // also builds the text, so 296 gives "<error 296>".
    void failFor(const char* command, const std::string& file, int error)
    {
        device.failures.insert(
            device.failures.begin(), { command, file, error, "<error " + std::to_string(error) + ">" });
    }
};

using Strings = std::vector<std::string>;

TEST(MusicPlayer, ListOrderPlaysEntriesInTurnAndWraps)
{
    Show show({ "/m/a.mid", "/m/b.wav", "/m/c.mid" }, "1");
    EXPECT_EQ(show.play(5), (Strings { "0", "1", "2", "0", "1" }));
    EXPECT_EQ(show.device.opened(), (Strings { "/m/a.mid", "/m/b.wav", "/m/c.mid", "/m/a.mid", "/m/b.wav" }));
    EXPECT_TRUE(show.boxes.empty());
    // List order neither reseeds nor draws.
    EXPECT_EQ(show.env.log, "");
}

TEST(MusicPlayer, ListOrderWithOnePieceRepeatsIt)
{
    Show show({ "/m/only.wav" }, "1");
    // With one entry, the position after 0 is already past the end and wraps to 0, and the file is
    // opened afresh each time.
    EXPECT_EQ(show.play(3), (Strings { "0", "0", "0" }));
    EXPECT_EQ(show.device.opened(), (Strings { "/m/only.wav", "/m/only.wav", "/m/only.wav" }));
}

TEST(MusicPlayer, ListOrderContinuesFromThePositionCell)
{
    // The next position is the cell's number plus one, or 0 when that falls outside the list: "2"
    // gives 3, which wraps, and "-1" gives 0. Text that is no number counts as 0, hence "1".
    const struct {
        const char* name;
        const char* label7;
        const char* next;
    } rows[] = {
        { "after entry 0", "0", "1" },
        { "after the last entry", "2", "0" },
        { "beyond the list", "7", "0" },
        { "text that is no number", "abc", "1" },
        { "negative", "-1", "0" },
        { "too large for a whole number", "1e300", "0" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Show show({ "a.wav", "b.wav", "c.wav" }, "1");
        show.stage.Label7 = row.label7;
        show.player.start();
        EXPECT_EQ(show.stage.Label7, row.next);
    }
}

TEST(MusicPlayer, RandomOrderReseedsAndDrawsEachTimeWithinTheList)
{
    Show show({ "a.mid", "b.mid", "c.mid" }, "2");
    // The position is the whole part of draw times list length. With three entries 0.34 gives
    // 1.02, so 1; 0.3333 gives 0.9999, so 0; 0.999999 gives 2.999997, so 2 and never 3.
    show.env.draws = { 0.0, 0.34, 0.3333, 0.67, 0.999999, 0.5 };
    EXPECT_EQ(show.play(6), (Strings { "0", "1", "0", "2", "2", "1" }));
    // One "Sr" for each of the six pieces: the reseeding comes before every draw, not just once at
    // the start.
    EXPECT_EQ(show.env.log, "SrSrSrSrSrSr");
    EXPECT_EQ(show.device.opened(), (Strings { "a.mid", "b.mid", "a.mid", "c.mid", "c.mid", "b.mid" }));
}

TEST(MusicPlayer, ModeCellDecidesTheOrder)
{
    const struct {
        const char* name;
        const char* label6;
        bool random;
    } rows[] = {
        { "1 is list order", "1", false },
        { "2 is random order", "2", true },
        { "blanks around 2", " 2 ", true },
        { "2 written as a fraction", "2.0", true },
        { "3 is list order", "3", false },
        { "empty is list order", "", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Show show({ "a.mid", "b.mid", "c.mid" }, row.label6);
        // 0.9 times 3 is 2.7, so random order lands on 2 while list order starts at 0; the
        // position alone tells the two apart.
        show.env.draws = { 0.9 };
        show.player.start();
        EXPECT_EQ(show.stage.Label7, row.random ? "2" : "0");
        EXPECT_EQ(show.env.log, row.random ? "Sr" : "");
    }
}

// Mode 0 never reaches the player: the window does not start it. Until it
// is started the player touches neither the device nor the position.
TEST(MusicPlayer, DoesNothingUntilStarted)
{
    Show show({ "a.mid" }, "0");
    EXPECT_TRUE(show.device.sent.empty());
    EXPECT_EQ(show.stage.Label7, "999999");
}

TEST(MusicPlayer, OpensWithWaitAndPlaysWithNotify)
{
    Show show({ "a.wav", "b.mid" }, "1");
    show.player.start();
    // Whatever the flags stand at, each piece sets them again.
    show.device.setNotify(true);
    show.device.setWait(false);
    show.device.setShareable(true);
    ASSERT_TRUE(show.device.deliverDone());
    // The commands are open, play, close, open, play. This must be an ASSERT, since the checks
    // below index up to s[4].
    ASSERT_EQ(show.device.sent.size(), 5u);
    const auto& s = show.device.sent;
    // Indexes of the two opens; each one's play follows directly after it.
    for (std::size_t open : { 0u, 3u }) {
        SCOPED_TRACE(open);
        EXPECT_EQ(s[open].command, "open");
        EXPECT_FALSE(s[open].notify);
        EXPECT_TRUE(s[open].wait);
        EXPECT_FALSE(s[open].shareable);
        EXPECT_EQ(s[open + 1].command, "play");
        EXPECT_TRUE(s[open + 1].notify);
        EXPECT_FALSE(s[open + 1].shareable);
    }
    EXPECT_EQ(s[0].file, "a.wav");
    EXPECT_EQ(s[2].command, "close");
    EXPECT_EQ(s[3].file, "b.mid");
    EXPECT_TRUE(show.device.donePending()) << "the second piece plays";
}

TEST(MusicPlayer, DeviceTypeFollowsTheLastThreeCharacters)
{
    // Only the three spellings of each ending listed first are recognised; any other mix of case
    // leaves the type alone. Blanks are trimmed for this comparison only. "midi" fails because its
    // last three characters are "idi", while "awav" passes without a dot.
    const struct {
        const char* name;
        const char* file;
        const char* type;
    } rows[] = {
        { "wav", "/m/a.wav", "WaveAudio" },
        { "Wav", "/m/a.Wav", "WaveAudio" },
        { "WAV", "/m/a.WAV", "WaveAudio" },
        { "mid", "/m/a.mid", "Sequencer" },
        { "Mid", "/m/a.Mid", "Sequencer" },
        { "MID", "/m/a.MID", "Sequencer" },
        { "mId keeps the type", "/m/a.mId", "previous" },
        { "wAV keeps the type", "/m/a.wAV", "previous" },
        { "blanks around are ignored", "  /m/a.mid  ", "Sequencer" },
        { "midi keeps the type", "/m/a.midi", "previous" },
        { "no dot needed", "/m/awav", "WaveAudio" },
        { "shorter than three", "id", "previous" },
        { "Japanese name", "/m/月.MID", "Sequencer" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Show show({ row.file }, "1");
        // A marker value, so that a type the player did not set shows up as "previous".
        show.device.setDeviceType("previous");
        show.player.start();
        ASSERT_FALSE(show.device.sent.empty());
        EXPECT_EQ(show.device.sent[0].type, row.type);
        EXPECT_EQ(show.device.sent[0].file, row.file); // the name as listed, blanks and all
    }
}

TEST(MusicPlayer, TypeOfThePreviousPieceCarriesOver)
{
    // The second and fourth names have endings that are not recognised, so each is opened with the
    // type set for the piece before it.
    Show show({ "/m/a.Mid", "/m/b.mId", "/m/c.WAV", "/m/d.xyz" }, "1");
    show.play(4);
    Strings types;
    for (const auto& s : show.device.sent)
        if (s.command == "open")
            types.push_back(s.type);
    EXPECT_EQ(types, (Strings { "Sequencer", "Sequencer", "WaveAudio", "WaveAudio" }));
}

TEST(MusicPlayer, EmptyListShowsTheErrorTextAlone)
{
    for (const char* mode : { "1", "2" }) {
        SCOPED_TRACE(mode);
        // With no entries the player still opens, using an empty name, and the constructor's
        // failure entry answers with error 275. The message is file name plus error text, so here
        // only the error text remains.
        Show show({}, mode);
        show.env.draws = { 0.5 };
        // Three pieces are asked for but one is tried: the failed open leaves no completion to
        // deliver.
        show.play(3);
        EXPECT_EQ(show.boxes, (Strings { "<error 275>" }));
        EXPECT_EQ(show.stage.Label7, "0");
        EXPECT_EQ(show.device.opened(), (Strings { "" }));
        // The open is the only command; neither play nor close follows it.
        EXPECT_EQ(show.device.sent.size(), 1u);
    }
}

TEST(MusicPlayer, FailureShowsOneMessageAndEndsTheMusic)
{
    const struct {
        const char* name;
        bool failOpen;
        const char* box;
        std::size_t commands; // all the device ever received
    } rows[] = {
        { "open fails", true, "/m/b.wav<error 275>", 4 }, // open, play, close, open
        { "play fails", false, "/m/b.wav<error 296>", 5 }, // ... and the failed play
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Show show({ "/m/a.mid", "/m/b.wav", "/m/c.mid" }, "1");
        // Only the second piece fails, so the run first gets through one normal change of piece.
        show.failFor(row.failOpen ? "open" : "play", "/m/b.wav", row.failOpen ? 275 : 296);
        // The position has already moved to 1 when the failure occurs and stays there; the third
        // entry is never reached, though ten pieces were asked for.
        EXPECT_EQ(show.play(10), (Strings { "0", "1" }));
        EXPECT_EQ(show.boxes, (Strings { row.box }));
        EXPECT_FALSE(show.device.donePending());
        // An exact count also shows that no close is sent after the failed command.
        EXPECT_EQ(show.device.sent.size(), row.commands);
    }
}

} // namespace
