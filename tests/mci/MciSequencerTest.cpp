// The "Sequencer" device on SDL's output under the disk audio driver, which
// writes what would be heard (44100 Hz, 16-bit stereo) to a file: MIDI
// pieces sound through the one synthesiser of the process for their length,
// follow each other and WAVE files whole and in turn, fall silent at "stop"
// and "close", load the soundfont once, and a damaged file gives the
// device's error. (Without any soundfont: MciNoSoundFontTest.cpp.)
//
// Every verdict reads the written samples, their order and content, and
// none depends on how soon this process gets the processor: the waits follow
// the samples and have no time limit of their own, and a bound is put on
// what the output has written, not on when this thread looked at it. How
// soon the next piece follows on Done, the gap that a busy machine
// lengthens, is measured by bench/audio_gaps.sh.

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
#include <string>
#include <vector>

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

// The stretches of sound, each from its first to one past its last sounding
// frame: apart where at least kPause frames in a row are silent. A tone
// passes the floor only at its zero crossings, for a frame or two, and an
// organ note of TimGM6mb starts with a click and about 140 quiet frames
// before it swells; the pieces chained below end a few frames into a buffer
// (half a second is 34 frames past the 43rd), and the next starts with a
// later buffer, after 478 silent frames or more.
constexpr qint64 kPause = 256;
std::vector<std::pair<qint64, qint64>> soundingRuns(const std::vector<int>& v)
{
    std::vector<std::pair<qint64, qint64>> runs;
    qint64 silent = kPause;
    for (qint64 i = 0; i < static_cast<qint64>(v.size()); ++i) {
        if (v[static_cast<std::size_t>(i)] <= kFloor) {
            ++silent;
            continue;
        }
        if (silent >= kPause)
            runs.push_back({ i, i + 1 });
        else
            runs.back().second = i + 1;
        silent = 0;
    }
    return runs;
}

// The period in frames of a steady tone: the shortest lag at which the
// waveform nearly repeats itself (normalised autocorrelation within 10 % of
// its best between 20 and 1000 frames, 2205 Hz to 44.1 Hz).
int period(const std::vector<int>& w)
{
    const auto correlation = [&](std::size_t lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = 0; i + lag < w.size(); ++i) {
            xy += double(w[i]) * w[i + lag];
            xx += double(w[i]) * w[i];
            yy += double(w[i + lag]) * w[i + lag];
        }
        return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
    };
    constexpr std::size_t kLongest = 1000;
    std::vector<double> r(kLongest + 1, 0.0);
    for (std::size_t lag = 20; lag <= kLongest; ++lag)
        r[lag] = correlation(lag);
    const double best = *std::max_element(r.begin(), r.end());
    for (std::size_t lag = 20; lag <= kLongest; ++lag)
        if (r[lag] >= 0.9 * best && (lag == kLongest || r[lag] >= r[lag + 1]))
            return static_cast<int>(lag);
    return 0;
}

// The period of the organ note of a MIDI key, in frames at 44100 Hz (equal
// temperament, A4 = 440 Hz). TimGM6mb's church organ sounds an octave below
// its key, as a 16-foot stop does: its waveform repeats at that period.
double periodOfOrganKey(int key)
{
    return double(kFrames) / (440.0 * std::pow(2.0, (key - 12 - 69) / 12.0));
}

QByteArray sineWave()
{
    return support::sineWave(22050); // half a second at 441 Hz: a period of 100 frames
}

class MciSequencer : public support::MciFixture {
protected:
    void SetUp() override { ASSERT_EQ(qgetenv("SDL_AUDIODRIVER"), "disk"); }
};

TEST_F(MciSequencer, PiecePlaysThroughTheSynthesiserForItsLength)
{
    MciDevice device;
    int done = 0;
    qint64 doneAt = 0;
    QObject::connect(&device, &MciDevice::Done, [&] {
        ++done;
        doneAt = written();
    });
    ASSERT_EQ(open(device, "Sequencer", write("note.mid", organNote(60, 2))), mci::kNoError); // one second
    const qint64 from = written();
    device.setNotify(true);
    device.send("play");
    // The piece starts within three buffers of the play (the output writes
    // one or two buffers behind its mixing); the output reports its end as
    // it mixes the buffer before the last, before it writes it. Once the
    // output has written a few buffers past the second, the report and the
    // Done it queues are in the event loop, however long this thread was
    // kept from looking: Done comes with the piece's end, not with the
    // synthesiser's own end about three seconds later.
    runUntil([&] { return done > 0 || written() >= from + kFrames + 6 * kBuffer; });
    deliver();
    ASSERT_EQ(done, 1) << "no Done though the output has played on past the piece's end";
    runForOutput(4 * kBuffer);
    const auto sound = levels(from, written());
    const auto [first, last] = soundingSpan(sound);
    // The note sounds for the piece's second, give or take a buffer, and
    // Done did not come before its last buffers were mixed.
    EXPECT_NEAR(static_cast<double>(last - first), static_cast<double>(kFrames), kBuffer);
    EXPECT_GE(doneAt - from, last - 3 * kBuffer);
    double sum = 0;
    for (qint64 i = first; i < last; ++i)
        sum += double(sound[static_cast<std::size_t>(i)]) * sound[static_cast<std::size_t>(i)];
    EXPECT_GT(std::sqrt(sum / static_cast<double>(last - first)), 300);
    device.send("close");
}

TEST_F(MciSequencer, ChainedPiecesPlayWholeAndInTurn)
{
    const QString low = write("low.mid", organNote(48, 1)), high = write("high.mid", organNote(72, 1));
    const QString wave = write("sine.wav", sineWave());
    const struct {
        const char* name;
        const char* type;
        QString file;
        double period; // frames
    } chain[] = {
        { "low MIDI note", "Sequencer", low, periodOfOrganKey(48) },
        { "high MIDI note", "Sequencer", high, periodOfOrganKey(72) },
        { "WAVE", "WaveAudio", wave, 100 },
        { "low MIDI note again", "Sequencer", low, periodOfOrganKey(48) },
    };
    MciDevice device;
    std::size_t next = 0;
    bool over = false;
    const qint64 from = written();
    std::vector<qint64> playedAt; // frames written when each play was sent, from `from`
    // As the show does on Done: close, then open and play the next piece.
    const auto start = [&] {
        device.send("close");
        if (next == std::size(chain)) {
            over = true;
            return;
        }
        ASSERT_EQ(open(device, chain[next].type, chain[next].file), mci::kNoError) << chain[next].name;
        ++next;
        device.setNotify(true);
        playedAt.push_back(written() - from);
        device.send("play");
    };
    QObject::connect(&device, &MciDevice::Done, start);
    start();
    runUntil([&] { return over; });
    runForOutput(4 * kBuffer); // the last piece's end, mixed before its Done, written
    const auto sound = levels(from, written());
    // One stretch of sound for each piece, in the order played.
    const auto runs = soundingRuns(sound);
    ASSERT_EQ(runs.size(), std::size(chain));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(chain[i].name);
        const auto [first, last] = runs[i];
        // It starts with a buffer mixed after its play (the output writes
        // one or two buffers behind its mixing) ...
        EXPECT_GE(first, playedAt[i]);
        EXPECT_LE(first, playedAt[i] + 3 * kBuffer);
        // ... plays whole, half a second, give or take a buffer ...
        EXPECT_NEAR(static_cast<double>(last - first), static_cast<double>(kFrames / 2), kBuffer);
        // ... and is the piece it should be: its pitch, in its middle.
        const qint64 middle = from + (first + last) / 2;
        const int measured = period(support::waveform(middle - 2048, middle + 2048));
        EXPECT_NEAR(measured, chain[i].period, chain[i].period * 0.03);
    }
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
        // A minute: still sounding, however late this thread looks.
        ASSERT_EQ(open(device, "Sequencer", write("long.mid", organNote(60, 120))), mci::kNoError);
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
        deliver();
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
