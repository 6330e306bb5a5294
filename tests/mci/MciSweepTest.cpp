// Every music file of the shared corpus on the multimedia device (dummy audio
// driver): good ones open, play and stop; bad ones are refused as damaged or
// play; none crashes or hangs; each is refused by the other device type.

#include "mci/MciDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using mci::MciDevice;

void open(MciDevice& device, bool midi, const QString& file)
{
    device.setDeviceType(midi ? "Sequencer" : "WaveAudio");
    device.setFileName(file);
    device.setWait(true);
    device.send("open");
}

TEST(MciSweep, SharedMusicFiles)
{
    const QString shared = QString::fromLocal8Bit(qgetenv("TSUKIMI3_SHARED_TESTDATA"));
    if (shared.isEmpty() || !QDir(shared + "/music").exists())
        GTEST_SKIP() << "no shared test data";
    for (const bool good : { true, false }) {
        QDir folder(shared + (good ? "/music/good" : "/music/bad"));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            SCOPED_TRACE(name.toStdString());
            const bool midi = name.endsWith(".mid", Qt::CaseInsensitive);
            MciDevice device;
            int done = 0;
            QObject::connect(&device, &MciDevice::Done, [&done] { ++done; });
            open(device, midi, folder.filePath(name));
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
            open(device, !midi, folder.filePath(name));
            EXPECT_EQ(device.error(), mci::kInvalidFile);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
