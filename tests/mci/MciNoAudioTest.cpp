// The multimedia device on a machine without audio output: SDL is pointed at
// an audio driver that does not exist. Opening fails with its own error and
// text, and everything else goes on.

#include "mci/MciDevice.h"
#include "support/MciFixture.h"
#include "support/RunAllTests.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

using mci::MciDevice;
using support::music;

// Every row gets a fresh device, and error() is read after each command because it reflects the
// latest one: the failed open gives kNoAudioOutput, play then gives kDeviceNotOpen, and stop and
// close give kNoError although nothing was opened.
TEST(MciWithoutAudio, OpenFailsWithItsTextAndNothingElseBreaks)
{
    // Stops the test at once if the environment lacks this driver name, since a working output
    // would let the good files open.
    ASSERT_EQ(qgetenv("SDL_AUDIODRIVER"), "tsukimi3-no-such-driver");
    const struct {
        const char* name;
        const char* type;
        QString file;
    } rows[] = {
        { "WAVE", "WaveAudio", music("good/kick.wav") },
        { "MIDI", "Sequencer", music("good/mary.mid") },
        { "WAVE again: no second try hangs or crashes", "WaveAudio", music("good/mono_pcm_16_44100.wav") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MciDevice device;
        int done = 0;
        QObject::connect(&device, &MciDevice::Done, [&done] { ++done; });
        device.setDeviceType(row.type);
        device.setFileName(row.file);
        device.setWait(true);
        device.setNotify(true);
        device.send("open");
        EXPECT_EQ(device.error(), mci::kNoAudioOutput);
        EXPECT_EQ(device.errorMessage(), mci::mciErrorMessage(mci::kNoAudioOutput));
        EXPECT_FALSE(device.errorMessage().isEmpty());
        EXPECT_FALSE(device.isOpen());
        device.send("play");
        EXPECT_EQ(device.error(), mci::kDeviceNotOpen);
        device.send("stop");
        EXPECT_EQ(device.error(), mci::kNoError);
        device.send("close");
        EXPECT_EQ(device.error(), mci::kNoError);
        // Delivers any Done still queued in the event loop; without this, a count of zero could
        // merely mean it had not arrived yet.
        QCoreApplication::processEvents();
        EXPECT_EQ(done, 0);
    }
}

// The file is good and the output is missing, so kNoSuchDevice instead of kNoAudioOutput shows
// that the type is judged before the output.
TEST(MciWithoutAudio, DeviceTypeIsStillCheckedFirst)
{
    MciDevice device;
    device.setDeviceType("CDAudio");
    device.setFileName(music("good/kick.wav"));
    device.send("open");
    EXPECT_EQ(device.error(), mci::kNoSuchDevice);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return support::runAllTests();
}
