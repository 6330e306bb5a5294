// The show's music player on the platform's music device, sounding through
// an audio output with a clock of its own: pieces follow each other through
// Done when each has played to its end, a failure shows the file name
// followed by the device's Japanese error text, and Done comes through the
// event loop, never from inside a command.

#include "fakes/FakeAudioOutput.h"
#include "mci/MciMusicDevice.h"
#include "show/MusicPlayer.h"
#include "support/MciFixture.h"
#include "support/RunAllTests.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using fakes::FakeAudioOutput;

class ZeroEnv : public show::Env {
public:
    double SW() override { return 9600; }
    double SH() override { return 7200; }
    show::SizeTwips pictureSize(const std::string&) override { return {}; }
    double rnd() override { return 0; }
    void reseed() override { }
};

std::string data(const char* relative)
{
    return support::music(relative).toStdString(); // tests/data/music/<relative>
}

struct Show {
    show::Stage stage;
    mci::MciMusicDevice MMControl1;
    ZeroEnv env;
    std::vector<std::string> boxes;
    std::vector<std::string> positions; // Label7 as each piece started
    show::MusicPlayer player { stage, MMControl1, env,
        [this](const std::string& text) { boxes.push_back(text); } };

    explicit Show(std::vector<std::string> list)
    {
        stage.List2 = std::move(list);
        stage.Label6 = "1";
        stage.Label7 = "999999";
        MMControl1.setDoneHandler([this] {
            player.done();
            positions.push_back(stage.Label7);
        });
    }
};

class MusicOnTheDevice : public support::MciFixture {
protected:
    void SetUp() override { audio::useAudioOutput(&output); }
    void TearDown() override { audio::useAudioOutput(nullptr); }

    FakeAudioOutput output;
};

TEST_F(MusicOnTheDevice, PiecesFollowEachOtherThroughDone)
{
    const QString japanese = dir.filePath("月の曲.wav");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(data("good/kick.wav")), japanese));
    Show show({ japanese.toStdString(), data("good/test-track-length.mid") });
    show.player.start();
    show.positions.push_back(show.stage.Label7);
    ASSERT_TRUE(show.MMControl1.device().isPlaying());
    EXPECT_EQ(show.MMControl1.device().deviceType(), "WaveAudio");
    EXPECT_EQ(show.MMControl1.device().fileName(), japanese);
    std::vector<std::int64_t> ends; // the clock when each piece was over
    for (int piece = 0; piece < 2; ++piece) {
        SCOPED_TRACE(piece);
        ASSERT_EQ(output.started.size(), static_cast<std::size_t>(piece + 1));
        const std::int64_t length = output.lengthOf(output.sounding());
        ASSERT_GT(length, 1);
        output.advance(length - 1);
        deliver();
        EXPECT_EQ(show.positions.size(), static_cast<std::size_t>(piece + 1)) << "not before its end";
        output.advance(1);
        deliver();
        ends.push_back(output.now());
    }
    EXPECT_EQ(show.positions, (std::vector<std::string> { "0", "1", "0" }));
    ASSERT_EQ(output.started.size(), 3u);
    // Each piece starts when the one before is over, the first again after the last.
    EXPECT_EQ(output.started[1].atMs, ends[0]);
    EXPECT_EQ(output.started[2].atMs, ends[1]);
    EXPECT_TRUE(show.boxes.empty());
    EXPECT_EQ(show.MMControl1.device().deviceType(), "WaveAudio");
    show.MMControl1.send("close"); // the show ends: silent at once
    EXPECT_FALSE(show.MMControl1.device().isOpen());
    EXPECT_EQ(output.sounding(), 0);
}

TEST_F(MusicOnTheDevice, FailureShowsTheNameAndTheDeviceText)
{
    const std::string disguised = dir.filePath("wave.mid").toStdString();
    ASSERT_TRUE(
        QFile::copy(QString::fromStdString(data("good/kick.wav")), QString::fromStdString(disguised)));
    const auto text = [](int error) { return mci::mciErrorMessage(error).toStdString(); };
    const std::string wave = data("good/kick.wav");
    const struct {
        const char* name;
        std::vector<std::string> list;
        std::string box;
        bool hasOutput = true, starts = true;
    } rows[] = {
        { "missing file", { "/nowhere/曲.mid" }, "/nowhere/曲.mid" + text(mci::kFileNotFound) },
        { "a WAVE file named .mid", { disguised }, disguised + text(mci::kInvalidFile) },
        { "empty list, no type yet", {}, text(mci::kNoSuchDevice) },
        { "no audio output: open fails", { wave }, wave + text(mci::kNoAudioOutput), false },
        { "the output cannot start: play fails", { wave }, wave + text(mci::kNoAudioOutput), true, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        output.hasOutput = row.hasOutput;
        output.starts = row.starts;
        Show show(row.list);
        show.player.start();
        deliver();
        EXPECT_EQ(show.boxes, (std::vector<std::string> { row.box }));
        EXPECT_FALSE(show.MMControl1.device().isPlaying());
        EXPECT_TRUE(show.positions.empty()); // no further piece
    }
}

// "stop" ends a play sent with the notify flag: its Done is posted, runs from
// the event loop, and only once; after "close" none arrives.
TEST_F(MusicOnTheDevice, DoneComesThroughTheEventLoop)
{
    mci::MciMusicDevice device;
    int dones = 0;
    device.setDoneHandler([&] { ++dones; });
    const struct {
        const char* name;
        const char* after; // sent after "stop"
        int dones;
    } rows[] = {
        { "stopped", nullptr, 1 },
        { "stopped and closed", "close", 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dones = 0;
        device.setDeviceType("WaveAudio");
        device.setFileName(data("good/kick.wav"));
        device.setWait(true);
        device.send("open");
        ASSERT_EQ(device.error(), 0) << device.errorMessage();
        device.setNotify(true);
        device.send("play");
        ASSERT_EQ(device.error(), 0) << device.errorMessage();
        device.send("stop");
        if (row.after)
            device.send(row.after);
        EXPECT_EQ(dones, 0) << "not from inside a command";
        deliver();
        EXPECT_EQ(dones, row.dones);
        device.send("close");
    }
}

TEST_F(MusicOnTheDevice, ReplacedOrEmptyHandler)
{
    mci::MciMusicDevice device;
    std::string ran;
    const auto stoppedPlay = [&] {
        device.setDeviceType("WaveAudio");
        device.setFileName(data("good/kick.wav"));
        device.setWait(true);
        device.send("open");
        device.setNotify(true);
        device.send("play");
        device.send("stop");
        deliver();
        device.send("close");
    };
    device.setDoneHandler([&] { ran += 'a'; });
    device.setDoneHandler([&] { ran += 'b'; });
    stoppedPlay();
    EXPECT_EQ(ran, "b");
    device.setDoneHandler({});
    stoppedPlay();
    EXPECT_EQ(ran, "b");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return support::runAllTests();
}
