// The sequencer's Standard MIDI file check and its timing of a piece: files
// written byte by byte here, with lengths worked out by hand, and real files.

#include "audio/MidiFile.h"

#include "support/TestData.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 14-byte MThd chunk: the id, the length 6 in four bytes, then three 16-bit fields, high byte
// first. Format and track count fill just the low byte of their fields, so they must stay below
// 256; division takes both, since an SMPTE division carries a meaning in each: 0xE728 becomes E7
// 28, and 96 becomes 00 60.
Bytes header(int format, int tracks, int division)
{
    return { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<std::uint8_t>(format), 0,
        static_cast<std::uint8_t>(tracks), static_cast<std::uint8_t>(division >> 8),
        static_cast<std::uint8_t>(division & 0xFF) };
}

// The id must have at least four characters. The length written is the body's real size, so a test
// that needs a chunk whose length is wrong has to change the joined bytes afterwards, as
// RefusesWhatIsNoPlayableMidiFile does.
Bytes chunk(const char* id, const Bytes& body)
{
    const auto n = static_cast<std::uint32_t>(body.size());
    Bytes out;
    out.reserve(8 + body.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(id[i]));
    // Big-endian, as MIDI files store their lengths: the shifts 24, 16, 8 and 0 bring each byte of
    // n to the bottom, and the cast drops the rest. A body of 13 bytes gives 00 00 00 0D.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(n >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Puts the parts one after another with nothing between them, so a row reads as its file is laid
// out: the header, then the chunks in order.
Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kEnd = { 0x00, 0xFF, 0x2F, 0x00 }; // End of Track at once

// One quarter note at 96 ticks a quarter; 0x81 0x40 is a delta of 192.
const Bytes kQuarterThenHalfRest
    = { 0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x81, 0x40, 0xFF, 0x2F, 0x00 };

// An empty optional means that the file was refused; the tests tell acceptance from refusal by
// that alone.
std::optional<audio::MidiFileInfo> read(const Bytes& b)
{
    return audio::readMidiFile(b);
}

// The expected time is ticks / division * tempo, summed over the stretches between tempo changes,
// with 500 000 us a quarter until the first change. kQuarterThenHalfRest lasts 96 + 192 = 288
// ticks, which at 96 a quarter is 3 quarters, or 1.5 s: the silence before End of Track counts
// too.
TEST(MidiFile, TimesPiecesByTheirTempoMap)
{
    // Tempo events are FF 51 03 and three bytes of microseconds a quarter: 0F 42 40 is 1 000 000,
    // so the second quarter of that row takes 1 s after a first one of 0.5 s. In the SMPTE row the
    // byte E7 is -25 in two's complement, the frame rate negated, and 28 is 40 ticks a frame; the
    // delta 83 74 is 3 * 128 + 116 = 500. Where End of Track is absent, the last event's tick ends
    // the piece.
    const struct {
        const char* name;
        Bytes file;
        double seconds;
    } rows[] = {
        { "default tempo, 3 quarters", join({ header(0, 1, 96), chunk("MTrk", kQuarterThenHalfRest) }), 1.5 },
        { "tempo halved after one quarter",
            join({ header(0, 1, 96),
                chunk("MTrk",
                    { 0x00, 0x90, 0x3C, 0x64, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x60, 0x80, 0x3C,
                        0x00, 0x00, 0xFF, 0x2F, 0x00 }) }),
            0.5 + 1.0 },
        { "format 1: tempo in the first track, the longest track counts",
            join({ header(1, 2, 96),
                chunk("MTrk", { 0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x00, 0xFF, 0x2F, 0x00 }),
                chunk("MTrk", kQuarterThenHalfRest) }),
            0.75 }, // 500 000 / 2 us a quarter
        { "SMPTE 25 frames of 40 ticks",
            join({ header(0, 1, 0xE728), chunk("MTrk", { 0x83, 0x74, 0xFF, 0x2F, 0x00 }) }),
            0.5 }, // 500 ticks of 1000 a second
        { "running status and a 1-byte message",
            join({ header(0, 1, 96),
                chunk("MTrk",
                    { 0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x2F,
                        0x00 }) }),
            0.5 },
        { "unknown chunk skipped",
            join({ header(0, 1, 96), chunk("Junk", { 1, 2, 3 }), chunk("MTrk", kQuarterThenHalfRest) }),
            1.5 },
        { "system exclusive",
            join({ header(0, 1, 96),
                chunk("MTrk", { 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x60, 0xFF, 0x2F, 0x00 }) }),
            0.5 },
        { "no End of Track", join({ header(0, 1, 96), chunk("MTrk", { 0x60, 0x90, 0x3C, 0x64 }) }), 0.5 },
        { "only End of Track", join({ header(0, 1, 96), chunk("MTrk", kEnd) }), 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto info = read(row.file);
        // A refused file ends the test here, because the next line reads through the optional,
        // which must hold a value.
        ASSERT_TRUE(info);
        EXPECT_NEAR(info->seconds, row.seconds, 1e-9);
    }
}

// Bit n of each mask stands for the channel whose status bytes end in n: 0x92 sets 0x0004 and 0x99
// sets 0x0200. Within a track the order of the events decides, even at the same tick. Between
// tracks a program change counts as earlier only at a smaller tick: at tick 0 against a note at
// tick 0 the note still has its first program, against a note at tick 96 it does not.
TEST(MidiFile, TellsWhichChannelsSoundWithTheInstrumentTheyStartWith)
{
    const struct {
        const char* name;
        Bytes file;
        std::uint16_t withNotes, onFirstProgram;
    } rows[] = {
        { "a note on channel 1, no program change",
            join({ header(0, 1, 96), chunk("MTrk", kQuarterThenHalfRest) }), 0x0001, 0x0001 },
        { "program change first on channel 3, then its note",
            join({ header(0, 1, 96),
                chunk("MTrk",
                    { 0x00, 0xC2, 0x13, 0x00, 0x92, 0x3C, 0x64, 0x60, 0x82, 0x3C, 0x00, 0x00, 0xFF, 0x2F,
                        0x00 }) }),
            0x0004, 0x0000 },
        { "note and program change at the same tick, the note first",
            join({ header(0, 1, 96),
                chunk("MTrk",
                    { 0x00, 0x92, 0x3C, 0x64, 0x00, 0xC2, 0x13, 0x60, 0x82, 0x3C, 0x00, 0x00, 0xFF, 0x2F,
                        0x00 }) }),
            0x0004, 0x0004 },
        { "velocity 0 is no note; the drum channel in another track",
            join({ header(1, 2, 96), chunk("MTrk", { 0x00, 0x90, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00 }),
                chunk("MTrk", { 0x60, 0x99, 0x24, 0x64, 0x00, 0xFF, 0x2F, 0x00 }) }),
            0x0200, 0x0200 },
        { "program change in one track at the tick of a note in another",
            join({ header(1, 2, 96), chunk("MTrk", { 0x00, 0xC0, 0x13, 0x00, 0xFF, 0x2F, 0x00 }),
                chunk("MTrk", { 0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00 }) }),
            0x0001, 0x0001 },
        { "program change in one track before a note in another",
            join({ header(1, 2, 96), chunk("MTrk", { 0x00, 0xC0, 0x13, 0x00, 0xFF, 0x2F, 0x00 }),
                chunk("MTrk", { 0x60, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00 }) }),
            0x0001, 0x0000 },
        { "program change in one track after a note in another",
            join({ header(1, 2, 96), chunk("MTrk", { 0x60, 0xC0, 0x13, 0x00, 0xFF, 0x2F, 0x00 }),
                chunk("MTrk", { 0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00 }) }),
            0x0001, 0x0001 },
        { "running status carries the channel",
            join({ header(0, 1, 96),
                chunk("MTrk",
                    { 0x00, 0xC5, 0x05, 0x00, 0x95, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x2F,
                        0x00 }) }),
            0x0020, 0x0000 },
        { "no notes at all",
            join({ header(0, 1, 96), chunk("MTrk", { 0x00, 0xC0, 0x13, 0x00, 0xFF, 0x2F, 0x00 }) }), 0x0000,
            0x0000 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto info = read(row.file);
        ASSERT_TRUE(info);
        // The two masks are compared apart: a channel that plays but changes its program first,
        // such as 0x0004 in the second row, stands in this one and not in the other.
        EXPECT_EQ(info->channelsWithNotes, row.withNotes);
        EXPECT_EQ(info->notesOnFirstProgram, row.onFirstProgram);
    }
}

// Each row should fail for the one reason in its name. The rows with kEnd rely on the timing test
// above, where a format 0 file with that track alone is accepted, so what is refused here is the
// changed header or chunk id.
TEST(MidiFile, RefusesWhatIsNoPlayableMidiFile)
{
    const Bytes good = join({ header(0, 1, 96), chunk("MTrk", kQuarterThenHalfRest) });
    // Loses the last byte of End of Track while the chunk still declares 13 bytes, so the track
    // now runs one byte past the end of the file.
    const Bytes cut(good.begin(), good.end() - 1);
    Bytes longHeader = good;
    // Byte 7 is the low byte of the header's length, after the four of the id and three zeros: the
    // header now claims 200 bytes in a file of 35.
    longHeader[7] = 200;
    const struct {
        const char* name;
        Bytes file;
    } rows[] = {
        { "empty", {} },
        { "a WAVE file", { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0 } },
        { "header only", header(0, 1, 96) },
        { "format 2", join({ header(2, 1, 96), chunk("MTrk", kEnd) }) },
        { "no tracks declared", join({ header(0, 0, 96), chunk("MTrk", kEnd) }) },
        { "division 0", join({ header(0, 1, 0), chunk("MTrk", kEnd) }) },
        { "SMPTE with 23 frames", join({ header(0, 1, 0xE928), chunk("MTrk", kEnd) }) },
        { "no MTrk chunk", join({ header(0, 1, 96), chunk("Junk", kEnd) }) },
        { "track cut off by one byte", cut },
        { "header longer than the file", longHeader },
        { "data byte without a status",
            join({ header(0, 1, 96), chunk("MTrk", { 0x00, 0x3C, 0x64, 0xFF, 0x2F, 0x00 }) }) },
        { "real-time byte in a track",
            join({ header(0, 1, 96), chunk("MTrk", { 0x00, 0xF8, 0x00, 0xFF, 0x2F, 0x00 }) }) },
        { "note cut off", join({ header(0, 1, 96), chunk("MTrk", { 0x00, 0x90, 0x3C }) }) },
        { "delta of five bytes",
            join({ header(0, 1, 96), chunk("MTrk", { 0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0x00 }) }) },
        { "meta longer than the track",
            join({ header(0, 1, 96), chunk("MTrk", { 0x00, 0xFF, 0x01, 0x10, 'a' }) }) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(read(row.file));
    }
}

// A path that cannot be opened gives no bytes, just as an empty file does.
Bytes fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The stream buffer iterators take every byte as it is; formatted reading would skip those
    // that look like white space. Binary mode keeps line ends untouched.
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

TEST(MidiFile, ReadsRealFiles)
{
    const std::filesystem::path music = support::testData("music");
    // A quarter note, then the track runs on for a half note: 1.5 s.
    const auto timed = read(fileBytes(music / "good/test-track-length.mid"));
    ASSERT_TRUE(timed);
    EXPECT_NEAR(timed->seconds, 1.5, 1e-9);

    // For these files the length is not worked out by hand, so a lower bound stands in for the
    // exact time.
    for (const char* name : { "mary.mid", "test-c-major-scale.mid", "test-non-midi-track.mid",
             "test-running-status-metaevent.mid" }) {
        SCOPED_TRACE(name);
        const auto info = read(fileBytes(music / "good" / name));
        ASSERT_TRUE(info);
        EXPECT_GT(info->seconds, 0.5);
    }
    for (const char* name : { "test-not-a-midi-file.mid", "test-corrupt-file-missing-byte.mid",
             "test-2-tracks-type-2.mid", "test-illegal-message-all.mid", "test-empty-file.mid" }) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(read(fileBytes(music / "bad" / name)));
    }
}

} // namespace
