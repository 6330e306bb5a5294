// The settings file's writer: exact bytes, line order and value forms.

#include "settings/SettingsFile.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using settings::WriterInput;

// Written out, these values give the very text that both readers' tests use as their example file,
// so a change here has to be carried over to those rows.
WriterInput exampleInput()
{
    WriterInput in;
    in.opBackColor = 16711680;
    in.opBackColor2 = true;
    in.opSpeed = 50;
    in.opRandom = false;
    in.opRmusic = 1;
    in.pictures = { "C:\\PICTURE\\FLOWER.BMP", "C:\\PICTURE\\MOON.ICO" };
    in.music = { "C:\\MUSIC\\SONG.MID" };
    return in;
}

TEST(Writer, WritesTheExampleFileByteForByte)
{
    // Comparing the whole text pins what the single-line tests below rely on: the order of the
    // lines, CR LF after each one including the last, and the zeros that turn month 6 into 06.
    EXPECT_EQ(settings::write(exampleInput(), { 1997, 6, 1 }),
        "[Screen Option]\r\n"
        "opDate=1997/06/01\r\n"
        "opBackColor=16711680\r\n"
        "opBackColor2=1\r\n"
        "opSpeed=50\r\n"
        "opRandom=0\r\n"
        "opRmusic=1\r\n"
        "[Bmp Data]\r\n"
        "C:\\PICTURE\\FLOWER.BMP\r\n"
        "C:\\PICTURE\\MOON.ICO\r\n"
        "[Midi Wave Data]\r\n"
        "C:\\MUSIC\\SONG.MID\r\n");
}

// With both lists empty the file still has nine lines, because the two list headers do not depend
// on there being entries.
TEST(Writer, EmptyListsKeepTheirHeadersAndTheFileEndsWithTheMusicHeader)
{
    // The dialog's initial values, as a first ＯＫ without a settings file saves them.
    EXPECT_EQ(settings::write(WriterInput {}, { 2026, 12, 21 }),
        "[Screen Option]\r\n"
        "opDate=2026/12/21\r\n"
        "opBackColor=0\r\n"
        "opBackColor2=0\r\n"
        "opSpeed=50\r\n"
        "opRandom=0\r\n"
        "opRmusic=1\r\n"
        "[Bmp Data]\r\n"
        "[Midi Wave Data]\r\n");
}

// The line at index `index` (0-based) of the written text, without its CR LF.
std::string lineOf(const std::string& text, int index)
{
    // Each round moves the start behind one more CR LF. For index 1 a single search passes the 15
    // characters of [Screen Option] and its line end, so the line starts at 17. The text must hold
    // more line ends than the index, as a failed search is not caught here.
    std::size_t start = 0;
    for (int i = 0; i < index; ++i)
        start = text.find("\r\n", start) + 2;
    return text.substr(start, text.find("\r\n", start) - start);
}

TEST(Writer, WritesNumbersAndDatesInTheirPlainForms)
{
    // The speeds 0 and -5 lie outside the 1 to 100 that the dialog reader's tests allow: the
    // writer puts down the number it is given and leaves range checks to the reading side. The
    // year 987 shows that years are filled up to four digits.
    const struct {
        const char* name;
        std::int32_t colour;
        int speed;
        settings::Date date;
        const char* colourLine;
        const char* speedLine;
        const char* dateLine;
    } rows[] = {
        { "white, one-digit month and day", 16777215, 100, { 2026, 1, 5 }, "opBackColor=16777215",
            "opSpeed=100", "opDate=2026/01/05" },
        { "negative colour", -1, 1, { 1999, 12, 31 }, "opBackColor=-1", "opSpeed=1", "opDate=1999/12/31" },
        { "lowest colour", std::numeric_limits<std::int32_t>::min(), 0, { 2000, 2, 29 },
            "opBackColor=-2147483648", "opSpeed=0", "opDate=2000/02/29" },
        { "highest colour", std::numeric_limits<std::int32_t>::max(), -5, { 987, 10, 10 },
            "opBackColor=2147483647", "opSpeed=-5", "opDate=0987/10/10" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriterInput in;
        in.opBackColor = row.colour;
        in.opSpeed = row.speed;
        const std::string text = settings::write(in, row.date);
        EXPECT_EQ(lineOf(text, 1), row.dateLine);
        EXPECT_EQ(lineOf(text, 2), row.colourLine);
        EXPECT_EQ(lineOf(text, 4), row.speedLine);
    }
}

TEST(Writer, WritesTheFlagsAndTheMusicModeAsDigits)
{
    // The fields vary independently of one another, so a flag written to the wrong key shows up in
    // at least one row.
    const struct {
        const char* name;
        bool opBackColor2, opRandom;
        int opRmusic;
        const char* gradientLine;
        const char* randomLine;
        const char* musicLine;
    } rows[] = {
        { "no music", false, false, 0, "opBackColor2=0", "opRandom=0", "opRmusic=0" },
        { "random music", true, true, 2, "opBackColor2=1", "opRandom=1", "opRmusic=2" },
        { "music in list order", false, true, 1, "opBackColor2=0", "opRandom=1", "opRmusic=1" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriterInput in;
        in.opBackColor2 = row.opBackColor2;
        in.opRandom = row.opRandom;
        in.opRmusic = row.opRmusic;
        const std::string text = settings::write(in, { 2026, 12, 21 });
        EXPECT_EQ(lineOf(text, 3), row.gradientLine);
        EXPECT_EQ(lineOf(text, 5), row.randomLine);
        EXPECT_EQ(lineOf(text, 6), row.musicLine);
    }
}

TEST(Writer, WritesEntriesAsTheyAreInListOrder)
{
    WriterInput in;
    // The writer neither strips blanks, nor merges duplicates, nor looks at extensions. The last
    // entry is written although a reader, going by the final characters, would not list it.
    in.pictures = { "  /home/user/写真/月.bmp ", "/a.bmp", "/a.bmp", "/no extension" };
    // The names are out of alphabetical order on purpose of the test: sorting them would make it
    // fail.
    in.music = { "/m/b.wav", "/m/a.mid" };
    const std::string text = settings::write(in, { 2026, 12, 21 });
    // Starting the compared tail at the picture header also proves that nothing stands before the
    // first entry. The settings lines above it are left to the other tests.
    EXPECT_TRUE(text.ends_with("[Bmp Data]\r\n"
                               "  /home/user/写真/月.bmp \r\n"
                               "/a.bmp\r\n"
                               "/a.bmp\r\n"
                               "/no extension\r\n"
                               "[Midi Wave Data]\r\n"
                               "/m/b.wav\r\n"
                               "/m/a.mid\r\n"))
        << text;
}

// A file name may hold a line break here; written as it is it would turn
// into lines of its own, keys included, at the next reading.
TEST(Writer, LeavesOutEntriesThatHoldALineBreak)
{
    WriterInput in;
    // CR LF, LF alone and CR alone all end a line for the readers, so each of them rules an entry
    // out. The entry is dropped whole, not cut at the break, and /d.bmp shows that the writing
    // goes on after it.
    in.pictures = { "/a.bmp", "/evil\r\nopSpeed=9999\r\n/x.bmp", "/b\n.bmp", "/c\r.bmp", "/d.bmp" };
    in.music = { "/m\n.mid", "/n.mid" };
    const std::string text = settings::write(in, { 2026, 12, 21 });
    EXPECT_TRUE(text.ends_with("[Bmp Data]\r\n/a.bmp\r\n/d.bmp\r\n[Midi Wave Data]\r\n/n.mid\r\n")) << text;
    // The comparison above covers only the end of the text; this search covers the settings lines
    // as well.
    EXPECT_EQ(text.find("opSpeed=9999"), std::string::npos);
}

} // namespace
