// The dialog's reader of the settings file: which controls each line sets,
// where the reading stops, and the round trip from the writer.

#include "settings/SettingsFile.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using settings::DialogValues;

// The reader gets the range from its caller. Both ends belong to it: 1 and 100 are accepted, while
// 0 stops the reading.
constexpr int kSpeedMin = 1;
constexpr int kSpeedMax = 100;

// The dialog's initial state, as the dialog hands it to the reader.
DialogValues initialValues()
{
    // The rows depend on these defaults: Option1 is selected for the pictures and Option4 for the
    // music. That is why opRandom=0 and opRmusic=1 in the example file appear as no change.
    return DialogValues {};
}

// The speed is held twice, as the number in hscroll1 and as the text in label1, and both are
// compared. All the options are compared too, so selecting one without clearing its neighbours
// fails.
void expectSameValues(const DialogValues& actual, const DialogValues& expected)
{
    EXPECT_EQ(actual.picColor, expected.picColor);
    EXPECT_EQ(actual.check1, expected.check1);
    EXPECT_EQ(actual.hscroll1, expected.hscroll1);
    EXPECT_EQ(actual.label1, expected.label1);
    EXPECT_EQ(actual.option1, expected.option1);
    EXPECT_EQ(actual.option2, expected.option2);
    EXPECT_EQ(actual.option5, expected.option5);
    EXPECT_EQ(actual.option4, expected.option4);
    EXPECT_EQ(actual.option3, expected.option3);
    EXPECT_EQ(actual.list1, expected.list1);
    EXPECT_EQ(actual.list2, expected.list2);
}

// One case, told as a difference: start prepares the controls, the text is read into them, and
// expectedChange describes what the reading alone must have altered.
struct Row {
    const char* name;
    std::string text;
    std::function<void(DialogValues&)> expectedChange; // applied to the initial values
    // Lines are counted from 1, which leaves 0 free to mean that the reading reached the end.
    int stoppedAtLine = 0; // 0: the reading completes
    // Needed where a line selects what is already the default, or must change nothing: only from
    // another starting state can such a row tell a working line from an ignored one.
    std::function<void(DialogValues&)> start = [](DialogValues&) {};
};

void check(const Row& row)
{
    SCOPED_TRACE(row.name);
    DialogValues values = initialValues();
    row.start(values);
    // Copied after start has run and before the reader touches the values, so both sides begin
    // from the same state.
    DialogValues expected = values;
    row.expectedChange(expected);
    // The reader changes the values in place. They are compared below even when it stopped early,
    // because what it had set up to that point must remain.
    const settings::DialogReadResult result = settings::readForDialog(row.text, values, kSpeedMin, kSpeedMax);
    EXPECT_EQ(result.complete, row.stoppedAtLine == 0);
    EXPECT_EQ(result.stoppedAtLine, row.stoppedAtLine);
    expectSameValues(values, expected);
}

TEST(DialogReader, SetsTheControlsThatTheLinesName)
{
    // None of these rows gives a stopping line, so besides the controls each one checks that the
    // reading completes.
    const Row rows[] = {
        { "the example file",
            "[Screen Option]\r\nopDate=1997/06/01\r\nopBackColor=16711680\r\nopBackColor2=1\r\nopSpeed=50\r\n"
            "opRandom=0\r\nopRmusic=1\r\n[Bmp Data]\r\nC:\\PICTURE\\FLOWER.BMP\r\nC:\\PICTURE\\MOON.ICO\r\n"
            "[Midi Wave Data]\r\nC:\\MUSIC\\SONG.MID\r\n",
            [](DialogValues& v) {
                v.picColor = 16711680;
                v.check1 = true;
                v.hscroll1 = 50;
                v.label1 = "50";
                v.list1 = { "C:\\PICTURE\\FLOWER.BMP", "C:\\PICTURE\\MOON.ICO" };
                v.list2 = { "C:\\MUSIC\\SONG.MID" };
            } },
        { "empty file", "", [](DialogValues&) {} },
        { "blanks around lines are removed before the tests; entries stay as read",
            "   opSpeed=70  \r\n  /p/a.bmp  \r\n opRandom=1\r\n",
            [](DialogValues& v) {
                // The key is recognised on the stripped line, while the entry in the same text is
                // stored with its blanks: stripping serves the tests, not the stored name.
                v.hscroll1 = 70;
                v.label1 = "70";
                v.option1 = false;
                v.option2 = true;
                v.list1 = { "  /p/a.bmp  " };
            } },
        { "keys in any order, the later line wins",
            "/m/a.wav\r\nopSpeed=10\r\nopBackColor=5\r\n/p/"
            "a.dib\r\nopSpeed=20\r\nopBackColor=7\r\nopRmusic=2\r\n"
            "opRmusic=0\r\n[Screen Option]\r\n",
            [](DialogValues& v) {
                // Speed 10 is replaced by 20 and colour 5 by 7. The file opens with an entry and
                // ends with the section header, so no order of sections is needed.
                v.hscroll1 = 20;
                v.label1 = "20";
                v.picColor = 7;
                // opRmusic=2 selects Option3 first, then opRmusic=0 selects Option5. Option3 is
                // not mentioned here because it must be back at its initial false.
                v.option5 = true;
                v.option4 = false;
                v.list1 = { "/p/a.dib" };
                v.list2 = { "/m/a.wav" };
            } },
        { "entries go to the list their extension selects, whatever the section",
            "[Bmp Data]\r\n/m/song.MID\r\n[Midi Wave Data]\r\n/p/moon.Ico\r\n/p/wmf.WMF\r\n/p/c.cur\r\n",
            [](DialogValues& v) {
                // The music entry stands under the picture header and the pictures under the music
                // header, yet each lands in the list of its extension.
                v.list1 = { "/p/moon.Ico", "/p/wmf.WMF", "/p/c.cur" };
                v.list2 = { "/m/song.MID" };
            } },
        { "extensions in other mixes of case are dropped",
            "/p/a.bMp\r\n/p/a.BMp\r\n/p/a.iCO\r\n/m/a.Mid\r\n/m/a.Wav\r\n/m/a.WAv\r\n/p/kept.Bmp\r\n",
            [](DialogValues& v) { v.list1 = { "/p/kept.Bmp" }; } },
        { "only the last three characters count, no dot needed, trailing blanks removed",
            "/p/nodotbmp\r\n/p/a.bmp   \r\n/p/a.bmpx\r\n/p/a.bmp.txt\r\nbmp\r\nmp\r\n",
            [](DialogValues& v) {
                // The test takes three characters and nothing else: the line "bmp" is an entry by
                // itself, "mp" is too short, and a.bmpx ends in "mpx". Trailing blanks are skipped
                // for the test but kept in the list.
                v.list1 = { "/p/nodotbmp", "/p/a.bmp   ", "bmp" };
            } },
        { "opDate, blank and unknown lines are ignored",
            "opDate=1997/06/01\r\n\r\n     \r\nopFoo=1\r\nopbackcolor=5\r\nOPSPEED=7\r\n[Screen Option]\r\n",
            [](DialogValues&) {} },
        { "opBackColor2 is never read as opBackColor", "opBackColor2=1\r\nopBackColor2=123456\r\n",
            [](DialogValues& v) { v.check1 = true; } },
        { "opBackColor2=0 leaves the check box as it is", "opBackColor2=0\r\n", [](DialogValues&) {}, 0,
            [](DialogValues& v) { v.check1 = true; } },
        { "a colour is cut to 10 characters before it is converted",
            "opBackColor=2147483647999\r\nopSpeed=005099\r\n",
            [](DialogValues& v) {
                // 2147483647999 is cut to 2147483647, the highest 32-bit value. Converted before
                // the cut, it would be out of range and stop the reading.
                v.picColor = 2147483647;
                v.hscroll1 = 50;
                // 005099 is cut to 0050 and converted to 50. The label shows the converted number,
                // not the characters from the file.
                v.label1 = "50";
            } },
        // Colours from the colour dialog have at most 8 digits; the cut
        // shows only on texts the writer makes of other values.
        { "the lowest 32-bit colour loses its last digit to the cut", "opBackColor=-2147483648\r\n",
            [](DialogValues& v) { v.picColor = -214748364; } },
        { "colour and speed accept blanks inside the value and round half to even",
            "opBackColor= -255 \r\nopSpeed= 42 \r\nopSpeed=50.5\r\n",
            [](DialogValues& v) {
                v.picColor = -255;
                // 50.5 just fits the four characters. It lies halfway between 50 and 51 and goes
                // to the even 50; it also replaces the 42 read before it.
                v.hscroll1 = 50;
                v.label1 = "50";
            } },
        { "speed at both ends of the range", "opSpeed=1\r\n/p/a.bmp\r\nopSpeed=100\r\n",
            [](DialogValues& v) {
                // Speed 1 leaves no value behind, but had it been refused, neither the entry nor
                // the 100 would have been read.
                v.hscroll1 = 100;
                v.label1 = "100";
                v.list1 = { "/p/a.bmp" };
            } },
    };
    for (const Row& row : rows)
        check(row);
}

TEST(DialogReader, OptionLinesFollowTheirTenthCharacter)
{
    // The opposite of the initial selection in both groups, so that a line choosing Option1,
    // Option4 or Option5 has something to change.
    const auto startRandomBoth = [](DialogValues& v) {
        v.option1 = false;
        v.option2 = true;
        v.option5 = false;
        v.option4 = false;
        v.option3 = true;
    };
    // Names only the picture pair. The music options must stay as the starting state left them,
    // which shows that opRandom does not reach into the other group.
    const auto listOrderPictures = [](DialogValues& v) {
        v.option1 = true;
        v.option2 = false;
    };
    // Both keys are nine characters long with their equals sign, so the tenth is the first of the
    // value. They treat an unexpected one differently: opRandom falls back to Option1, opRmusic
    // leaves its group alone. In "opRmusic= 0" the tenth character is the blank, so the 0 behind
    // it has no effect.
    const Row rows[] = {
        { "opRandom=1 selects Option2", "opRandom=1\r\n",
            [](DialogValues& v) {
                v.option1 = false;
                v.option2 = true;
            } },
        { "opRandom=0 selects Option1", "opRandom=0\r\n", listOrderPictures, 0, startRandomBoth },
        { "opRandom with another character selects Option1", "opRandom=x\r\n", listOrderPictures, 0,
            startRandomBoth },
        { "opRandom with nothing after it selects Option1", "opRandom=\r\n", listOrderPictures, 0,
            startRandomBoth },
        { "opRandom with a full-width one selects Option1", "opRandom=１\r\n", listOrderPictures, 0,
            startRandomBoth },
        { "only the tenth character counts", "opRandom=10\r\n",
            [](DialogValues& v) {
                v.option1 = false;
                v.option2 = true;
            } },
        { "opRmusic=0 selects Option5", "opRmusic=0\r\n",
            [](DialogValues& v) {
                v.option5 = true;
                v.option4 = false;
                v.option3 = false;
            },
            0, startRandomBoth },
        { "opRmusic=1 selects Option4", "opRmusic=1\r\n",
            [](DialogValues& v) {
                v.option5 = false;
                v.option4 = true;
                v.option3 = false;
            },
            0, startRandomBoth },
        { "opRmusic=2 selects Option3", "opRmusic=2\r\n",
            [](DialogValues& v) {
                // This row begins from the initial state, where Option4 is selected, so it also
                // shows that Option4 is cleared.
                v.option5 = false;
                v.option4 = false;
                v.option3 = true;
            } },
        { "opRmusic with another character changes nothing", "opRmusic=3\r\nopRmusic=\r\nopRmusic= 0\r\n",
            [](DialogValues&) {}, 0, startRandomBoth },
    };
    for (const Row& row : rows)
        check(row);
}

TEST(DialogReader, StopsAtTheFirstFailureKeepingWhatCameBefore)
{
    // The result of the two good lines that open most of the rows. Nothing from the failing line
    // or after it may be added.
    const auto before = [](DialogValues& v) {
        v.picColor = 255;
        v.list1 = { "/p/a.bmp" };
    };
    // Where lines follow the failing one they would change a control if read, so reading on would
    // be noticed. The range is tested after rounding: 0.49 becomes 0, which is below 1. The colour
    // 2147483648 has ten characters, so the cut does not touch it, and it is one above the highest
    // 32-bit value.
    const Row rows[] = {
        { "speed above the range",
            "opBackColor=255\r\n/p/a.bmp\r\nopSpeed=9999\r\n/p/b.bmp\r\nopRandom=1\r\n", before, 3 },
        { "speed below the range", "opBackColor=255\r\n/p/a.bmp\r\nopSpeed=0\r\n/p/b.bmp\r\n", before, 3 },
        { "speed that rounds out of the range", "opBackColor=255\r\n/p/a.bmp\r\nopSpeed=0.49\r\n", before,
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
                v.picColor = 255;
                v.list1 = { "opSpeed=x.bmp" };
            },
            2 },
        { "the first line fails", "opSpeed=999\r\n/p/a.bmp\r\n", [](DialogValues&) {}, 1 },
    };
    for (const Row& row : rows)
        check(row);
}

TEST(DialogReader, AcceptsLineEndsOfEveryKind)
{
    // One expectation for three texts that differ only in their line ends, so any difference in
    // the result comes from how the lines were split.
    const auto expectedAll = [](DialogValues& v) {
        v.hscroll1 = 70;
        v.label1 = "70";
        v.list1 = { "/p/a.bmp" };
        v.option1 = false;
        v.option2 = true;
    };
    const Row rows[] = {
        { "LF only, no end on the last line", "opSpeed=70\n/p/a.bmp\nopRandom=1", expectedAll },
        { "CR only", "opSpeed=70\r/p/a.bmp\ropRandom=1\r", expectedAll },
        { "mixed, with empty lines between", "opSpeed=70\n\r\n/p/a.bmp\r\r\nopRandom=1\n", expectedAll },
        // CR LF is one line end: the failing line is the second, not the third.
        { "CR LF counts as one line end", "/p/a.bmp\r\nopSpeed=9999\r\n",
            [](DialogValues& v) { v.list1 = { "/p/a.bmp" }; }, 2 },
        { "LF CR is two line ends", "/p/a.bmp\n\ropSpeed=9999\r\n",
            [](DialogValues& v) { v.list1 = { "/p/a.bmp" }; }, 3 },
    };
    for (const Row& row : rows)
        check(row);
}

TEST(DialogReader, CountsCharactersNotBytesAndSurvivesInvalidText)
{
    // The value in the last row is written as two literals because a hex escape takes in all hex
    // digits that follow; joined, the 7 would become part of the escape instead of a character of
    // its own.
    const Row rows[] = {
        { "Japanese names", "/写真/月.bmp\r\n/音楽/星.mid\r\n/写真/月ｂｍｐ\r\n/写真/月.ｂｍｐ\r\n",
            [](DialogValues& v) {
                // The last two names end in full-width letters, with and without a plain dot
                // before them, and neither is listed.
                v.list1 = { "/写真/月.bmp" };
                v.list2 = { "/音楽/星.mid" };
            } },
        { "invalid bytes in names are kept as read", "/p/\xff\xfe.bmp\r\n/p/\xe6\x9c.wav\r\n\xc3.ICO\r\n",
            [](DialogValues& v) {
                // The damaged bytes stand before the extension and do not swallow it, so the last
                // three characters are still found. The lone byte before .ICO shows that this
                // holds at the start of a line too.
                v.list1 = { "/p/\xff\xfe.bmp", "\xc3.ICO" };
                v.list2 = { "/p/\xe6\x9c.wav" };
            } },
        { "a truncated sequence ends the file", "opSpeed=70\r\nopRmusic=\xe6\x9c",
            [](DialogValues& v) {
                // The tenth character of the last line is an invalid byte, thus none of 0, 1 and
                // 2, and the music options keep their state. This is no failure: the reading
                // completes.
                v.hscroll1 = 70;
                v.label1 = "70";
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
    example.gradient = true;
    // Holds a repeated name, a name with blanks around it and one beyond ASCII. All extensions are
    // in accepted forms, since an entry the reader drops could not come back.
    example.pictures = { "/p/a.bmp", " /p/blank around.WMF ", "/写真/月.ico", "/p/a.bmp" };
    example.music = { "/m/s.mid", "/m/t.WAV" };
    settings::WriterInput extremes;
    extremes.opBackColor = 0;
    extremes.opSpeed = kSpeedMax;
    extremes.pictureListOrder = false;
    extremes.option4 = false;
    extremes.option3 = true;
    settings::WriterInput silent;
    silent.opBackColor = 16777215;
    silent.opSpeed = kSpeedMin;
    silent.option4 = false;
    silent.option5 = true;

    for (const settings::WriterInput* in : { &example, &extremes, &silent }) {
        // The colour serves as the name of the case, so the inputs must have different colours for
        // a failure to be traced to one of them.
        SCOPED_TRACE(in->opBackColor);
        DialogValues values = initialValues();
        const auto result
            = settings::readForDialog(settings::write(*in, { 2026, 12, 21 }), values, kSpeedMin, kSpeedMax);
        EXPECT_TRUE(result.complete);
        EXPECT_EQ(values.picColor, in->opBackColor);
        EXPECT_EQ(values.check1, in->gradient);
        EXPECT_EQ(values.hscroll1, in->opSpeed);
        // The writer gets the speed as a number only; the label must be its plain decimal form.
        EXPECT_EQ(values.label1, std::to_string(in->opSpeed));
        EXPECT_EQ(values.option1, in->pictureListOrder);
        EXPECT_EQ(values.option2, !in->pictureListOrder);
        EXPECT_EQ(values.option5, in->option5);
        EXPECT_EQ(values.option3, in->option3);
        EXPECT_EQ(values.option4, in->option4);
        EXPECT_EQ(values.list1, in->pictures);
        EXPECT_EQ(values.list2, in->music);
    }
}

} // namespace
