// The synthesiser brought up in two steps, as the show does ahead of its
// first piece: a play made while the soundfont still loads waits for it and
// then sounds whole from its start; one whose soundfont fails to load is
// reported as ended without a sound; a halt drops a play that waits.

#include "audio/MidiSynth.h"

#include "support/DiskOutput.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBuffer = 512;
constexpr char kSoundFont[] = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct Rendered {
    std::uint64_t ended = 0; // what render() reported
    bool sounded = false; // any sample not 0
};

Rendered renderBuffer(audio::MidiSynth& synth)
{
    std::vector<std::int16_t> stream(std::size_t { 2 } * kBuffer, 0);
    Rendered r;
    r.ended = synth.render(stream.data(), kBuffer, 2);
    r.sounded = std::any_of(stream.begin(), stream.end(), [](std::int16_t s) { return s != 0; });
    return r;
}

class MidiSynthInTwoSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(QString::fromLatin1(kSoundFont)).isFile()) << kSoundFont << " is not installed";
        qputenv("SDL_SOUNDFONTS", QByteArray("/nonexistent/tsukimi3.sf2:") + kSoundFont);
    }
    void TearDown() override { qunsetenv("SDL_SOUNDFONTS"); }

    const QByteArray note = support::organNote(60, 2); // one second
};

TEST_F(MidiSynthInTwoSteps, PlayBeforeTheSoundFontHasLoadedSoundsWholeOnceItHas)
{
    audio::MidiSynth synth;
    const int loadsBefore = audio::MidiSynth::soundFontLoads();
    ASSERT_TRUE(synth.prepare(kRate));
    EXPECT_TRUE(synth.ready());
    EXPECT_EQ(audio::MidiSynth::soundFontLoads(), loadsBefore);

    ASSERT_TRUE(synth.play(note, kRate, 7));
    EXPECT_EQ(synth.playing(), 7u);
    const Rendered waiting = renderBuffer(synth);
    EXPECT_EQ(waiting.ended, 0u);
    EXPECT_FALSE(waiting.sounded);

    ASSERT_TRUE(synth.loadSoundFont());
    EXPECT_EQ(audio::MidiSynth::soundFontLoads(), loadsBefore + 1);
    EXPECT_EQ(synth.soundFont(), QString::fromLatin1(kSoundFont));
    EXPECT_TRUE(synth.ready());
    EXPECT_EQ(synth.playing(), 7u);

    // The whole second, counted from the load, and then the end.
    int frames = 0;
    bool sounded = false;
    std::uint64_t ended = 0;
    while (ended == 0 && frames < 4 * kRate) {
        const Rendered r = renderBuffer(synth);
        sounded = sounded || r.sounded;
        ended = r.ended;
        frames += kBuffer;
    }
    EXPECT_TRUE(sounded);
    EXPECT_EQ(ended, 7u);
    EXPECT_GE(frames, kRate);
    EXPECT_LT(frames, kRate + kBuffer);
    EXPECT_EQ(synth.playing(), 0u);
}

TEST_F(MidiSynthInTwoSteps, SoundFontThatFailsToLoadLeavesTheWaitingPlayUnheardAndEnded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString broken = dir.filePath(QStringLiteral("broken.sf2"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF\x04\x00\x00\x00sfbk", 12);
    file.close();
    qputenv("SDL_SOUNDFONTS", QFile::encodeName(broken));

    audio::MidiSynth synth;
    ASSERT_TRUE(synth.prepare(kRate)); // a file is there
    ASSERT_TRUE(synth.play(note, kRate, 9));
    EXPECT_FALSE(synth.loadSoundFont());
    EXPECT_FALSE(synth.ready());
    EXPECT_EQ(synth.playing(), 0u);

    const Rendered first = renderBuffer(synth);
    EXPECT_EQ(first.ended, 9u);
    EXPECT_FALSE(first.sounded);
    EXPECT_EQ(renderBuffer(synth).ended, 0u); // reported once
    EXPECT_FALSE(synth.play(note, kRate, 10));
}

TEST_F(MidiSynthInTwoSteps, HaltDropsThePlayThatWaits)
{
    audio::MidiSynth synth;
    ASSERT_TRUE(synth.prepare(kRate));
    ASSERT_TRUE(synth.play(note, kRate, 5));
    synth.halt();
    EXPECT_EQ(synth.playing(), 0u);
    ASSERT_TRUE(synth.loadSoundFont());
    for (int i = 0; i < 8; ++i) {
        const Rendered r = renderBuffer(synth);
        EXPECT_EQ(r.ended, 0u);
        EXPECT_FALSE(r.sounded);
    }
}

} // namespace
