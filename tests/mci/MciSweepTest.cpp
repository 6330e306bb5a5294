// Every music file of the shared corpus on the multimedia device (dummy audio
// driver): good ones open, play and stop; bad ones are refused as damaged or
// play; none crashes or hangs; each is refused by the other device type.
// Skipped where the corpus is absent (failed under CI, support/TestData.h).

#include "mci/MciDevice.h"
#include "support/MciFixture.h"
#include "support/RunAllTests.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using mci::MciDevice;

class MciSweep : public support::MciFixture { };

TEST_F(MciSweep, SharedMusicFiles)
{
    const auto shared = support::sharedTestData("music");
    if (!shared)
        return; // skipped, or failed under CI
    for (const bool good : { true, false }) {
        QDir folder(*shared / (good ? "good" : "bad"));
        const QStringList names = folder.entryList(QDir::Files, QDir::Name);
        EXPECT_FALSE(names.isEmpty()) << folder.path().toStdString();
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            const bool midi = name.endsWith(".mid", Qt::CaseInsensitive);
            const QString type = midi ? "Sequencer" : "WaveAudio", other = midi ? "WaveAudio" : "Sequencer";
            MciDevice device;
            int done = 0;
            QObject::connect(&device, &MciDevice::Done, [&done] { ++done; });
            open(device, type, folder.filePath(name));
            if (good)
                EXPECT_EQ(device.error(), mci::kNoError) << device.errorMessage().toStdString();
            else
                EXPECT_TRUE(device.error() == mci::kNoError || device.error() == mci::kInvalidFile)
                    << device.error();
            if (device.error() == mci::kNoError) {
                device.setNotify(true);
                device.send("play");
                EXPECT_EQ(device.error(), mci::kNoError);
                device.send("stop");
                QCoreApplication::sendPostedEvents(); // Done of the stop, or of an end before it
                EXPECT_EQ(done, 1);
                if (!good)
                    std::printf("plays though in bad/: %s\n", qPrintable(name));
            }
            device.send("close");
            EXPECT_EQ(open(device, other, folder.filePath(name)), mci::kInvalidFile);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return support::runAllTests();
}
