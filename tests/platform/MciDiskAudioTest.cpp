// The multimedia device under SDL's disk audio driver, which writes what would
// be heard to a file (44100 Hz, 16-bit stereo, in real time): the demo music
// sounds, closing silences it at once, and pieces chained the way the show
// chains them follow each other closely (the gaps are printed).

#include "platform/MciDevice.h"
#include "platform/MidiFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using platform::MciDevice;
namespace mci = platform::mci;

constexpr qint64 kFrameBytes = 4;
constexpr double kFramesPerMs = 44.1;

QString outputPath()
{
    return QString::fromLocal8Bit(qgetenv("SDL_DISKAUDIOFILE"));
}
QString demo(const char* name)
{
    return QDir(QStringLiteral(TSUKIMI3_DEMO_MUSIC_DIR)).filePath(name);
}

// The frames written so far: the output position.
qint64 written()
{
    return QFileInfo(outputPath()).size() / kFrameBytes;
}

// The larger channel of each frame written between two positions.
std::vector<int> levels(qint64 from, qint64 to)
{
    QFile f(outputPath());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(from * kFrameBytes);
    const QByteArray raw = f.read((to - from) * kFrameBytes);
    std::vector<int> out;
    for (qsizetype i = 0; i + 3 < raw.size(); i += kFrameBytes) {
        const auto l = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) | (raw[i + 1] << 8));
        const auto r = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i + 2]) | (raw[i + 3] << 8));
        out.push_back(std::max(std::abs(int { l }), std::abs(int { r })));
    }
    return out;
}

double rms(const std::vector<int>& v)
{
    double sum = 0;
    for (int x : v)
        sum += double(x) * x;
    return v.empty() ? 0 : std::sqrt(sum / static_cast<double>(v.size()));
}

void runEvents(int ms, const std::function<bool()>& until = {})
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !(until && until()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void open(MciDevice& device, const QString& type, const QString& file)
{
    device.setDeviceType(type);
    device.setFileName(file);
    device.setWait(true);
    device.send("open");
    ASSERT_EQ(device.error(), mci::kNoError) << file.toStdString();
}

TEST(MciDiskAudio, DemoMusicSoundsAndCloseSilencesIt)
{
    ASSERT_EQ(qgetenv("SDL_AUDIODRIVER"), "disk");
    MciDevice device;
    int done = 0;
    QObject::connect(&device, &MciDevice::Done, [&done] { ++done; });

    open(device, "WaveAudio", demo("CHIME.WAV"));
    const qint64 chimeStart = written();
    device.setNotify(true);
    device.send("play");
    runEvents(4000, [&] { return done > 0; });
    ASSERT_EQ(done, 1);
    EXPECT_GT(rms(levels(chimeStart, written())), 1000);
    device.send("close");

    open(device, "Sequencer", demo("KOJO.MID"));
    const qint64 tuneStart = written();
    device.send("play");
    runEvents(2500);
    const qint64 closedAt = written();
    EXPECT_GT(rms(levels(tuneStart, closedAt)), 200);
    device.send("close");
    runEvents(300);
    // What was mixed before the close may still come out; nothing after it.
    const auto after = levels(closedAt + qint64(60 * kFramesPerMs), written());
    ASSERT_GT(after.size(), 100u);
    EXPECT_EQ(*std::max_element(after.begin(), after.end()), 0);
}

TEST(MciDiskAudio, DemoTuneLastsEightBarsOfFourSeconds)
{
    QFile f(demo("KOJO.MID"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const auto info = platform::readMidiFile(
        { reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()) });
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, 1);
    EXPECT_DOUBLE_EQ(info->seconds, 32.0);
}

struct Gap {
    double atSeconds, ms;
};

// Silent stretches (every sample under 17) longer than 1 ms between the first
// and the last sound, with where they begin.
std::vector<Gap> gaps(const std::vector<int>& v)
{
    std::vector<Gap> out;
    const auto first = std::find_if(v.begin(), v.end(), [](int x) { return x > 16; });
    qint64 run = 0;
    for (auto it = first; it != v.end(); ++it) {
        if (*it <= 16) {
            ++run;
            continue;
        }
        if (static_cast<double>(run) > kFramesPerMs) {
            const auto at = static_cast<double>(std::distance(v.begin(), it) - run);
            out.push_back({ at / (1000 * kFramesPerMs), static_cast<double>(run) / kFramesPerMs });
        }
        run = 0;
    }
    return out;
}

TEST(MciDiskAudio, ChainedPiecesFollowClosely)
{
    QTemporaryDir dir;
    const QString note = dir.filePath("note.mid");
    {
        // Piano C4 for exactly one second (192 ticks at 96 a quarter, 120 a minute).
        QFile f(note);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("MThd\0\0\0\6\0\0\0\1\0\x60"
                           "MTrk\0\0\0\x10"
                           "\0\xC0\0\0\x90\x3C\x64\x81\x40\x80\x3C\0\0\xFF\x2F\0",
            38));
    }
    const struct {
        QString type, file;
    } chain[] = { { "Sequencer", note }, { "WaveAudio", demo("CHIME.WAV") }, { "Sequencer", note },
        { "WaveAudio", demo("CHIME.WAV") } };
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
    runEvents(12000, [&] { return over; });
    ASSERT_TRUE(over);
    const auto sound = levels(from, written());
    EXPECT_GT(rms(sound), 500);
    // Pieces change at about 1 s (MIDI to WAVE), 3 s (WAVE to MIDI) and 4 s.
    std::printf("silent gaps in the chained output:");
    for (const Gap& g : gaps(sound))
        std::printf(" %.1f ms at %.2f s;", g.ms, g.atSeconds);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
