// The multimedia device under SDL's dummy audio driver: the commands on good
// and bad files, the error numbers and texts, and when Done arrives.

#include "platform/MciDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using platform::MciDevice;
namespace mci = platform::mci;

// Writes the low byte first, as RIFF fields need: le(22050, 4), which is 0x5622, gives 22 56 00
// 00. Bytes of v beyond the count are dropped.
QByteArray le(std::uint32_t v, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// A 440 Hz tone, 22050 Hz 16-bit mono PCM.
QByteArray waveOf(double seconds)
{
    QByteArray pcm;
    const int samples = static_cast<int>(seconds * 22050);
    // The step 0.1254 is 2π·440/22050. A negative sample goes through int16_t first, because
    // converting a negative double straight to an unsigned type is undefined; the uint16_t then
    // keeps its two's complement bits for le.
    for (int i = 0; i < samples; ++i)
        pcm += le(static_cast<std::uint16_t>(static_cast<std::int16_t>(12000 * std::sin(i * 0.1254))), 2);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36, plus the samples. One second is 22050 samples, so 44100 data bytes
    // and a RIFF size of 44136.
    return "RIFF" + le(static_cast<std::uint32_t>(36 + pcm.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2)
        + le(1, 2) + le(22050, 4) + le(44100, 4) + le(2, 2) + le(16, 2) + "data"
        + le(static_cast<std::uint32_t>(pcm.size()), 4) + pcm;
}

// Format 0 at 96 ticks a quarter and 120 beats a minute: quarter notes of
// 0.5 s one after another, the track ending with the last one.
QByteArray midiOf(int quarters)
{
    QByteArray track;
    // The explicit length 8 is needed because the bytes start with a zero, where a plain C string
    // would end. Three quarters give 24 bytes, and the 4 closing bytes make a track of 28.
    for (int i = 0; i < quarters; ++i)
        track += QByteArray("\x00\x90\x3C\x64\x60\x80\x3C\x00", 8);
    track += QByteArray("\x00\xFF\x2F\x00", 4);
    const auto n = static_cast<std::uint32_t>(track.size());
    QByteArray length;
    // MIDI lengths are big-endian, so le cannot be used here; the shift runs from the high byte
    // down.
    for (int shift = 24; shift >= 0; shift -= 8)
        length.append(static_cast<char>((n >> shift) & 0xFF));
    return QByteArray("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14) + "MTrk" + length + track;
}

// Googletest builds a new fixture for each test, so files of the same name in different tests land
// in different folders. The folder is deleted with the fixture, so devices declared inside a test
// body are gone before their files.
class MciDeviceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void. The
        // file is flushed and closed when f goes out of scope, so the returned path names a
        // complete file.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QString data(const QString& relative)
    {
        // With the variable unset, QDir falls back to the working directory, and the rows using
        // real files depend on what lies there.
        return QDir(QString::fromLocal8Bit(qgetenv("TSUKIMI3_TESTDATA"))).filePath("music/" + relative);
    }
    // Leaves the notify flag as the caller set it, so a test decides whether the open itself may
    // raise Done. The result is read from error() right after the call.
    static void open(MciDevice& device, const QString& type, const QString& file)
    {
        device.setDeviceType(type);
        device.setFileName(file);
        device.setWait(true);
        device.send("open");
    }
};

void runEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    // Queued signals are delivered only while events are processed, and no test calls exec(). Each
    // pass is limited to about 5 ms so the elapsed time is checked often.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Counts Done signals and notes when the first came and on which thread.
struct DoneWatch {
    int count = 0;
    qint64 firstAt = -1;
    // Stays true if no Done comes at all, so it means something only together with count.
    bool onGuiThread = true;
    QElapsedTimer clock;

    explicit DoneWatch(MciDevice& device)
    {
        clock.start();
        // Without a context object the lambda runs directly in the thread that emits. That is what
        // lets the thread check below see a Done raised on a wrong thread; a receiver object would
        // let Qt move the call.
        QObject::connect(&device, &MciDevice::Done, [this] {
            if (count++ == 0)
                firstAt = clock.elapsed();
            onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        });
    }
    // Runs the event loop for ms milliseconds, or until the first Done.
    void runFor(int ms, bool untilDone = false)
    {
        QElapsedTimer t;
        t.start();
        // The test is on the total count, so with untilDone set the call returns at once if an
        // earlier run already saw a Done.
        while (t.elapsed() < ms && !(untilDone && count > 0))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

bool looksJapanese(const QString& text)
{
    // U+3000 and up takes in kana, kanji and Japanese punctuation. One such character is enough,
    // and an empty text gives false, so this also checks that there is a message.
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
        { "real WAVE", "WaveAudio", data("good/kick.wav") },
        { "real MIDI, format 1", "Sequencer", data("good/mary.mid") },
        { "real MIDI with a junk chunk", "Sequencer", data("good/test-non-midi-track.mid") },
        { "Japanese file name", "WaveAudio", write("月の曲.wav", waveOf(0.5)) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MciDevice device;
        open(device, row.type, row.file);
        EXPECT_EQ(device.error(), mci::kNoError);
        EXPECT_EQ(device.errorMessage(), QString());
        EXPECT_TRUE(device.isOpen());
        device.send("play");
        EXPECT_EQ(device.error(), mci::kNoError);
        // The wait flag set for the open must not carry over to play: play has to return while the
        // piece is still sounding.
        EXPECT_TRUE(device.isPlaying());
        device.send("stop");
        EXPECT_EQ(device.error(), mci::kNoError);
        EXPECT_FALSE(device.isPlaying());
        device.send("close");
        EXPECT_EQ(device.error(), mci::kNoError);
        EXPECT_FALSE(device.isOpen());
    }
}

TEST_F(MciDeviceTest, RefusesWhatItCannotPlayWithItsErrorText)
{
    // Sound files are also offered to the wrong type, and a good WAVE to an unknown or empty type,
    // so that the type alone can be the reason for the refusal. A folder or an empty name counts
    // as not found, not as an invalid file.
    const struct {
        const char* name;
        QString type, file;
        int error;
    } rows[] = {
        { "WAVE on the sequencer", "Sequencer", write("tone.wav", waveOf(0.2)), mci::kInvalidFile },
        { "MIDI on wave audio", "WaveAudio", write("tune.mid", midiOf(1)), mci::kInvalidFile },
        { "text named .mid", "Sequencer", data("bad/test-not-a-midi-file.mid"), mci::kInvalidFile },
        { "MIDI track cut off", "Sequencer", data("bad/test-corrupt-file-missing-byte.mid"),
            mci::kInvalidFile },
        { "MIDI format 2", "Sequencer", data("bad/test-2-tracks-type-2.mid"), mci::kInvalidFile },
        { "empty MIDI", "Sequencer", data("bad/test-empty-file.mid"), mci::kInvalidFile },
        { "text named .wav", "WaveAudio", data("bad/bad_riff_header.wav"), mci::kInvalidFile },
        { "empty WAVE", "WaveAudio", data("bad/empty.wav"), mci::kInvalidFile },
        { "WAVE without data", "WaveAudio", data("bad/no_data_chunk.wav"), mci::kInvalidFile },
        { "missing file", "WaveAudio", dir.filePath("nothing.wav"), mci::kFileNotFound },
        { "empty name", "Sequencer", "", mci::kFileNotFound },
        { "a folder", "WaveAudio", dir.path(), mci::kFileNotFound },
        { "unknown type", "CDAudio", write("tone3.wav", waveOf(0.2)), mci::kNoSuchDevice },
        { "no type", "", write("tone4.wav", waveOf(0.2)), mci::kNoSuchDevice },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MciDevice device;
        DoneWatch done(device);
        // Set before the open, so a Done wrongly raised by the failed open would be counted below.
        device.setNotify(true);
        open(device, row.type, row.file);
        EXPECT_EQ(device.error(), row.error);
        EXPECT_TRUE(looksJapanese(device.errorMessage())) << device.errorMessage().toStdString();
        EXPECT_FALSE(device.isOpen());
        device.send("play");
        EXPECT_EQ(device.error(), mci::kDeviceNotOpen);
        done.runFor(50);
        EXPECT_EQ(done.count, 0); // a failed command raises no Done
    }
}

TEST_F(MciDeviceTest, EveryErrorHasItsOwnJapaneseText)
{
    const int errors[] = { mci::kDeviceNotOpen, mci::kUnrecognizedCommand, mci::kNoSuchDevice,
        mci::kFileNotFound, mci::kInvalidFile, mci::kNoAudioOutput, mci::kWaveBusy, mci::kSequencerBusy,
        mci::kNoMidiSynthesizer };
    QStringList texts;
    for (int e : errors) {
        SCOPED_TRACE(e);
        EXPECT_TRUE(looksJapanese(platform::mciErrorMessage(e)));
        // Must come before the append, or each text would find itself in the list.
        EXPECT_FALSE(texts.contains(platform::mciErrorMessage(e)));
        texts << platform::mciErrorMessage(e);
    }
    EXPECT_EQ(platform::mciErrorMessage(0), QString());
}

TEST_F(MciDeviceTest, DoneComesOnTheGuiThreadWhenThePieceEnds)
{
    const struct {
        const char* name;
        QString type, file;
        qint64 lengthMs;
    } rows[] = {
        { "WAVE of 0.8 s", "WaveAudio", write("tone.wav", waveOf(0.8)), 800 },
        { "MIDI of 1.5 s", "Sequencer", write("tune.mid", midiOf(3)), 1500 },
        { "real MIDI of 1.5 s", "Sequencer", data("good/test-track-length.mid"), 1500 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MciDevice device;
        open(device, row.type, row.file);
        ASSERT_EQ(device.error(), mci::kNoError);
        // Watch and notify flag come after the open, so neither the time spent opening nor a Done
        // for the open enters the measurement.
        DoneWatch done(device);
        device.setNotify(true);
        device.send("play");
        EXPECT_EQ(done.count, 0); // queued: never inside the command
        // The extra 1500 ms is a limit for a Done that never comes; normally the run ends at the
        // first one.
        done.runFor(static_cast<int>(row.lengthMs) + 1500, true);
        EXPECT_EQ(done.count, 1);
        EXPECT_TRUE(done.onGuiThread);
        // For the 800 ms piece Done must come between 740 and 1300 ms, for the 1500 ms ones
        // between 1440 and 2000 ms.
        EXPECT_GE(done.firstAt, row.lengthMs - 60);
        EXPECT_LE(done.firstAt, row.lengthMs + 500);
        EXPECT_FALSE(device.isPlaying());
        EXPECT_TRUE(device.isOpen()); // the window closes it
        // Keeps listening after the first Done to catch a second one for the same play.
        done.runFor(300);
        EXPECT_EQ(done.count, 1);
        std::printf("%s: Done %lld ms after play, piece %lld ms\n", row.name,
            static_cast<long long>(done.firstAt), static_cast<long long>(row.lengthMs));
    }
}

TEST_F(MciDeviceTest, DoneComesOnceAfterStop)
{
    for (const QString& type : { QStringLiteral("WaveAudio"), QStringLiteral("Sequencer") }) {
        SCOPED_TRACE(type.toStdString());
        MciDevice device;
        // Both pieces last 5 s (ten quarters of 0.5 s), far longer than the half second watched,
        // so the Done seen can come only from the stop.
        open(device, type,
            type == u"WaveAudio" ? write("long.wav", waveOf(5)) : write("long.mid", midiOf(10)));
        ASSERT_EQ(device.error(), mci::kNoError);
        DoneWatch done(device);
        device.setNotify(true);
        device.send("play");
        done.runFor(100);
        device.send("stop");
        // The stop's Done is queued like the one at the end of a piece, so it has not arrived when
        // send returns.
        EXPECT_EQ(done.count, 0);
        done.runFor(400);
        EXPECT_EQ(done.count, 1);
        // The stop goes out about 100 ms after the clock started, which leaves Done roughly 300 ms
        // to arrive.
        EXPECT_LT(done.firstAt, 400);
        device.send("close");
    }
}

TEST_F(MciDeviceTest, DoneOnlyForCommandsSentWithNotify)
{
    MciDevice device;
    DoneWatch done(device);
    device.setNotify(true);
    open(device, "WaveAudio", write("short.wav", waveOf(0.3)));
    done.runFor(50);
    EXPECT_EQ(done.count, 1); // open completed

    device.send("play"); // the flag applied to open only
    EXPECT_FALSE(device.notify());
    // 900 ms is well past the end of the 0.3 s piece, so a Done for this play would have shown up.
    done.runFor(900);
    EXPECT_FALSE(device.isPlaying());
    EXPECT_EQ(done.count, 1);
}

TEST_F(MciDeviceTest, CloseAndDestructionCancelDone)
{
    const QString file = write("short.wav", waveOf(0.4));
    {
        MciDevice device;
        DoneWatch done(device);
        open(device, "WaveAudio", file);
        device.setNotify(true);
        device.send("play");
        done.runFor(100);
        device.send("close");
        // Runs past the point where the 0.4 s piece would have ended by itself, in case its end
        // still raised Done.
        done.runFor(700);
        EXPECT_EQ(done.count, 0);
    }
    {
        // The piece ends and its Done is queued; close comes first.
        MciDevice device;
        DoneWatch done(device);
        open(device, "WaveAudio", file);
        device.setNotify(true);
        device.send("play");
        // Sleeping instead of running events lets the piece end while its notice stays
        // undelivered; runFor here would deliver it before the close.
        QThread::msleep(700);
        device.send("close");
        done.runFor(300);
        EXPECT_EQ(done.count, 0);
    }
    {
        // "stop" queues Done; "close" right after it drops it.
        MciDevice device;
        DoneWatch done(device);
        open(device, "WaveAudio", file);
        device.setNotify(true);
        device.send("play");
        device.send("stop");
        device.send("close");
        done.runFor(300);
        EXPECT_EQ(done.count, 0);
    }
    // Declared outside the block because the lambda refers to it and events still run after the
    // device is gone.
    int late = 0;
    {
        // Destroyed after its piece ended, with the end not yet delivered.
        auto device = std::make_unique<MciDevice>();
        QObject::connect(device.get(), &MciDevice::Done, [&late] { ++late; });
        open(*device, "WaveAudio", file);
        device->setNotify(true);
        device->send("play");
        QThread::msleep(700);
        device.reset();
    }
    runEvents(300);
    EXPECT_EQ(late, 0);

    MciDevice next; // the music stream is free again
    // The device above was destroyed without a close, so this open succeeds only if destruction
    // gave up the audio; otherwise it would report a busy error.
    open(next, "WaveAudio", file);
    EXPECT_EQ(next.error(), mci::kNoError);
}

TEST_F(MciDeviceTest, EndOfAnEarlierPlayDoesNotEndTheNextOne)
{
    MciDevice device;
    DoneWatch done(device);
    open(device, "WaveAudio", write("short.wav", waveOf(0.3)));
    device.setNotify(true);
    device.send("play");
    QThread::msleep(500); // the piece ends; its end is not delivered yet
    device.send("stop");
    // Sent without notify, so the count below can come only from the first play. If the
    // undelivered end of that play were taken for this one, isPlaying would turn false; 100 ms is
    // well inside the 300 ms piece.
    device.send("play");
    done.runFor(100);
    EXPECT_TRUE(device.isPlaying());
    EXPECT_EQ(done.count, 1); // the stop's
    device.send("close");
}

TEST_F(MciDeviceTest, StopAndCloseWhenNotOpenDoNothing)
{
    MciDevice device;
    DoneWatch done(device);
    // The mixed spellings check that commands are matched without regard to case.
    for (const char* command : { "stop", "close", "Stop", "CLOSE" }) {
        SCOPED_TRACE(command);
        device.send(command);
        EXPECT_EQ(device.error(), mci::kNoError);
        EXPECT_FALSE(device.isOpen());
    }
    device.send("play");
    EXPECT_EQ(device.error(), mci::kDeviceNotOpen);
    EXPECT_TRUE(looksJapanese(device.errorMessage()));
    device.send("pause");
    // An unknown command is reported as such even though the device is not open, so this error
    // goes ahead of kDeviceNotOpen.
    EXPECT_EQ(device.error(), mci::kUnrecognizedCommand);
    done.runFor(50);
    EXPECT_EQ(done.count, 0);
}

TEST_F(MciDeviceTest, SecondDeviceIsBusyWhileOneIsOpen)
{
    MciDevice first;
    open(first, "Sequencer", write("tune.mid", midiOf(2)));
    ASSERT_EQ(first.error(), mci::kNoError);
    MciDevice second;
    open(second, "WaveAudio", write("tone.wav", waveOf(0.2)));
    // The code follows the type being opened, not the one that holds the audio: the sequencer is
    // open here, yet the refusal is kWaveBusy.
    EXPECT_EQ(second.error(), mci::kWaveBusy);
    open(second, "Sequencer", write("tune2.mid", midiOf(1)));
    EXPECT_EQ(second.error(), mci::kSequencerBusy);
    EXPECT_TRUE(looksJapanese(second.errorMessage()));
    first.send("close");
    // Repeats the open with the type and file of the refused attempt, which the device must have
    // kept.
    second.send("open");
    EXPECT_EQ(second.error(), mci::kNoError);
}

TEST_F(MciDeviceTest, PlayWithWaitReturnsWhenThePieceIsOver)
{
    MciDevice device;
    open(device, "Sequencer", write("tune.mid", midiOf(1)));
    ASSERT_EQ(device.error(), mci::kNoError);
    DoneWatch done(device);
    QElapsedTimer t;
    t.start();
    device.setNotify(true);
    device.setWait(true);
    device.send("play");
    // Read before any events are run, so it covers just the blocking play of one 0.5 s quarter.
    const qint64 took = t.elapsed();
    EXPECT_GE(took, 450);
    EXPECT_LE(took, 1000);
    EXPECT_FALSE(device.isPlaying());
    done.runFor(50);
    // Wait and notify may be combined: the blocking play still yields one Done.
    EXPECT_EQ(done.count, 1);
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the tests run: processEvents needs it, and its thread is the one DoneWatch
    // takes as the GUI thread.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
