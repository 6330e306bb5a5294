// The "Sequencer" device on SDL's output under the disk audio driver, which
// writes what would be heard (44100 Hz, 16-bit stereo) to a file: MIDI
// pieces sound through the one synthesiser of the process, follow each other
// and WAVE files closely, fall silent at "stop" and "close", load the
// soundfont once, and a damaged file gives the device's error. Every check
// reads the written samples; the waits follow them and have no time limit of
// their own. A second run without any soundfont checks its error.

#include "audio/SdlAudioOutput.h"
#include "mci/MciDevice.h"
#include "support/DiskOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>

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

class MciSequencer : public ::testing::Test {
protected:
    QTemporaryDir dir;

    void SetUp() override
    {
        if (qEnvironmentVariable("SDL_SOUNDFONTS").contains(u"tsukimi3-no-soundfont"))
            GTEST_SKIP() << "the run without a soundfont";
        ASSERT_EQ(qgetenv("SDL_AUDIODRIVER"), "disk");
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static void open(MciDevice& device, const QString& type, const QString& file)
    {
        device.setDeviceType(type);
        device.setFileName(file);
        device.setWait(true);
        device.send("open");
        ASSERT_EQ(device.error(), mci::kNoError) << file.toStdString();
    }
};

TEST_F(MciSequencer, PiecePlaysThroughTheSynthesiserForItsLength)
{
    MciDevice device;
    int done = 0;
    QObject::connect(&device, &MciDevice::Done, [&done] { ++done; });
    open(device, "Sequencer", write("note.mid", organNote(60, 2))); // one second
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
        open(device, chain[next].type, chain[next].file);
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
        open(device, "Sequencer", write("long.mid", organNote(60, 20))); // ten seconds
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
        open(device, "Sequencer", write("rest.mid", rest));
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
        open(device, "Sequencer", file);
        device.send("play");
        runForOutput(kBuffer);
        device.send("close");
        EXPECT_EQ(audio::soundFontLoads(), 1);
    }
    // SDL_SOUNDFONTS names the soundfont; its missing first entry is skipped.
    EXPECT_EQ(audio::soundFontInUse(), QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
}

TEST(MciWithoutSoundFont, SequencerFailsWithItsTextAndWaveStillPlays)
{
    if (!qEnvironmentVariable("SDL_SOUNDFONTS").contains(u"tsukimi3-no-soundfont"))
        GTEST_SKIP() << "only in the run without a soundfont";
    QTemporaryDir dir;
    const QString midi = dir.filePath("note.mid"), wave = dir.filePath("sine.wav");
    for (const auto& [path, bytes] :
        { std::pair { midi, organNote(60, 1) }, std::pair { wave, sineWave() } }) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    MciDevice device;
    device.setDeviceType("Sequencer");
    device.setFileName(midi);
    device.send("open");
    EXPECT_EQ(device.error(), 343);
    EXPECT_EQ(device.errorMessage(),
        QStringLiteral(
            "MIDI 音源が見つかりません。音色ファイルがインストールされているか確認してください。"));
    device.setDeviceType("WaveAudio");
    device.setFileName(wave);
    device.send("open");
    EXPECT_EQ(device.error(), mci::kNoError);
    EXPECT_EQ(audio::soundFontLoads(), 0);
}

int threads()
{
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A joined thread can still be listed for a moment: the kernel wakes the
// joiner before it has taken the thread off the list. Such a thread is gone
// once the others have had the processor for a while; a thread left running
// stays.
int threadsOnceTheJoinedHaveGone(int expected)
{
    for (int turn = 0; turn < 100000 && threads() != expected; ++turn)
        sched_yield();
    return threads();
}

} // namespace

// When the application object goes, the audio output shuts down: no thread
// of it may be left behind.
int main(int argc, char** argv)
{
    const int before = threads();
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (threadsOnceTheJoinedHaveGone(before) != before) {
        std::fprintf(stderr, "%d threads left after the application ended, %d before\n", threads(), before);
        return 1;
    }
    return result;
}
