// The show's music player on the real multimedia device (dummy audio driver):
// pieces follow each other through Done, and a failure shows the file name
// followed by the device's Japanese error text.

#include "show/MciMusicDevice.h"
#include "show/MusicPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ClockEnv : public show::Env {
public:
    double SW() override { return 9600; }
    double SH() override { return 7200; }
    show::SizeTwips pictureSize(const std::string&) override { return {}; }
    double rnd() override { return 0; }
    void reseed() override { }
};

std::string data(const char* relative)
{
    return QDir(QString::fromLocal8Bit(qgetenv("TSUKIMI3_TESTDATA")))
        .filePath(QString("music/") + relative)
        .toStdString();
}

struct Show {
    show::Stage stage;
    platform::MciDevice MMControl1;
    show::MciMusicDevice device { MMControl1 };
    ClockEnv env;
    std::vector<std::string> boxes;
    std::vector<std::string> positions; // Label7 as each piece started
    show::MusicPlayer player { stage, device, env,
        [this](const std::string& text) { boxes.push_back(text); } };

    explicit Show(std::vector<std::string> list)
    {
        stage.List2 = std::move(list);
        stage.Label6 = "1";
        stage.Label7 = "999999";
        QObject::connect(&MMControl1, &platform::MciDevice::Done, [this] {
            player.done();
            positions.push_back(stage.Label7);
        });
    }
    void runUntil(std::size_t pieces, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && positions.size() < pieces)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

TEST(MusicOnTheDevice, PiecesFollowEachOtherThroughDone)
{
    QTemporaryDir dir;
    const QString japanese = dir.filePath("月の曲.wav");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(data("good/kick.wav")), japanese));
    Show show({ japanese.toStdString(), data("good/test-track-length.mid") });
    show.player.start();
    show.positions.push_back(show.stage.Label7);
    EXPECT_TRUE(show.MMControl1.isPlaying());
    EXPECT_EQ(show.MMControl1.deviceType(), "WaveAudio");
    show.runUntil(3, 5000);
    EXPECT_EQ(show.positions, (std::vector<std::string> { "0", "1", "0" }));
    EXPECT_TRUE(show.boxes.empty());
    show.MMControl1.send("close"); // the show ends: silent at once
    EXPECT_FALSE(show.MMControl1.isOpen());
}

TEST(MusicOnTheDevice, FailureShowsTheNameAndTheDeviceText)
{
    QTemporaryDir dir;
    const std::string disguised = dir.filePath("wave.mid").toStdString();
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(data("good/kick.wav")), QString::fromStdString(disguised)));
    const auto text = [](int error) { return platform::mciErrorMessage(error).toStdString(); };
    const struct {
        const char* name;
        std::vector<std::string> list;
        std::string box;
    } rows[] = {
        { "missing file", { "/nowhere/曲.mid" }, "/nowhere/曲.mid" + text(platform::mci::kFileNotFound) },
        { "a WAVE file named .mid", { disguised }, disguised + text(platform::mci::kInvalidFile) },
        { "empty list, no type yet", {}, text(platform::mci::kNoSuchDevice) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Show show(row.list);
        show.player.start();
        show.runUntil(1, 300);
        EXPECT_EQ(show.boxes, (std::vector<std::string> { row.box }));
        EXPECT_FALSE(show.MMControl1.isPlaying());
        EXPECT_TRUE(show.positions.empty()); // no further piece
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
