// The "Sequencer" device on SDL's output under the disk audio driver, which
// writes what would be heard (44100 Hz, 16-bit stereo) to a file: MIDI
// pieces sound through the one synthesiser of the process, follow each other
// and WAVE files closely, fall silent at "stop" and "close", load the
// soundfont once, and a damaged file gives the device's error. Every check
// reads the written samples; the waits follow them and have no time limit of
// their own. (Without any soundfont: MciNoSoundFontTest.cpp.)

#include "audio/SdlAudioOutput.h"
#include "mci/MciDevice.h"
#include "support/DiskOutput.h"
#include "support/MciFixture.h"
#include "support/NoThreadLeft.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using mci::MciDevice;

using support::kFloor;
using support::levels;
using support::organNote;
using support::runForOutput;
using support::runUntil;
using support::written;

constexpr qint64 kFrames = 44100; // a second of output
constexpr qint64 kBuffer = 512; // frames the output mixes at a time

// The first and one past the last sounding frame, {0, 0} for silence.
std::pair<qint64, qint64> soundingSpan(const std::vector<int>& v)
{
    const auto loud = [](int x) { return x > kFloor; };
    const auto first = std::find_if(v.begin(), v.end(), loud);
    if (first == v.end())
        return { 0, 0 };
    const auto last = std::find_if(v.rbegin(), v.rend(), loud);
    return { first - v.begin(), v.rend() - last };
}

// The longest silent run between the first and the last sounding frame.
qint64 longestGap(const std::vector<int>& v)
{
    const auto [from, to] = soundingSpan(v);
    qint64 longest = 0, run = 0;
    for (qint64 i = from; i < to; ++i) {
        run = v[static_cast<std::size_t>(i)] > kFloor ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

QByteArray sineWave()
{
    return support::sineWave(22050); // half a second
}

class MciSequencer : public support::MciFixture {
protected:
    void SetUp() override { ASSERT_EQ(qgetenv("SDL_AUDIODRIVER"), "disk"); }
};

TEST_F(MciSequencer, PiecePlaysThroughTheSynthesiserForItsLength)
{
    MciDevice device;
    int done = 0;
    QObject::connect(&device, &MciDevice::Done, [&done] { ++done; });
    ASSERT_EQ(open(device, "Sequencer", write("note.mid", organNote(60, 2))), mci::kNoError); // one second
    const qint64 from = written();
    device.setNotify(true);
    device.send("play");
    runUntil([&] { return done > 0; });
    const qint64 doneAt = written();
    runForOutput(4 * kBuffer);
    const auto sound = levels(from, written());
    const auto [first, last] = soundingSpan(sound);
    // The note sounds for the piece's second, give or take a buffer, and
    // Done comes with its end, not seconds later (the synthesiser's own end
    // comes about three seconds after the last note).
    EXPECT_NEAR(static_cast<double>(last - first), static_cast<double>(kFrames), kBuffer);
    EXPECT_LE(doneAt - from, last + kFrames / 2);
    double sum = 0;
    for (qint64 i = first; i < last; ++i)
        sum += double(sound[static_cast<std::size_t>(i)]) * sound[static_cast<std::size_t>(i)];
    EXPECT_GT(std::sqrt(sum / static_cast<double>(last - first)), 300);
    device.send("close");
}

TEST_F(MciSequencer, ChainedPiecesFollowWithinAFewBuffers)
{
    const QString low = write("low.mid", organNote(48, 1)), high = write("high.mid", organNote(72, 1));
    const QString wave = write("sine.wav", sineWave());
    const struct {
        const char* type;
        QString file;
    } chain[] = { { "Sequencer", low }, { "Sequencer", high }, { "WaveAudio", wave }, { "Sequencer", low } };
    MciDevice device;
    std::size_t next = 0;
    bool over = false;
    // As the show does on Done: close, then open and play the next piece.
    const auto start = [&] {
        device.send("close");
        if (next == std::size(chain)) {
            over = true;
            return;
        }
        ASSERT_EQ(open(device, chain[next].type, chain[next].file), mci::kNoError)
            << chain[next].file.toStdString();
        ++next;
        device.setNotify(true);
        device.send("play");
    };
    QObject::connect(&device, &MciDevice::Done, start);
    const qint64 from = written();
    start();
    runUntil([&] { return over; });
    const auto sound = levels(from, written());
    const auto [first, last] = soundingSpan(sound);
    // Every piece played whole (half a second each), the three changes
    // within the bound below.
    EXPECT_GE(last - first, 2 * kFrames - kBuffer);
    EXPECT_LT(last - first, 2 * kFrames + kBuffer * 3 * 6);
    EXPECT_LT(longestGap(sound), 6 * kBuffer); // the test's event loop answers Done within a few
}

TEST_F(MciSequencer, StopAndCloseDuringAHeldNoteSilenceTheOutput)
{
    const QByteArray rest("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60"
                          "MTrk\x00\x00\x00\x05\x81\x40\xFF\x2F\x00",
        27);
    for (const char* command : { "stop", "close" }) {
        SCOPED_TRACE(command);
        MciDevice device;
        int done = 0;
        QObject::connect(&device, &MciDevice::Done, [&done] { ++done; });
        ASSERT_EQ(
            open(device, "Sequencer", write("long.mid", organNote(60, 20))), mci::kNoError); // ten seconds
        device.setNotify(true);
        device.send("play");
        runForOutput(kFrames / 2);
        const qint64 before = written();
        const auto held = levels(before - kBuffer, before);
        ASSERT_FALSE(held.empty());
        ASSERT_GT(*std::max_element(held.begin(), held.end()), kFloor); // the note sounds
        device.send(command);
        const qint64 stoppedAt = written();
        runForOutput(kFrames / 4);
        // What was mixed before the command may still come out; nothing after it.
        const auto after = levels(stoppedAt + 2 * kBuffer, written());
        ASSERT_GT(after.size(), static_cast<std::size_t>(kBuffer));
        EXPECT_EQ(*std::max_element(after.begin(), after.end()), 0);
        EXPECT_EQ(done, std::string(command) == "stop" ? 1 : 0);
        // No note hangs on into the next piece, here one second of rest.
        ASSERT_EQ(open(device, "Sequencer", write("rest.mid", rest)), mci::kNoError);
        device.send("play");
        const qint64 restFrom = written();
        runForOutput(kFrames / 4);
        const auto next = levels(restFrom + 2 * kBuffer, written());
        ASSERT_FALSE(next.empty());
        EXPECT_LE(*std::max_element(next.begin(), next.end()), kFloor); // the synthesiser's dither at most
        device.send("close");
    }
}

TEST_F(MciSequencer, DamagedFileGivesTheDeviceError)
{
    const QByteArray good = organNote(60, 2);
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        { "track cut short", good.left(good.size() - 3) },
        { "header only", good.left(14) },
        { "not MIDI at all", QByteArray("RIFF....WAVEfmt ", 16) },
        { "a status byte no file may hold", QByteArray(good).replace(22, 1, "\xF4") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MciDevice device;
        device.setDeviceType("Sequencer");
        device.setFileName(write("bad.mid", row.bytes));
        device.send("open");
        EXPECT_EQ(device.error(), 296);
        EXPECT_EQ(device.errorMessage(),
            QStringLiteral("このファイルは指定されたデバイスでは再生できません。"
                           "ファイルの形式が違うか、ファイルが壊れています。"));
        EXPECT_FALSE(device.isOpen());
    }
}

TEST_F(MciSequencer, SoundFontIsLoadedOnceForEveryPiece)
{
    const QString file = write("note.mid", organNote(60, 1));
    for (int piece = 0; piece < 3; ++piece) {
        SCOPED_TRACE(piece);
        MciDevice device; // a new device each time, as the dialog's preview
        ASSERT_EQ(open(device, "Sequencer", file), mci::kNoError);
        device.send("play");
        runForOutput(kBuffer);
        device.send("close");
        EXPECT_EQ(audio::soundFontLoads(), 1);
    }
    // SDL_SOUNDFONTS names the soundfont; its missing first entry is skipped.
    EXPECT_EQ(audio::soundFontInUse(), QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
}

} // namespace

int main(int argc, char** argv)
{
    return support::runAllTestsLeavingNoThread(argc, argv);
}
