#pragma once

// The settings file "TSUKIMI3.001": one writer and two readers, as plain
// functions between the file's bytes and structs whose fields carry the
// file's keys (opBackColor, opBackColor2, opSpeed, opRandom, opRmusic); the
// windows map them to and from their controls. Text is UTF-8, the system code
// page here; the writer ends every line with CR LF. Each reader keeps its own
// rules.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

inline constexpr const char* kFileName = "TSUKIMI3.001";

// The speed's range: the range of the dialog's scroll bar HScroll1, and the
// speeds the dialog's reader accepts. From 0, the scroll bar's own lower
// bound: a saved file may hold "opSpeed=0" (the show then stands still), and
// a bound above it would stop the reading there and lose every list entry
// after it at the next ＯＫ.
inline constexpr int kSpeedMin = 0;
inline constexpr int kSpeedMax = 100;

struct Date {
    int year = 0, month = 0, day = 0;
};

// What the dialog's ＯＫ writes (opDate is the day of saving).
struct WriterInput {
    std::int32_t opBackColor = 0; // 00BBGGRR
    bool opBackColor2 = false; // the gradient
    int opSpeed = 50;
    bool opRandom = false; // pictures at random, else in list order
    int opRmusic = 1; // 0 no music, 1 in list order, 2 at random
    std::vector<std::string> pictures; // the "[Bmp Data]" entries, first to last
    std::vector<std::string> music; // the "[Midi Wave Data]" entries, first to last
};

// The whole file, as bytes.
std::string write(const WriterInput& in, Date saved);

// What the dialog reader keeps. The caller fills it with the values of the
// dialog's controls as they start; the reader changes what its lines say.
struct DialogValues {
    std::int32_t opBackColor = 0;
    bool opBackColor2 = false; // "opBackColor2=1" sets it; no line clears it
    int opSpeed = 50;
    bool hasOpSpeed = false; // a speed line was applied
    bool opRandom = false;
    int opRmusic = 1; // 0, 1 or 2
    std::vector<std::string> pictures;
    std::vector<std::string> music;
};

struct DialogReadResult {
    bool complete = true; // false when the reading stopped at a failure
    int stoppedAtLine = 0; // 1-based line of that failure, 0 when complete
};

// Applies the file's lines to values in file order and stops at the first
// failure (a colour or speed that is no number, a speed outside
// [kSpeedMin, kSpeedMax]); lines before it stay applied.
DialogReadResult readForDialog(std::string_view bytes, DialogValues& values);

// What the show reader keeps. Texts are as the file gave them (cut to the
// lengths the keys take); "has" tells whether a line of that key was seen.
struct ShowValues {
    std::vector<std::string> pictures; // lines as read, in file order
    std::vector<std::string> music;
    bool hasOpBackColor2 = false;
    std::string opBackColor2; // character 14 of "opBackColor2=" lines
    bool hasOpBackColor = false;
    std::string opBackColor; // characters 13 to 22 of "opBackColor=" lines
    bool hasOpSpeed = false;
    std::string opSpeed; // characters 9 to 12 of "opSpeed=" lines
    bool hasOpRandom = false;
    int opRandom = 0; // 1 random, 0 list order
    bool hasOpRmusic = false;
    std::string opRmusic; // character 10 of "opRmusic=" lines
};

ShowValues readForShow(std::string_view bytes);

// Conversion of a colour text to a 32-bit integer as the readers apply it.
// False when the text is no number or does not fit.
bool toInt32(std::string_view text, std::int32_t& out);

} // namespace settings
