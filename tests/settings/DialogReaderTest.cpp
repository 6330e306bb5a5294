// The dialog's reader of the settings file: which values each line sets,
// where the reading stops, and the round trip from the writer.

#include "settings/SettingsFile.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using settings::DialogValues;

// The values of the dialog's controls as they start, as the dialog hands them to the reader.
DialogValues initialValues()
{
    // Rows that expect no change rely on these defaults. The example file, for one, names
    // opRandom=0 and opRmusic=1 without listing them as changes, so the defaults must be list
    // order for both.
    return DialogValues {};
}

// Compares field by field, so that a failure names the value that differs and the others are still
// checked. A field added to DialogValues needs its line here, or a change to it goes unnoticed.
void expectSameValues(const DialogValues& actual, const DialogValues& expected)
{
    EXPECT_EQ(actual.opBackColor, expected.opBackColor);
    EXPECT_EQ(actual.opBackColor2, expected.opBackColor2);
    EXPECT_EQ(actual.opSpeed, expected.opSpeed);
    EXPECT_EQ(actual.hasOpSpeed, expected.hasOpSpeed);
    EXPECT_EQ(actual.opRandom, expected.opRandom);
    EXPECT_EQ(actual.opRmusic, expected.opRmusic);
    EXPECT_EQ(actual.pictures, expected.pictures);
    EXPECT_EQ(actual.music, expected.music);
}

// One text for the reader and its outcome, given as changes instead of a full set of values:
// whatever expectedChange leaves alone must come through the reading untouched.
struct Row {
    const char* name;
    std::string text;
    std::function<void(DialogValues&)> expectedChange; // applied to the initial values
    // Lines count from 1, which leaves 0 free for a completed reading.
    int stoppedAtLine = 0; // 0: the reading completes
    // Prepares the values before the reading, for rows whose result would otherwise equal the
    // defaults. A row that sets it must also write out stoppedAtLine.
    std::function<void(DialogValues&)> start = [](DialogValues&) {};
};

void check(const Row& row)
{
    SCOPED_TRACE(row.name);
    DialogValues values = initialValues();
    row.start(values);
    // Copied after start has run and before the reading, so expected is the prepared state plus
    // the row's changes. With opBackColor2 started as true and no change listed, true is what must
    // remain.
    DialogValues expected = values;
    row.expectedChange(expected);
    const settings::DialogReadResult result = settings::readForDialog(row.text, values);
    EXPECT_EQ(result.complete, row.stoppedAtLine == 0);
    EXPECT_EQ(result.stoppedAtLine, row.stoppedAtLine);
    expectSameValues(values, expected);
}

TEST(DialogReader, SetsTheValuesThatTheLinesName)
{
    // Picture extensions are accepted in lower case, in capitals and with only the first letter
    // capital, as in moon.Ico and kept.Bmp. Music extensions lack the third form: a.Mid and a.Wav
    // are dropped.
    const Row rows[] = {
        { "the example file",
            "[Screen Option]\r\nopDate=1997/06/01\r\nopBackColor=16711680\r\nopBackColor2=1\r\nopSpeed=50\r\n"
            "opRandom=0\r\nopRmusic=1\r\n[Bmp Data]\r\nC:\\PICTURE\\FLOWER.BMP\r\nC:\\PICTURE\\MOON.ICO\r\n"
            "[Midi Wave Data]\r\nC:\\MUSIC\\SONG.MID\r\n",
            [](DialogValues& v) {
                v.opBackColor = 16711680;
                v.opBackColor2 = true;
                v.opSpeed = 50;
                v.hasOpSpeed = true;
                v.pictures = { "C:\\PICTURE\\FLOWER.BMP", "C:\\PICTURE\\MOON.ICO" };
                v.music = { "C:\\MUSIC\\SONG.MID" };
            } },
        { "empty file", "", [](DialogValues&) {} },
        { "blanks around lines are removed before the tests; entries stay as read",
            "   opSpeed=70  \r\n  /p/a.bmp  \r\n opRandom=1\r\n",
            [](DialogValues& v) {
                // The key lines are read without their outer blanks. The entry is recognised by
                // its trimmed text but stored with the two blanks on either side.
                v.opSpeed = 70;
                v.hasOpSpeed = true;
                v.opRandom = true;
                v.pictures = { "  /p/a.bmp  " };
            } },
        { "keys in any order, the later line wins",
            "/m/a.wav\r\nopSpeed=10\r\nopBackColor=5\r\n/p/"
            "a.dib\r\nopSpeed=20\r\nopBackColor=7\r\nopRmusic=2\r\n"
            "opRmusic=0\r\n[Screen Option]\r\n",
            [](DialogValues& v) {
                // Each key takes its last value: speed 10 then 20, colour 5 then 7, music 2 then
                // 0. Entries are taken even though the section line comes at the very end.
                v.opSpeed = 20;
                v.hasOpSpeed = true;
                v.opBackColor = 7;
                v.opRmusic = 0;
                v.pictures = { "/p/a.dib" };
                v.music = { "/m/a.wav" };
            } },
        { "entries go to the list their extension selects, whatever the section",
            "[Bmp Data]\r\n/m/song.MID\r\n[Midi Wave Data]\r\n/p/moon.Ico\r\n/p/wmf.WMF\r\n/p/c.cur\r\n",
            [](DialogValues& v) {
                // Both lists keep the order of the file, and the section an entry stands in plays
                // no part.
                v.pictures = { "/p/moon.Ico", "/p/wmf.WMF", "/p/c.cur" };
                v.music = { "/m/song.MID" };
            } },
        { "extensions in other mixes of case are dropped",
            "/p/a.bMp\r\n/p/a.BMp\r\n/p/a.iCO\r\n/m/a.Mid\r\n/m/a.Wav\r\n/m/a.WAv\r\n/p/kept.Bmp\r\n",
            [](DialogValues& v) { v.pictures = { "/p/kept.Bmp" }; } },
        { "only the last three characters count, no dot needed, trailing blanks removed",
            "/p/nodotbmp\r\n/p/a.bmp   \r\n/p/a.bmpx\r\n/p/a.bmp.txt\r\nbmp\r\nmp\r\n",
            [](DialogValues& v) {
                // The endings decide: a.bmpx ends in mpx and a.bmp.txt in txt, so both are
                // dropped, and mp is too short. A line that is just bmp counts as an entry.
                v.pictures = { "/p/nodotbmp", "/p/a.bmp   ", "bmp" };
            } },
        { "opDate, blank and unknown lines are ignored",
            "opDate=1997/06/01\r\n\r\n     \r\nopFoo=1\r\nopbackcolor=5\r\nOPSPEED=7\r\n[Screen Option]\r\n",
            [](DialogValues&) {} },
        { "opBackColor2 is never read as opBackColor", "opBackColor2=1\r\nopBackColor2=123456\r\n",
            [](DialogValues& v) { v.opBackColor2 = true; } },
        { "opBackColor2=0 leaves the gradient as it is", "opBackColor2=0\r\n", [](DialogValues&) {}, 0,
            [](DialogValues& v) { v.opBackColor2 = true; } },
        { "a colour is cut to 10 characters before it is converted",
            "opBackColor=2147483647999\r\nopSpeed=005099\r\n",
            [](DialogValues& v) {
                // The first ten characters of 2147483647999 are the highest 32-bit number; uncut,
                // the value would be out of range. Speed is cut to four, so 005099 is read as
                // 0050, which is 50.
                v.opBackColor = 2147483647;
                v.opSpeed = 50;
                v.hasOpSpeed = true;
            } },
        // Colours from the colour dialog have at most 8 digits; the cut
        // shows only on texts the writer makes of other values.
        { "the lowest 32-bit colour loses its last digit to the cut", "opBackColor=-2147483648\r\n",
            [](DialogValues& v) { v.opBackColor = -214748364; } },
        { "colour and speed accept blanks inside the value and round half to even",
            "opBackColor= -255 \r\nopSpeed= 42 \r\nopSpeed=50.5\r\n",
            [](DialogValues& v) {
                // 50.5 lies halfway between 50 and 51 and goes to the even 50, which then replaces
                // the 42 of the line before.
                v.opBackColor = -255;
                v.opSpeed = 50;
                v.hasOpSpeed = true;
            } },
        { "speed at both ends of the range", "opSpeed=0\r\n/p/a.bmp\r\nopSpeed=100\r\n",
            [](DialogValues& v) {
                // Speed 0 leaves no trace in the final values; that it was accepted shows in the
                // reading going on to the entry and to the last line.
                v.opSpeed = 100;
                v.hasOpSpeed = true;
                v.pictures = { "/p/a.bmp" };
            } },
    };
    for (const Row& row : rows)
        check(row);
}

// Both keys are nine characters long with their equals sign, so the tenth is the first of the
// value. For opRandom a 1 means random and anything else list order; opRmusic takes 0, 1 or 2 and
// ignores the rest. In "opRmusic= 0" the tenth character is the blank, so nothing changes.
TEST(DialogReader, OptionLinesFollowTheirTenthCharacter)
{
    // Starts both options away from their defaults. Without it, the opRandom=0 row would pass even
    // if the line were ignored, since false is already the default.
    const auto startRandomBoth = [](DialogValues& v) {
        v.opRandom = true;
        v.opRmusic = 2;
    };
    const auto listOrderPictures = [](DialogValues& v) { v.opRandom = false; };
    const Row rows[] = {
        { "opRandom=1 is random", "opRandom=1\r\n", [](DialogValues& v) { v.opRandom = true; } },
        { "opRandom=0 is list order", "opRandom=0\r\n", listOrderPictures, 0, startRandomBoth },
        { "opRandom with another character is list order", "opRandom=x\r\n", listOrderPictures, 0,
            startRandomBoth },
        { "opRandom with nothing after it is list order", "opRandom=\r\n", listOrderPictures, 0,
            startRandomBoth },
        { "opRandom with a full-width one is list order", "opRandom=１\r\n", listOrderPictures, 0,
            startRandomBoth },
        { "only the tenth character counts", "opRandom=10\r\n", [](DialogValues& v) { v.opRandom = true; } },
        { "opRmusic=0 is no music", "opRmusic=0\r\n", [](DialogValues& v) { v.opRmusic = 0; }, 0,
            startRandomBoth },
        { "opRmusic=1 is list order", "opRmusic=1\r\n", [](DialogValues& v) { v.opRmusic = 1; }, 0,
            startRandomBoth },
        { "opRmusic=2 is random", "opRmusic=2\r\n", [](DialogValues& v) { v.opRmusic = 2; } },
        { "opRmusic with another character changes nothing", "opRmusic=3\r\nopRmusic=\r\nopRmusic= 0\r\n",
            [](DialogValues&) {}, 0, startRandomBoth },
    };
    for (const Row& row : rows)
        check(row);
}

TEST(DialogReader, StopsAtTheFirstFailureKeepingWhatCameBefore)
{
    // What the first two lines of the rows that use it set. The third line fails, and nothing on
    // it or after it may show in the values.
    const auto before = [](DialogValues& v) {
        v.opBackColor = 255;
        v.pictures = { "/p/a.bmp" };
    };
    // Speed is judged after rounding, so -0.6 becomes -1 and falls below 0. The colour 2147483648
    // is exactly ten characters long: the cut does not shorten it, and it stays one beyond the
    // range.
    const Row rows[] = {
        { "speed above the range",
            "opBackColor=255\r\n/p/a.bmp\r\nopSpeed=9999\r\n/p/b.bmp\r\nopRandom=1\r\n", before, 3 },
        { "speed below the range", "opBackColor=255\r\n/p/a.bmp\r\nopSpeed=-1\r\n/p/b.bmp\r\n", before, 3 },
        { "speed that rounds out of the range", "opBackColor=255\r\n/p/a.bmp\r\nopSpeed=-0.6\r\n", before,
            3 },
        { "speed that is no number", "opBackColor=255\r\n/p/a.bmp\r\nopSpeed=fast\r\nopBackColor=1\r\n",
            before, 3 },
        { "speed with nothing after the key", "opBackColor=255\r\n/p/a.bmp\r\nopSpeed=\r\n", before, 3 },
        { "speed cut to four characters is no number", "opBackColor=255\r\n/p/a.bmp\r\nopSpeed=10 x\r\n",
            before, 3 },
        { "colour that is no number", "opBackColor=255\r\n/p/a.bmp\r\nopBackColor=red\r\nopSpeed=70\r\n",
            before, 3 },
        { "colour beyond 32 bits", "opBackColor=255\r\n/p/a.bmp\r\nopBackColor=2147483648\r\n", before, 3 },
        { "colour with nothing after the key", "opBackColor=255\r\n/p/a.bmp\r\nopBackColor=\r\n", before, 3 },
        { "colour with a full-width digit", "opBackColor=255\r\n/p/a.bmp\r\nopBackColor=１\r\n", before, 3 },
        { "a failing line that is also an entry is still listed", "opBackColor=255\r\nopSpeed=x.bmp\r\n",
            [](DialogValues& v) {
                // The line fails as a speed but ends in bmp, so it is added to the pictures before
                // the reading stops. Stopping at once on the failed value would lose this entry.
                v.opBackColor = 255;
                v.pictures = { "opSpeed=x.bmp" };
            },
            2 },
        { "the first line fails", "opSpeed=999\r\n/p/a.bmp\r\n", [](DialogValues&) {}, 1 },
    };
    for (const Row& row : rows)
        check(row);
}

TEST(DialogReader, AcceptsLineEndsOfEveryKind)
{
    // Every line of the text leaves a mark here, so two lines run together by a missed line end
    // would show as a missing value.
    const auto expectedAll = [](DialogValues& v) {
        v.opSpeed = 70;
        v.hasOpSpeed = true;
        v.pictures = { "/p/a.bmp" };
        v.opRandom = true;
    };
    const Row rows[] = {
        { "LF only, no end on the last line", "opSpeed=70\n/p/a.bmp\nopRandom=1", expectedAll },
        { "CR only", "opSpeed=70\r/p/a.bmp\ropRandom=1\r", expectedAll },
        { "mixed, with empty lines between", "opSpeed=70\n\r\n/p/a.bmp\r\r\nopRandom=1\n", expectedAll },
        // CR LF is one line end: the failing line is the second, not the third.
        { "CR LF counts as one line end", "/p/a.bmp\r\nopSpeed=9999\r\n",
            [](DialogValues& v) { v.pictures = { "/p/a.bmp" }; }, 2 },
        { "LF CR is two line ends", "/p/a.bmp\n\ropSpeed=9999\r\n",
            [](DialogValues& v) { v.pictures = { "/p/a.bmp" }; }, 3 },
    };
    for (const Row& row : rows)
        check(row);
}

TEST(DialogReader, CountsCharactersNotBytesAndSurvivesInvalidText)
{
    const Row rows[] = {
        { "Japanese names", "/写真/月.bmp\r\n/音楽/星.mid\r\n/写真/月ｂｍｐ\r\n/写真/月.ｂｍｐ\r\n",
            [](DialogValues& v) {
                // The last three characters of the other two names are full-width letters, which
                // match no extension, with or without the dot.
                v.pictures = { "/写真/月.bmp" };
                v.music = { "/音楽/星.mid" };
            } },
        { "invalid bytes in names are kept as read", "/p/\xff\xfe.bmp\r\n/p/\xe6\x9c.wav\r\n\xc3.ICO\r\n",
            [](DialogValues& v) {
                // A broken sequence must not swallow the characters after it: the extension behind
                // it is still found, and the entry keeps its bytes unchanged.
                v.pictures = { "/p/\xff\xfe.bmp", "\xc3.ICO" };
                v.music = { "/p/\xe6\x9c.wav" };
            } },
        { "a truncated sequence ends the file", "opSpeed=70\r\nopRmusic=\xe6\x9c",
            [](DialogValues& v) {
                // The tenth character of the opRmusic line is a cut-off sequence, none of 0, 1 or
                // 2, so the option stays as it is. The reading must end with the text, without
                // looking for the missing byte, and still counts as complete.
                v.opSpeed = 70;
                v.hasOpSpeed = true;
            } },
        { "invalid bytes in a value are no number",
            "opSpeed=\xff"
            "7\r\n",
            [](DialogValues&) {}, 1 },
    };
    for (const Row& row : rows)
        check(row);
}

TEST(DialogReader, ReadsBackWhatTheWriterWrote)
{
    settings::WriterInput example;
    example.opBackColor = 16711680;
    example.opBackColor2 = true;
    // Includes a name with blanks around it and one file listed twice; both must come back as they
    // went in, neither trimmed nor merged.
    example.pictures = { "/p/a.bmp", " /p/blank around.WMF ", "/写真/月.ico", "/p/a.bmp" };
    example.music = { "/m/s.mid", "/m/t.WAV" };
    // Leaves both lists empty and sets colour 0, the highest speed and random order for both.
    // Together with silent it covers both ends of the speed and of opRmusic.
    settings::WriterInput extremes;
    extremes.opBackColor = 0;
    extremes.opSpeed = settings::kSpeedMax;
    extremes.opRandom = true;
    extremes.opRmusic = 2;
    settings::WriterInput silent;
    silent.opBackColor = 16777215;
    silent.opSpeed = settings::kSpeedMin;
    silent.opRmusic = 0;

    for (const settings::WriterInput* in : { &example, &extremes, &silent }) {
        // The colours of the three inputs differ, so the number tells which one failed.
        SCOPED_TRACE(in->opBackColor);
        DialogValues values = initialValues();
        // The date passed to the writer has no effect on the result, as the reader ignores the
        // opDate line.
        const auto result = settings::readForDialog(settings::write(*in, { 2026, 12, 21 }), values);
        EXPECT_TRUE(result.complete);
        EXPECT_EQ(values.opBackColor, in->opBackColor);
        EXPECT_EQ(values.opBackColor2, in->opBackColor2);
        EXPECT_EQ(values.opSpeed, in->opSpeed);
        // True for example as well, which never sets a speed: the writer puts out the speed line
        // for a default value too.
        EXPECT_TRUE(values.hasOpSpeed);
        EXPECT_EQ(values.opRandom, in->opRandom);
        EXPECT_EQ(values.opRmusic, in->opRmusic);
        EXPECT_EQ(values.pictures, in->pictures);
        EXPECT_EQ(values.music, in->music);
    }
}

} // namespace
