// The multimedia device on SDL's output under the disk audio driver, which
// writes what would be heard to a file (44100 Hz, 16-bit stereo, in real
// time): the demo music sounds, Done of a piece that ends by itself comes on
// the GUI thread, and closing silences the output at once. The waits follow
// the written samples and carry no time limit of their own.

#include "audio/MidiFile.h"
#include "mci/MciDevice.h"
#include "support/DiskOutput.h"
#include "support/MciFixture.h"
#include "support/RunAllTests.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using mci::MciDevice;

using support::levels;
using support::runUntil;
using support::written;

constexpr double kFramesPerMs = 44.1;

QString demo(const char* name)
{
    return QDir(QStringLiteral(TSUKIMI3_DEMO_MUSIC_DIR)).filePath(name);
}

double rms(const std::vector<int>& v)
{
    double sum = 0;
    for (int x : v)
        sum += double(x) * x;
    return v.empty() ? 0 : std::sqrt(sum / static_cast<double>(v.size()));
}

void runForOutput(int ms)
{
    support::runForOutput(qint64(ms * kFramesPerMs));
}

class MciDiskAudio : public support::MciFixture { };

TEST_F(MciDiskAudio, DemoMusicSoundsAndCloseSilencesIt)
{
    ASSERT_EQ(qgetenv("SDL_AUDIODRIVER"), "disk");
    MciDevice device;
    int done = 0;
    bool onGuiThread = true;
    QObject::connect(&device, &MciDevice::Done, [&] {
        ++done;
        onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    });

    ASSERT_EQ(open(device, "WaveAudio", demo("CHIME.WAV")), mci::kNoError);
    const qint64 chimeStart = written();
    device.setNotify(true);
    device.send("play");
    runUntil([&] { return done > 0; }); // the chime ends by itself
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(onGuiThread);
    EXPECT_GT(rms(levels(chimeStart, written())), 1000);
    device.send("close");

    ASSERT_EQ(open(device, "Sequencer", demo("KOJO.MID")), mci::kNoError);
    const qint64 tuneStart = written();
    device.send("play");
    runForOutput(2500);
    EXPECT_GT(rms(levels(tuneStart, written())), 200);
    device.send("close");
    const qint64 closedAt = written();
    runForOutput(300);
    // What was mixed before the close may still come out; nothing after it.
    const auto after = levels(closedAt + qint64(60 * kFramesPerMs), written());
    ASSERT_GT(after.size(), 100u);
    EXPECT_EQ(*std::max_element(after.begin(), after.end()), 0);
    EXPECT_EQ(done, 1);
}

TEST_F(MciDiskAudio, DemoTuneLastsEightBarsOfFourSeconds)
{
    QFile f(demo("KOJO.MID"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const auto info = audio::readMidiFile(
        { reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()) });
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, 1);
    EXPECT_DOUBLE_EQ(info->seconds, 32.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return support::runAllTests();
}
