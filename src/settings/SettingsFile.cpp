// The settings file's writer and its two readers. The readers share the
// line and list tests; their key rules stay apart because the dialog and the
// show keep different values from the same lines.

#include "settings/SettingsFile.h"

#include "settings/Text.h"

#include <array>
#include <cstdio>
#include <limits>

namespace settings {

namespace {

constexpr std::array<std::string_view, 15> kPictureExtensions = { "BMP", "Bmp", "bmp", "WMF", "Wmf", "wmf",
    "ICO", "Ico", "ico", "DIB", "Dib", "dib", "CUR", "Cur", "cur" };
constexpr std::array<std::string_view, 4> kMusicExtensions = { "MID", "WAV", "mid", "wav" };

// The extensions are ASCII, and an ASCII byte is always a character of its
// own in UTF-8, so comparing the last three bytes compares the last three
// characters.
template <std::size_t N>
bool endsInOneOf(std::string_view t, const std::array<std::string_view, N>& extensions)
{
    if (t.size() < 3)
        return false;
    const std::string_view last = t.substr(t.size() - 3);
    for (std::string_view e : extensions) {
        if (last == e)
            return true;
    }
    return false;
}

// The list tests both readers make, each independently of the other.
template <typename Pictures, typename Music>
void addToLists(std::string_view line, std::string_view t, Pictures& pictures, Music& music)
{
    if (endsInOneOf(t, kPictureExtensions))
        pictures.emplace_back(line);
    if (endsInOneOf(t, kMusicExtensions))
        music.emplace_back(line);
}

// The value after a key prefix: characters from just after the prefix on,
// at most count of them. Prefixes are ASCII, one character per byte.
std::string_view valueAfter(std::string_view t, std::string_view prefix, std::size_t count)
{
    return characters(t.substr(prefix.size()), 1, count);
}

void appendLine(std::string& out, std::string_view text)
{
    out.append(text);
    out.append("\r\n");
}

// The format has no escaping: a line break inside an entry would split it
// into lines that the readers take for other entries or keys.
bool fitsOnOneLine(std::string_view entry)
{
    return entry.find_first_of("\r\n") == std::string_view::npos;
}

// Applies one key line; false when its value fails.
bool applyDialogKey(std::string_view t, DialogValues& v)
{
    if (t.starts_with("opBackColor=")) {
        std::int32_t colour = 0;
        if (!toInt32(valueAfter(t, "opBackColor=", 10), colour))
            return false;
        v.opBackColor = colour;
    }
    if (t.starts_with("opBackColor2=1"))
        v.opBackColor2 = true;
    if (t.starts_with("opSpeed=")) {
        const auto speed = roundedInteger(valueAfter(t, "opSpeed=", 4),
            std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
        if (!speed || *speed < kSpeedMin || *speed > kSpeedMax)
            return false;
        v.opSpeed = static_cast<int>(*speed);
        v.hasOpSpeed = true;
    }
    if (t.starts_with("opRandom="))
        v.opRandom = valueAfter(t, "opRandom=", 1) == "1";
    if (t.starts_with("opRmusic=")) {
        const std::string_view mode = valueAfter(t, "opRmusic=", 1);
        if (mode == "2" || mode == "1" || mode == "0")
            v.opRmusic = mode[0] - '0';
    }
    return true;
}

void applyShowKey(std::string_view t, ShowValues& v)
{
    if (t.starts_with("opBackColor2=")) {
        v.hasOpBackColor2 = true;
        v.opBackColor2 = valueAfter(t, "opBackColor2=", 1);
    }
    if (t.starts_with("opBackColor=")) {
        v.hasOpBackColor = true;
        v.opBackColor = valueAfter(t, "opBackColor=", 10);
    }
    if (t.starts_with("opSpeed=")) {
        v.hasOpSpeed = true;
        v.opSpeed = valueAfter(t, "opSpeed=", 4);
    }
    if (t.starts_with("opRandom=")) {
        // Compared as a number with 1: of single characters only "1" is 1.
        v.hasOpRandom = true;
        v.opRandom = valueAfter(t, "opRandom=", 1) == "1" ? 1 : 0;
    }
    if (t.starts_with("opRmusic=")) {
        v.hasOpRmusic = true;
        v.opRmusic = valueAfter(t, "opRmusic=", 1);
    }
}

} // namespace

std::string write(const WriterInput& in, Date saved)
{
    std::string out;
    char date[64];
    std::snprintf(date, sizeof date, "opDate=%04d/%02d/%02d", saved.year, saved.month, saved.day);
    appendLine(out, "[Screen Option]");
    appendLine(out, date);
    appendLine(out, "opBackColor=" + std::to_string(in.opBackColor));
    appendLine(out, in.opBackColor2 ? "opBackColor2=1" : "opBackColor2=0");
    appendLine(out, "opSpeed=" + std::to_string(in.opSpeed));
    appendLine(out, in.opRandom ? "opRandom=1" : "opRandom=0");
    appendLine(out, "opRmusic=" + std::to_string(in.opRmusic));
    appendLine(out, "[Bmp Data]");
    for (const std::string& entry : in.pictures) {
        if (fitsOnOneLine(entry))
            appendLine(out, entry);
    }
    appendLine(out, "[Midi Wave Data]");
    for (const std::string& entry : in.music) {
        if (fitsOnOneLine(entry))
            appendLine(out, entry);
    }
    return out;
}

DialogReadResult readForDialog(std::string_view bytes, DialogValues& values)
{
    DialogReadResult result;
    forEachLine(bytes, [&](std::string_view line, int number) {
        const std::string_view t = trimmedOfSpaces(line);
        addToLists(line, t, values.pictures, values.music);
        if (applyDialogKey(t, values))
            return true;
        result.complete = false;
        result.stoppedAtLine = number;
        return false;
    });
    return result;
}

ShowValues readForShow(std::string_view bytes)
{
    ShowValues values;
    forEachLine(bytes, [&](std::string_view line, int) {
        const std::string_view t = trimmedOfSpaces(line);
        addToLists(line, t, values.pictures, values.music);
        applyShowKey(t, values);
        return true;
    });
    return values;
}

bool toInt32(std::string_view text, std::int32_t& out)
{
    const auto value = roundedInteger(
        text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    if (!value)
        return false;
    out = static_cast<std::int32_t>(*value);
    return true;
}

} // namespace settings
