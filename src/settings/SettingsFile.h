#pragma once

// The settings file "TSUKIMI3.001": one writer and two readers, as plain
// functions between the file's bytes and the values of the controls they
// feed. Text is UTF-8, the system code page here; the writer ends every
// line with CR LF. Each reader keeps its own rules.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

inline constexpr const char* kFileName = "TSUKIMI3.001";

struct Date {
    int year = 0, month = 0, day = 0;
};

// What the dialog's ＯＫ writes: the state of PicCOLOR, Check1, HScroll1,
// Option1/Option2, Option5/Option4/Option3, List1 and List2.
struct WriterInput {
    std::int32_t opBackColor = 0; // PicCOLOR's background colour, 00BBGGRR
    bool gradient = false; // Check1 checked
    int opSpeed = 50; // HScroll1's value
    bool pictureListOrder = true; // Option1 selected (else Option2)
    bool option5 = false; // "鳴らさない"
    bool option3 = false; // "ﾗﾝﾀﾞﾑに演奏"
    bool option4 = true; // "順番に演奏"
    std::vector<std::string> pictures; // List1, first to last
    std::vector<std::string> music; // List2, first to last
};

// The whole file, as bytes.
std::string write(const WriterInput& in, Date saved);

// The controls the dialog reader sets. The caller fills it with the dialog's
// initial values; the reader changes what its lines say.
struct DialogValues {
    std::int32_t picColor = 0; // PicCOLOR's background colour
    bool check1 = false; // Check1
    int hscroll1 = 50; // HScroll1's value
    std::string label1; // Label1's caption: empty until a speed is set
    bool option1 = true, option2 = false;
    bool option5 = false, option4 = true, option3 = false;
    std::vector<std::string> list1;
    std::vector<std::string> list2;
};

struct DialogReadResult {
    bool complete = true; // false when the reading stopped at a failure
    int stoppedAtLine = 0; // 1-based line of that failure, 0 when complete
};

// Applies the file's lines to values in file order and stops at the first
// failure (a colour or speed that is no number, a speed outside
// [speedMin, speedMax]); lines before it stay applied.
DialogReadResult readForDialog(std::string_view bytes, DialogValues& values, int speedMin, int speedMax);

// What the show reader keeps. Texts are as the file gave them (cut to the
// lengths the keys take); "has" tells whether a line of that key was seen.
struct ShowValues {
    std::vector<std::string> pictures; // lines as read, in file order
    std::vector<std::string> music;
    bool hasGradientFlag = false;
    std::string gradientFlag; // character 14 of "opBackColor2=" lines
    bool hasBackColor = false;
    std::string backColorText; // characters 13 to 22 of "opBackColor=" lines
    bool hasSpeed = false;
    std::string speedText; // characters 9 to 12 of "opSpeed=" lines
    bool hasOrder = false;
    int orderFlag = 0; // 1 random, 0 list order
    bool hasMusicMode = false;
    std::string musicMode; // character 10 of "opRmusic=" lines
};

ShowValues readForShow(std::string_view bytes);

// Conversion of a colour text to a 32-bit integer as the readers apply it.
// False when the text is no number or does not fit.
bool toInt32(std::string_view text, std::int32_t& out);

} // namespace settings
