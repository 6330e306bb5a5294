// The show's reader of the settings file: which texts it keeps, and that
// nothing stops it.

#include "settings/SettingsFile.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using settings::ShowValues;

// Compares field by field instead of as a whole, so a failure names the field that differs and the
// later ones are still compared. The has flags are tested apart from the values because a key with
// nothing after it is found yet has an empty text. A field added to ShowValues needs its line
// here, or no row would notice a wrong value in it.
void expectSameValues(const ShowValues& actual, const ShowValues& expected)
{
    EXPECT_EQ(actual.pictures, expected.pictures);
    EXPECT_EQ(actual.music, expected.music);
    EXPECT_EQ(actual.hasOpBackColor2, expected.hasOpBackColor2);
    EXPECT_EQ(actual.opBackColor2, expected.opBackColor2);
    EXPECT_EQ(actual.hasOpBackColor, expected.hasOpBackColor);
    EXPECT_EQ(actual.opBackColor, expected.opBackColor);
    EXPECT_EQ(actual.hasOpSpeed, expected.hasOpSpeed);
    EXPECT_EQ(actual.opSpeed, expected.opSpeed);
    EXPECT_EQ(actual.hasOpRandom, expected.hasOpRandom);
    EXPECT_EQ(actual.opRandom, expected.opRandom);
    EXPECT_EQ(actual.hasOpRmusic, expected.hasOpRmusic);
    EXPECT_EQ(actual.opRmusic, expected.opRmusic);
}

// One case: the text handed to the reader, and a function that builds the wanted result by
// changing a default ShowValues. What the function leaves alone must come back from the reader at
// its default.
struct Row {
    const char* name;
    std::string text;
    std::function<void(ShowValues&)> expected; // applied to nothing-read values
};

void check(const Row& row)
{
    // The comparisons sit on the same source lines for each row, so only this name tells which row
    // failed.
    SCOPED_TRACE(row.name);
    ShowValues expected;
    row.expected(expected);
    expectSameValues(settings::readForShow(row.text), expected);
}

// Sets flag and text together, since the reader reports a key it found through both. The helpers
// below follow the same pattern, each on its own pair of fields, so a row may call them in any
// order.
void gradient(ShowValues& v, const char* text)
{
    v.hasOpBackColor2 = true;
    v.opBackColor2 = text;
}
void colour(ShowValues& v, const char* text)
{
    v.hasOpBackColor = true;
    v.opBackColor = text;
}
void speed(ShowValues& v, const char* text)
{
    v.hasOpSpeed = true;
    v.opSpeed = text;
}
// Takes a number, not a text: the reader reduces this value to 1 when its first character is 1 and
// to 0 otherwise.
void order(ShowValues& v, int flag)
{
    v.hasOpRandom = true;
    v.opRandom = flag;
}
void musicMode(ShowValues& v, const char* text)
{
    v.hasOpRmusic = true;
    v.opRmusic = text;
}

TEST(ShowReader, KeepsTheTextsOfItsKeys)
{
    const Row rows[] = {
        { "the example file",
            "[Screen Option]\r\nopDate=1997/06/01\r\nopBackColor=16711680\r\nopBackColor2=1\r\nopSpeed=50\r\n"
            "opRandom=0\r\nopRmusic=1\r\n[Bmp Data]\r\nC:\\PICTURE\\FLOWER.BMP\r\nC:\\PICTURE\\MOON.ICO\r\n"
            "[Midi Wave Data]\r\nC:\\MUSIC\\SONG.MID\r\n",
            [](ShowValues& v) {
                // The eight characters fit the limit of ten, so the colour comes back whole. The
                // date line and the section headers leave no trace in the result.
                colour(v, "16711680");
                gradient(v, "1");
                speed(v, "50");
                order(v, 0);
                musicMode(v, "1");
                v.pictures = { "C:\\PICTURE\\FLOWER.BMP", "C:\\PICTURE\\MOON.ICO" };
                v.music = { "C:\\MUSIC\\SONG.MID" };
            } },
        { "empty file", "", [](ShowValues&) {} },
        { "keys with nothing after them",
            "opBackColor2=\r\nopBackColor=\r\nopSpeed=\r\nopRandom=\r\nopRmusic=\r\n",
            [](ShowValues& v) {
                // A key without a value still counts as found: its flag is set and its text is
                // empty. For opRandom an empty value is simply not the character 1, hence 0.
                gradient(v, "");
                colour(v, "");
                speed(v, "");
                order(v, 0);
                musicMode(v, "");
            } },
        { "values are cut to their lengths",
            "opBackColor2=12\r\nopBackColor=12345678901234\r\nopSpeed=123456\r\n"
            "opRandom=10\r\nopRmusic=21\r\n",
            [](ShowValues& v) {
                // The limits are 1 character for opBackColor2 and opRmusic, 10 for opBackColor and
                // 4 for opSpeed: 123456 becomes 1234.
                gradient(v, "1");
                colour(v, "1234567890");
                speed(v, "1234");
                // Only the first character of 10 is looked at, so the result is 1.
                order(v, 1);
                musicMode(v, "2");
            } },
        { "values that are no number are kept as text", "opBackColor=red\r\nopSpeed=fast\r\nopRmusic=x\r\n",
            [](ShowValues& v) {
                colour(v, "red");
                speed(v, "fast");
                musicMode(v, "x");
            } },
        { "blanks around lines removed, inside the value kept", "   opSpeed= 7  \r\n  opBackColor= 255\r\n",
            [](ShowValues& v) {
                // Blanks are stripped from the ends of the line, not of the value: the line
                // becomes "opSpeed= 7", and the blank after the equals sign stays.
                speed(v, " 7");
                colour(v, " 255");
            } },
        { "opBackColor2 is never read as opBackColor", "opBackColor2=1\r\n",
            [](ShowValues& v) { gradient(v, "1"); } },
        { "only the character 1 gives random order", "opRandom=1\r\nopRandom=2\r\n",
            [](ShowValues& v) { order(v, 0); } },
        { "keys in any order, the later line wins",
            "opRmusic=2\r\nopSpeed=9\r\n/p/a.cur\r\nopSpeed=30\r\nopRandom=1\r\nopRmusic=0\r\n/m/a.wav\r\n",
            [](ShowValues& v) {
                // The first opRmusic=2 is replaced by the last opRmusic=0, just as speed 9 gives
                // way to 30. Entries standing between key lines are still collected.
                musicMode(v, "0");
                speed(v, "30");
                order(v, 1);
                v.pictures = { "/p/a.cur" };
                v.music = { "/m/a.wav" };
            } },
    };
    for (const Row& row : rows)
        check(row);
}

TEST(ShowReader, NothingStopsTheReading)
{
    // Both rows open with a line that makes the dialog's reader stop. Here the lines after it must
    // still take effect, which is why each row puts an entry or a key behind the bad value.
    const Row rows[] = {
        { "speed out of the dialog's range", "opSpeed=9999\r\n/p/a.bmp\r\nopRandom=1\r\n",
            [](ShowValues& v) {
                speed(v, "9999");
                v.pictures = { "/p/a.bmp" };
                order(v, 1);
            } },
        { "colour that is no number", "opBackColor=red\r\n/m/a.MID\r\n",
            [](ShowValues& v) {
                colour(v, "red");
                v.music = { "/m/a.MID" };
            } },
    };
    for (const Row& row : rows)
        check(row);
}

TEST(ShowReader, ListsEntriesByTheirLastThreeCharacters)
{
    // The accepted mixes of case differ between the lists: a capital first letter alone is taken
    // for a picture, as in a.Cur, but not for music, as in a.Mid.
    const Row rows[] = {
        { "the section does not matter", "[Midi Wave Data]\r\n/p/a.Dib\r\n[Bmp Data]\r\n/m/a.wav\r\n",
            [](ShowValues& v) {
                v.pictures = { "/p/a.Dib" };
                v.music = { "/m/a.wav" };
            } },
        { "other mixes of case are dropped", "/p/a.dIB\r\n/p/a.cUR\r\n/m/a.Mid\r\n/m/a.WaV\r\n/p/a.Cur\r\n",
            [](ShowValues& v) { v.pictures = { "/p/a.Cur" }; } },
        { "entries are kept as read, blanks included", "  /p/a.wmf \r\n\t/p/b.bmp\r\n/p/c.bmp\t\r\n",
            [](ShowValues& v) {
                // Trailing spaces are ignored when the extension is tested, yet stay in the stored
                // entry. A tab is not stripped: c.bmp with a tab behind it ends in "mp" and the
                // tab, so it is dropped.
                v.pictures = { "  /p/a.wmf ", "\t/p/b.bmp" };
            } },
        { "opDate, blank and unknown lines are ignored", "opDate=1997/06/01\r\n\r\n  \r\nopGradient=1\r\n",
            [](ShowValues&) {} },
        { "LF only, no end on the last line", "/p/a.bmp\n/m/b.mid\nopSpeed=5",
            [](ShowValues& v) {
                v.pictures = { "/p/a.bmp" };
                v.music = { "/m/b.mid" };
                speed(v, "5");
            } },
        { "CR only", "/p/a.bmp\r/m/b.mid\r",
            [](ShowValues& v) {
                v.pictures = { "/p/a.bmp" };
                v.music = { "/m/b.mid" };
            } },
    };
    for (const Row& row : rows)
        check(row);
}

TEST(ShowReader, CountsCharactersNotBytesAndSurvivesInvalidText)
{
    // A valid UTF-8 sequence counts as one character and so does each byte that belongs to none.
    // The overlong and surrogate row thus has five characters, and the speed limit keeps four of
    // them.
    const Row rows[] = {
        { "Japanese names", "/写真/月.bmp\r\n/音楽/星.wav\r\n/音楽/星.ｗａｖ\r\n",
            [](ShowValues& v) {
                // The third name ends in full-width letters, which do not match the plain ones, so
                // it is left out.
                v.pictures = { "/写真/月.bmp" };
                v.music = { "/音楽/星.wav" };
            } },
        { "values cut by characters",
            "opBackColor=一二三四五六七八九十百\r\nopSpeed=月火水木金\r\nopRmusic=土日\r\n"
            "opBackColor2=星\r\n",
            [](ShowValues& v) {
                // Eleven characters of three bytes each: the cut keeps ten characters, which are
                // 30 bytes. A cut by bytes would split the fourth one.
                colour(v, "一二三四五六七八九十");
                speed(v, "月火水木");
                musicMode(v, "土");
                gradient(v, "星");
            } },
        { "each invalid byte is one character",
            "opBackColor=\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6\xf5\r\n"
            "opSpeed=\xe6\x9c\xe6\x9c\xe6\r\nopRmusic=\xf0\x9f\x8c\r\n",
            [](ShowValues& v) {
                colour(v, "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6");
                // A lead byte with too few followers is not grouped with them: the five bytes
                // count as five characters and four remain.
                speed(v, "\xe6\x9c\xe6\x9c");
                musicMode(v, "\xf0");
            } },
        { "overlong and surrogate forms are invalid bytes", "opSpeed=\xc0\x80\xed\xa0\x80\r\n",
            [](ShowValues& v) { speed(v, "\xc0\x80\xed\xa0"); } },
        { "a sequence at the end of a value stays whole",
            "opRmusic=\xf0\x9f\x8c\x99\r\nopSpeed=abc\xe6\x9c\x88\r\n",
            [](ShowValues& v) {
                // A complete four-byte sequence is a single character, so even the limit of one
                // keeps all of it. The speed below holds four characters in six bytes.
                musicMode(v, "\xf0\x9f\x8c\x99");
                speed(v, "abc\xe6\x9c\x88");
            } },
        { "invalid names are kept as read", "/p/\xff.bmp\r\n\xe6\x9c.mid",
            [](ShowValues& v) {
                // The bad bytes stand before the last three characters, so the extension still
                // matches and the name is stored unchanged.
                v.pictures = { "/p/\xff.bmp" };
                v.music = { "\xe6\x9c.mid" };
            } },
    };
    for (const Row& row : rows)
        check(row);
}

} // namespace
