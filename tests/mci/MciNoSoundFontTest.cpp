// The multimedia device where no soundfont exists (SDL_SOUNDFONTS names
// none that does, tests/mci/CMakeLists.txt), under SDL's disk audio driver:
// the "Sequencer" fails with its own error and text, and WAVE files still
// open. (With a soundfont: MciSequencerTest.cpp.)

#include "audio/SdlAudioOutput.h"
#include "mci/MciDevice.h"
#include "support/DiskOutput.h"
#include "support/MciFixture.h"
#include "support/NoThreadLeft.h"

#include <gtest/gtest.h>

namespace {

using mci::MciDevice;

class MciWithoutSoundFont : public support::MciFixture {
protected:
    void SetUp() override { ASSERT_EQ(qgetenv("SDL_AUDIODRIVER"), "disk"); }
};

TEST_F(MciWithoutSoundFont, SequencerFailsWithItsTextAndWaveStillPlays)
{
    const QString midi = write("note.mid", support::organNote(60, 1));
    const QString wave = write("sine.wav", support::sineWave(22050));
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

} // namespace

int main(int argc, char** argv)
{
    return support::runAllTestsLeavingNoThread(argc, argv);
}
