// The multimedia device over an audio output with a clock of its own: the
// commands on good and bad files, the error numbers and texts, and when Done
// arrives. The good files also play and stop on SDL's output (dummy driver).

#include "mci/MciDevice.h"

#include "fakes/FakeAudioOutput.h"
#include "support/MciFixture.h"
#include "support/RunAllTests.h"

#include <QCoreApplication>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using fakes::FakeAudioOutput;
using mci::MciDevice;

// Drives MciDevice by its command strings and checks the error, the state and the number of Done
// signals after each. The files are either built here byte by byte, with a known length, or taken
// from the music folder. A test moves the fake output's clock with advance and lets queued events
// arrive with deliver, so it can stop between the end of a piece and the report of it. The fixture
// plugs the fake in before each test and takes it out afterwards.
QByteArray le(std::uint32_t v, int bytes)
{
    // The lowest byte goes first, as RIFF wants: le(44100, 4), with 44100 = 0xAC44, gives 44 AC 00
    // 00.
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// A 440 Hz tone, 22050 Hz 16-bit mono PCM.
QByteArray waveOf(double seconds)
{
    QByteArray pcm;
    // A sample takes two bytes, so 0.5 s gives 11025 samples and 22050 bytes. Zero seconds gives a
    // complete header with an empty data chunk.
    const int samples = static_cast<int>(seconds * 22050);
    // 0.1254 is the step in radians for each sample, 2 pi * 440 / 22050.
    for (int i = 0; i < samples; ++i)
        pcm += le(static_cast<std::uint16_t>(static_cast<std::int16_t>(12000 * std::sin(i * 0.1254))), 2);
    // The RIFF size leaves out its own 8 bytes: 36 is 4 for "WAVE", 24 for the format chunk and 8
    // for the head of the data chunk. The byte rate 44100 is 22050 samples of 2 bytes.
    return "RIFF" + le(static_cast<std::uint32_t>(36 + pcm.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2)
        + le(1, 2) + le(22050, 4) + le(44100, 4) + le(2, 2) + le(16, 2) + "data"
        + le(static_cast<std::uint32_t>(pcm.size()), 4) + pcm;
}

// Format 0 at 96 ticks a quarter and 120 beats a minute: quarter notes of
// 0.5 s one after another, the track ending with the last one.
QByteArray midiOf(int quarters)
{
    // The byte strings here contain zeros, so each is given its length; without it QByteArray
    // would stop at the first zero.
    QByteArray track;
    for (int i = 0; i < quarters; ++i)
        track += QByteArray("\x00\x90\x3C\x64\x60\x80\x3C\x00", 8);
    track += QByteArray("\x00\xFF\x2F\x00", 4);
    const auto n = static_cast<std::uint32_t>(track.size());
    // MIDI wants the highest byte first, so le does not serve here. Three quarters make 3 * 8 + 4
    // = 28 bytes, written 00 00 00 1C.
    QByteArray length;
    for (int shift = 24; shift >= 0; shift -= 8)
        length.append(static_cast<char>((n >> shift) & 0xFF));
    return QByteArray("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14) + "MTrk" + length + track;
}

class MciDeviceTest : public support::MciFixture {
protected:
    FakeAudioOutput fake;

    void SetUp() override { audio::useAudioOutput(&fake); }
    void TearDown() override
    {
        // Queued events arrive while the fake is still plugged in. The null pointer then puts
        // SDL's output back, so no pointer to the fake outlives it.
        deliver();
        audio::useAudioOutput(nullptr);
    }
};

// Runs check on each row, first over the fake output, then over SDL's.
template <class Rows, class Check> void onBothOutputs(const Rows& rows, Check check, FakeAudioOutput& fake)
{
    // The fake goes first, and SDL's output is still plugged in when this returns. Callers can
    // then read the fake's records, but must plug it in again to play on it.
    for (const bool sdl : { false, true }) {
        audio::useAudioOutput(sdl ? nullptr : &fake);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(sdl ? "SDL's output, " : "") + row.name);
            check(row);
        }
    }
}

// Counts from its construction on, so a test that builds it after "open" does not see what came
// before. The connection holds a pointer to the watch: it must stay where it was built, and no
// Done may come once it is gone.
struct DoneWatch {
    int count = 0;

    explicit DoneWatch(MciDevice& device)
    {
        QObject::connect(&device, &MciDevice::Done, [this] { ++count; });
    }
};

bool looksJapanese(const QString& text)
{
    // Japanese punctuation, kana and kanji lie from U+3000 up, Latin letters below. One such
    // character is enough; an empty text gives false, so a missing message fails the check too.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x3000; });
}

TEST_F(MciDeviceTest, OpensPlaysStopsAndClosesGoodFiles)
{
    const struct {
        const char* name;
        QString type, file;
    } rows[] = {
        { "written WAVE", "WaveAudio", write("tone.wav", waveOf(1.0)) },
        { "written MIDI", "Sequencer", write("tune.mid", midiOf(2)) },
        { "WAVE, any case of the type", "waveaudio", write("tone2.wav", waveOf(1.0)) },
        { "real WAVE", "WaveAudio", music("good/kick.wav") },
        { "real MIDI, format 1", "Sequencer", music("good/mary.mid") },
        { "real MIDI with a junk chunk", "Sequencer", music("good/test-non-midi-track.mid") },
        { "Japanese file name", "WaveAudio", write("月の曲.wav", waveOf(0.5)) },
    };
    onBothOutputs(
        rows,
        [&](const auto& row) {
            MciDevice device;
            DoneWatch done(device);
            open(device, row.type, row.file);
            EXPECT_EQ(device.error(), mci::kNoError);
            EXPECT_EQ(device.errorMessage(), QString());
            EXPECT_TRUE(device.isOpen());
            // Set after "open", so the flag belongs to "play".
            device.setNotify(true);
            device.send("play");
            EXPECT_EQ(device.error(), mci::kNoError);
            EXPECT_TRUE(device.isPlaying());
            device.send("stop");
            EXPECT_EQ(device.error(), mci::kNoError);
            EXPECT_FALSE(device.isPlaying());
            deliver();
            // "stop" follows "play" at once, and the two together give one Done, not one each.
            EXPECT_EQ(done.count, 1);
            device.send("close");
            EXPECT_EQ(device.error(), mci::kNoError);
            EXPECT_FALSE(device.isOpen());
        },
        fake);
    // Only the first pass, over the fake, adds to its records, so there is one start for each row.
    EXPECT_EQ(fake.started.size(), std::size(rows));
    EXPECT_EQ(fake.loaded(), 0); // every close let go of its file
}

TEST_F(MciDeviceTest, RefusesWhatItCannotPlayWithItsErrorText)
{
    // Most rows pair a known type with a file that does not fit it. In the last two the file is
    // good, so the type alone brings the error. A folder counts as not found, not as an invalid
    // file.
    const struct {
        const char* name;
        QString type, file;
        int error;
    } rows[] = {
        { "WAVE on the sequencer", "Sequencer", write("tone.wav", waveOf(0.2)), mci::kInvalidFile },
        { "MIDI on wave audio", "WaveAudio", write("tune.mid", midiOf(1)), mci::kInvalidFile },
        { "text named .mid", "Sequencer", music("bad/test-not-a-midi-file.mid"), mci::kInvalidFile },
        { "MIDI track cut off", "Sequencer", music("bad/test-corrupt-file-missing-byte.mid"),
            mci::kInvalidFile },
        { "MIDI format 2", "Sequencer", music("bad/test-2-tracks-type-2.mid"), mci::kInvalidFile },
        { "empty MIDI", "Sequencer", music("bad/test-empty-file.mid"), mci::kInvalidFile },
        { "text named .wav", "WaveAudio", music("bad/bad_riff_header.wav"), mci::kInvalidFile },
        { "empty WAVE", "WaveAudio", music("bad/empty.wav"), mci::kInvalidFile },
        { "WAVE without data", "WaveAudio", music("bad/no_data_chunk.wav"), mci::kInvalidFile },
        { "missing file", "WaveAudio", dir.filePath("nothing.wav"), mci::kFileNotFound },
        { "empty name", "Sequencer", "", mci::kFileNotFound },
        { "a folder", "WaveAudio", dir.path(), mci::kFileNotFound },
        { "unknown type", "CDAudio", write("tone3.wav", waveOf(0.2)), mci::kNoSuchDevice },
        { "no type", "", write("tone4.wav", waveOf(0.2)), mci::kNoSuchDevice },
    };
    onBothOutputs(
        rows,
        [&](const auto& row) {
            MciDevice device;
            DoneWatch done(device);
            // Set before "open" here, so that the failing command is the one that carries the
            // flag.
            device.setNotify(true);
            open(device, row.type, row.file);
            EXPECT_EQ(device.error(), row.error);
            EXPECT_TRUE(looksJapanese(device.errorMessage())) << device.errorMessage().toStdString();
            EXPECT_FALSE(device.isOpen());
            device.send("play");
            // The failed "open" left nothing open, so "play" puts its own error in place of the
            // earlier one.
            EXPECT_EQ(device.error(), mci::kDeviceNotOpen);
            fake.advance(10000);
            deliver();
            EXPECT_EQ(done.count, 0); // a failed command raises no Done
        },
        fake);
    EXPECT_EQ(fake.loaded(), 0);
    EXPECT_TRUE(fake.started.empty());
}

TEST_F(MciDeviceTest, OutputFailuresGiveTheirErrors)
{
    const QString wave = write("tone.wav", waveOf(0.2));
    const QString midi = write("tune.mid", midiOf(1));
    // Some rows break two things to fix which error wins: an unknown type comes before a missing
    // output, and a missing output before a missing synthesizer. A file the output cannot decode
    // gives a different error for each type: kNoMidiSynthesizer for MIDI, kInvalidFile for WAVE.
    const struct {
        const char* name;
        bool hasOutput, synthesizer, decodes, starts;
        QString type, file;
        int openError, playError;
    } rows[] = {
        { "no audio output, WAVE", false, true, true, true, "WaveAudio", wave, mci::kNoAudioOutput,
            mci::kDeviceNotOpen },
        { "no audio output, MIDI", false, false, true, true, "Sequencer", midi, mci::kNoAudioOutput,
            mci::kDeviceNotOpen },
        { "no type comes before no output", false, true, true, true, "CDAudio", wave, mci::kNoSuchDevice,
            mci::kDeviceNotOpen },
        { "no soundfont, MIDI", true, false, true, true, "Sequencer", midi, mci::kNoMidiSynthesizer,
            mci::kDeviceNotOpen },
        { "no soundfont, WAVE still plays", true, false, true, true, "WaveAudio", wave, mci::kNoError,
            mci::kNoError },
        { "synthesizer refuses the MIDI file", true, true, false, true, "Sequencer", midi,
            mci::kNoMidiSynthesizer, mci::kDeviceNotOpen },
        { "decoder refuses the WAVE file", true, true, false, true, "WaveAudio", wave, mci::kInvalidFile,
            mci::kDeviceNotOpen },
        { "output fails to start", true, true, true, false, "WaveAudio", wave, mci::kNoError,
            mci::kNoAudioOutput },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // All four switches are written for each row, so no failure carries over from the row
        // before.
        fake.hasOutput = row.hasOutput;
        fake.synthesizer = row.synthesizer;
        fake.decodes = row.decodes;
        fake.starts = row.starts;
        MciDevice device;
        DoneWatch done(device);
        open(device, row.type, row.file);
        EXPECT_EQ(device.error(), row.openError);
        device.setNotify(true);
        device.send("play");
        EXPECT_EQ(device.error(), row.playError);
        // The text follows the last command: where "play" succeeds it is empty again.
        EXPECT_EQ(device.errorMessage(), mci::mciErrorMessage(row.playError));
        // In the one row where the WAVE plays, this close drops the Done that was still to come,
        // so a count of 0 holds there too.
        device.send("close");
        deliver();
        EXPECT_EQ(done.count, 0);
        EXPECT_EQ(fake.loaded(), 0);
    }
}

TEST_F(MciDeviceTest, EveryErrorHasItsOwnJapaneseText)
{
    const int errors[] = { mci::kDeviceNotOpen, mci::kUnrecognizedCommand, mci::kNoSuchDevice,
        mci::kFileNotFound, mci::kInvalidFile, mci::kNoAudioOutput, mci::kWaveBusy, mci::kSequencerBusy,
        mci::kNoMidiSynthesizer };
    // Each text is compared with those collected before it, which covers every pair.
    QStringList texts;
    for (int e : errors) {
        SCOPED_TRACE(e);
        EXPECT_TRUE(looksJapanese(mci::mciErrorMessage(e)));
        EXPECT_FALSE(texts.contains(mci::mciErrorMessage(e)));
        texts << mci::mciErrorMessage(e);
    }
    EXPECT_EQ(mci::mciErrorMessage(0), QString());
}

TEST_F(MciDeviceTest, DoneComesWhenThePieceEnds)
{
    const struct {
        const char* name;
        QString type, file;
        std::int64_t lengthMs;
    } rows[] = {
        { "WAVE of 0.8 s", "WaveAudio", write("tone.wav", waveOf(0.8)), 800 },
        { "MIDI of 1.5 s", "Sequencer", write("tune.mid", midiOf(3)), 1500 },
        { "real MIDI of 1.5 s", "Sequencer", music("good/test-track-length.mid"), 1500 },
        { "MIDI of no notes", "Sequencer", write("empty.mid", midiOf(0)), 0 },
        { "WAVE of no samples", "WaveAudio", write("empty.wav", waveOf(0)), 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MciDevice device;
        open(device, row.type, row.file);
        ASSERT_EQ(device.error(), mci::kNoError);
        // Built after "open", so only what "play" brings is counted.
        DoneWatch done(device);
        device.setNotify(true);
        device.send("play");
        EXPECT_EQ(done.count, 0); // queued: never inside the command
        // Tests both sides of the end: the 0.8 s piece still plays at 799 ms and is over at 800.
        if (row.lengthMs > 0) {
            fake.advance(row.lengthMs - 1);
            deliver();
            EXPECT_EQ(done.count, 0);
            EXPECT_TRUE(device.isPlaying());
            fake.advance(1);
        } else {
            // An empty piece needs no time to pass, yet its Done must still wait for the steps
            // after "play" and not come from inside the command.
            fake.advance(0);
        }
        deliver();
        EXPECT_EQ(done.count, 1);
        EXPECT_FALSE(device.isPlaying());
        EXPECT_TRUE(device.isOpen()); // the window closes it
        // Far past the end, to show that a finished piece is not reported twice.
        fake.advance(10000);
        deliver();
        EXPECT_EQ(done.count, 1);
    }
}

TEST_F(MciDeviceTest, DoneComesOnceAfterStop)
{
    for (const QString& type : { QStringLiteral("WaveAudio"), QStringLiteral("Sequencer") }) {
        SCOPED_TRACE(type.toStdString());
        MciDevice device;
        // Both files last 5 s: ten quarters of 0.5 s match the WAVE.
        open(device, type,
            type == u"WaveAudio" ? write("long.wav", waveOf(5)) : write("long.mid", midiOf(10)));
        ASSERT_EQ(device.error(), mci::kNoError);
        DoneWatch done(device);
        device.setNotify(true);
        device.send("play");
        // At 100 ms the piece has 4.9 s to go, so the Done below can only come from "stop".
        fake.advance(100);
        deliver();
        device.send("stop");
        EXPECT_EQ(fake.sounding(), 0); // silent at once
        EXPECT_EQ(done.count, 0);
        deliver();
        EXPECT_EQ(done.count, 1);
        // Runs past the point where the piece would have ended; having been stopped, it must not
        // report that end.
        fake.advance(10000);
        deliver();
        EXPECT_EQ(done.count, 1);
        device.send("close");
    }
}

TEST_F(MciDeviceTest, DoneOnlyForCommandsSentWithNotify)
{
    MciDevice device;
    DoneWatch done(device);
    // One setting serves one command: "open" uses the flag up and "play" finds it cleared.
    device.setNotify(true);
    open(device, "WaveAudio", write("short.wav", waveOf(0.3)));
    deliver();
    EXPECT_EQ(done.count, 1); // open completed

    device.send("play"); // the flag applied to open only
    EXPECT_FALSE(device.notify());
    fake.advance(300);
    deliver();
    EXPECT_FALSE(device.isPlaying());
    EXPECT_EQ(done.count, 1);
}

TEST_F(MciDeviceTest, CloseAndDestructionCancelDone)
{
    // The file lasts 400 ms, so in the rows that play for 700 the output has reached the end while
    // the report still waits to be delivered.
    const QString file = write("short.wav", waveOf(0.4));
    const struct {
        const char* name;
        std::int64_t playFor; // before the close, with nothing delivered
        bool stopFirst;
        bool destroy; // the device goes instead of closing
    } rows[] = {
        { "closed while playing", 100, false, false },
        { "closed after the end, its report not yet delivered", 700, false, false },
        { "stop queues Done, close right after drops it", 0, true, false },
        { "destroyed after the end, its report not yet delivered", 700, false, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared before the device and so outlives it: a Done arriving after the device is
        // destroyed would still be counted.
        int late = 0;
        auto device = std::make_unique<MciDevice>();
        QObject::connect(device.get(), &MciDevice::Done, [&late] { ++late; });
        open(*device, "WaveAudio", file);
        device->setNotify(true);
        device->send("play");
        fake.advance(row.playFor);
        if (row.stopFirst)
            device->send("stop");
        if (row.destroy)
            device.reset();
        else
            device->send("close");
        // Closing and destroying both silence the output at once, before anything is delivered.
        EXPECT_EQ(fake.sounding(), 0);
        fake.advance(1000);
        deliver();
        EXPECT_EQ(late, 0);

        MciDevice next; // the music stream is free again
        open(next, "WaveAudio", file);
        EXPECT_EQ(next.error(), mci::kNoError);
    }
}

TEST_F(MciDeviceTest, EndOfAnEarlierPlayDoesNotEndTheNextOne)
{
    MciDevice device;
    DoneWatch done(device);
    open(device, "WaveAudio", write("short.wav", waveOf(0.3)));
    device.setNotify(true);
    device.send("play");
    // The piece lasts 300 ms, so at 500 its end is already waiting.
    fake.advance(500); // the piece ends; its end is not delivered yet
    device.send("stop");
    device.send("play");
    // The old end arrives only now, with the second play running. It must be known as belonging to
    // the first, or it would end the new piece and add a second Done.
    deliver();
    EXPECT_TRUE(device.isPlaying());
    EXPECT_EQ(done.count, 1); // the stop's
    // One millisecond short of the second play's own 300, which counts from its start and not from
    // the first one's.
    fake.advance(299);
    deliver();
    EXPECT_TRUE(device.isPlaying());
    device.send("close");
}

TEST_F(MciDeviceTest, StopAndCloseWhenNotOpenDoNothing)
{
    MciDevice device;
    DoneWatch done(device);
    // With nothing open these succeed quietly, in any case of letters, whereas "play" below is an
    // error.
    for (const char* command : { "stop", "close", "Stop", "CLOSE" }) {
        SCOPED_TRACE(command);
        device.send(command);
        EXPECT_EQ(device.error(), mci::kNoError);
        EXPECT_FALSE(device.isOpen());
    }
    device.send("play");
    EXPECT_EQ(device.error(), mci::kDeviceNotOpen);
    EXPECT_TRUE(looksJapanese(device.errorMessage()));
    // An unknown command is reported as such even with no device open: the name is checked before
    // the state.
    device.send("pause");
    EXPECT_EQ(device.error(), mci::kUnrecognizedCommand);
    deliver();
    EXPECT_EQ(done.count, 0);
}

TEST_F(MciDeviceTest, SecondDeviceIsBusyWhileOneIsOpen)
{
    MciDevice first;
    open(first, "Sequencer", write("tune.mid", midiOf(2)));
    ASSERT_EQ(first.error(), mci::kNoError);
    MciDevice second;
    open(second, "WaveAudio", write("tone.wav", waveOf(0.2)));
    // The error follows the type asked for, not the type that holds the device: the first one is a
    // sequencer, yet WaveAudio gets kWaveBusy.
    EXPECT_EQ(second.error(), mci::kWaveBusy);
    open(second, "Sequencer", write("tune2.mid", midiOf(1)));
    EXPECT_EQ(second.error(), mci::kSequencerBusy);
    EXPECT_TRUE(looksJapanese(second.errorMessage()));
    first.send("close");
    // The type and file of the refused open still stand, so the bare command is enough once the
    // first device lets go.
    second.send("open");
    EXPECT_EQ(second.error(), mci::kNoError);
}

TEST_F(MciDeviceTest, PlayWithWaitReturnsWhenThePieceIsOver)
{
    MciDevice device;
    open(device, "Sequencer", write("tune.mid", midiOf(1)));
    ASSERT_EQ(device.error(), mci::kNoError);
    DoneWatch done(device);
    // No advance is called in this test: with wait set, "play" itself lets the clock run for the
    // 500 ms of the one quarter.
    const std::int64_t before = fake.now();
    device.setNotify(true);
    device.setWait(true);
    device.send("play");
    EXPECT_EQ(fake.now() - before, 500);
    EXPECT_FALSE(device.isPlaying());
    deliver();
    EXPECT_EQ(done.count, 1);
}

// As the show chains its music: on Done, close, then open and play the next.
TEST_F(MciDeviceTest, ChainedPiecesStartWhereTheLastOneEnded)
{
    const struct {
        QString type, file;
        std::int64_t lengthMs;
    } chain[] = {
        { "Sequencer", write("a.mid", midiOf(2)), 1000 },
        { "WaveAudio", write("b.wav", waveOf(0.5)), 500 },
        { "Sequencer", write("c.mid", midiOf(1)), 500 },
        { "WaveAudio", write("d.wav", waveOf(0.3)), 300 },
    };
    MciDevice device;
    std::size_t next = 0;
    // Runs from inside Done as well as for the first piece. "close" does nothing when nothing is
    // open, so both take the same path; after the last piece only the close is left, and the
    // device ends up closed.
    const auto start = [&] {
        device.send("close");
        if (next == std::size(chain))
            return;
        open(device, chain[next].type, chain[next].file);
        ++next;
        device.setNotify(true);
        device.send("play");
    };
    // The connection keeps a copy of start, but the copy refers to the same next, so the direct
    // call and the signals walk one chain.
    QObject::connect(&device, &MciDevice::Done, start);
    start();
    // The step of 5 ms divides each length, so a piece ends exactly on a step. The chain takes
    // 2300 ms, well within the 3000.
    for (int ms = 0; ms < 3000; ms += 5) {
        fake.advance(5);
        deliver();
    }
    EXPECT_FALSE(device.isOpen());
    ASSERT_EQ(fake.started.size(), std::size(chain));
    // Sums the lengths so far, so the expected starts are 0, 1000, 1500 and 2000 ms.
    std::int64_t at = 0;
    for (std::size_t i = 0; i < std::size(chain); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fake.started[i].atMs, at); // no pause of the device's own
        at += chain[i].lengthMs;
    }
}

// As the show chains its music while the sound server goes: the piece on
// the lost device ends on time, and the next one opens the device again,
// or, while the server is still gone, fails to open with the output's error
// and leaves nothing behind.
TEST_F(MciDeviceTest, ChainGoesOnAfterTheOutputLosesItsDevice)
{
    const QString wave = write("a.wav", waveOf(0.5));
    const QString midi = write("a.mid", midiOf(1));
    const struct {
        const char* name;
        QString type, file;
        bool backInTime; // the output can open its device when the piece ends
        // Two pieces give four entries. Where the second "open" fails, next returns before "play",
        // so the list stops at three.
        std::vector<int> errors; // of each "open" and "play", in order
    } rows[] = {
        { "WAVE, server back in time", "WaveAudio", wave, true, { 0, 0, 0, 0 } },
        { "MIDI, server back in time", "Sequencer", midi, true, { 0, 0, 0, 0 } },
        { "WAVE, server still gone", "WaveAudio", wave, false, { 0, 0, mci::kNoAudioOutput } },
        { "MIDI, server still gone", "Sequencer", midi, false, { 0, 0, mci::kNoAudioOutput } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the clock, the records and the switches of the row before. It assigns to the same
        // object, so the pointer given to useAudioOutput stays good.
        fake = FakeAudioOutput {};
        MciDevice device;
        std::vector<int> errors;
        int dones = 0;
        const auto next = [&] {
            device.send("close");
            errors.push_back(open(device, row.type, row.file));
            if (device.error() != mci::kNoError)
                return;
            device.setNotify(true);
            device.send("play");
            errors.push_back(device.error());
        };
        QObject::connect(&device, &MciDevice::Done, [&] {
            // Only the first Done starts another piece; otherwise the chain would go on for as
            // long as the clock runs.
            if (++dones == 1)
                next();
        });
        next();
        fake.advance(100);
        // The device goes 100 ms into a piece of 500. hasOutput then says whether the next "open"
        // can get it back.
        fake.loseDevice();
        fake.hasOutput = row.backInTime;
        // ms follows the fake clock, which stands at 100. Running to 1500 also covers the second
        // piece, which ends at 1000.
        for (int ms = 100; ms < 1500; ms += 5) {
            fake.advance(5);
            deliver();
        }
        EXPECT_EQ(errors, row.errors);
        ASSERT_GE(fake.started.size(), 1U);
        // Counts openings that worked: the failed try while the server is gone leaves it at 0.
        EXPECT_EQ(fake.reopens, row.backInTime ? 1 : 0);
        if (row.backInTime) {
            ASSERT_EQ(fake.started.size(), 2U);
            EXPECT_EQ(fake.started[1].atMs, 500); // the lost piece kept its length
            EXPECT_EQ(dones, 2);
            continue;
        }
        EXPECT_EQ(fake.started.size(), 1U);
        EXPECT_EQ(dones, 1);
        EXPECT_FALSE(device.isOpen());
        EXPECT_EQ(fake.loaded(), 0);
        // The server returns for a later piece: that one plays.
        fake.hasOutput = true;
        // The same device object recovers: its failed "open" does not stand in the way of a later
        // one.
        EXPECT_EQ(open(device, row.type, row.file), mci::kNoError);
        device.send("play");
        EXPECT_EQ(device.error(), mci::kNoError);
        EXPECT_EQ(fake.started.size(), 2U);
        device.send("close");
    }
}

// The device goes between "open" and "play" and cannot open again: "play"
// fails with the output's error, and no Done comes.
TEST_F(MciDeviceTest, PlayOnALostDeviceThatCannotOpenFails)
{
    MciDevice device;
    DoneWatch done(device);
    ASSERT_EQ(open(device, "WaveAudio", write("a.wav", waveOf(0.2))), mci::kNoError);
    fake.loseDevice();
    fake.hasOutput = false;
    device.setNotify(true);
    device.send("play");
    EXPECT_EQ(device.error(), mci::kNoAudioOutput);
    EXPECT_FALSE(device.isPlaying());
    // Far longer than the 200 ms file, so a Done from the failed "play" would have shown by now.
    fake.advance(1000);
    deliver();
    EXPECT_EQ(done.count, 0);
    EXPECT_TRUE(fake.started.empty());
}

} // namespace

int main(int argc, char** argv)
{
    // Qt delivers queued events through the application object, so it is built before the first
    // test and lives until the last has run.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return support::runAllTests();
}
