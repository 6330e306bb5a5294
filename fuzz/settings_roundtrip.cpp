// Whatever the dialog can hold, the writer writes and both readers read
// back exactly.

#include "settings/SettingsFile.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <span>
#include <string>
#include <vector>

namespace {

// Unlike assert, this check stays in builds that define NDEBUG; the abort makes libFuzzer keep the
// input that broke the rule.
void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

constexpr std::array<const char*, 15> kPictureExtensions = { "BMP", "Bmp", "bmp", "WMF", "Wmf", "wmf", "ICO",
    "Ico", "ico", "DIB", "Dib", "dib", "CUR", "Cur", "cur" };
constexpr std::array<const char*, 4> kMusicExtensions = { "MID", "WAV", "mid", "wav" };

// A list entry as the search window forms it: a path, no line break,
// ending in one of the extensions the readers know.
std::vector<std::string> entries(FuzzedDataProvider& in, std::span<const char* const> extensions)
{
    // A count of 0 leaves the list empty, so empty lists make the round trip too.
    std::vector<std::string> out(in.ConsumeIntegralInRange<std::size_t>(0, 8));
    for (std::string& entry : out) {
        std::string name = in.ConsumeRandomLengthString(40);
        // A line break left in the name would split one entry over two lines of the file. The name
        // may end up empty, which gives an entry such as "/.BMP".
        std::erase_if(name, [](char c) { return c == '\r' || c == '\n'; });
        // The range includes both its ends, hence size() - 1. Up to two trailing spaces follow the
        // extension, and the exact comparisons below fail if a reader trims them.
        entry = "/" + name + "."
            + extensions[in.ConsumeIntegralInRange<std::size_t>(0, extensions.size() - 1)]
            + std::string(in.ConsumeIntegralInRange(0, 2), ' ');
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Once the input runs out, the provider gives each range's lower end, so even an empty input
    // makes a complete set of values.
    FuzzedDataProvider in(data, size);
    // The sign counts: -999999999 and 2147483647 both take ten characters, while -1000000000 would
    // take eleven.
    settings::WriterInput w;
    // Colours up to ten characters long: what the dialog's reader can take.
    w.opBackColor = in.ConsumeIntegralInRange<std::int32_t>(-999999999, 2147483647);
    w.opBackColor2 = in.ConsumeBool();
    w.opSpeed = in.ConsumeIntegralInRange(settings::kSpeedMin, settings::kSpeedMax);
    w.opRandom = in.ConsumeBool();
    w.opRmusic = in.ConsumeIntegralInRange(0, 2);
    w.pictures = entries(in, kPictureExtensions);
    w.music = entries(in, kMusicExtensions);
    // The day is drawn without regard to the month, so 31 February reaches the writer as well.
    const settings::Date date { in.ConsumeIntegralInRange(1, 9999), in.ConsumeIntegralInRange(1, 12),
        in.ConsumeIntegralInRange(1, 31) };
    const std::string bytes = settings::write(w, date);

    settings::DialogValues v;
    const settings::DialogReadResult r = settings::readForDialog(bytes, v);
    require(r.complete, "the dialog's reader stopped");
    require(v.opBackColor == w.opBackColor, "colour");
    require(v.opBackColor2 == w.opBackColor2, "gradient");
    // The flag shows that the speed came from its line and is not a default that happens to match.
    require(v.opSpeed == w.opSpeed && v.hasOpSpeed, "speed");
    require(v.opRandom == w.opRandom, "picture order");
    require(v.opRmusic == w.opRmusic, "music mode");
    require(v.pictures == w.pictures && v.music == w.music, "dialog lists");

    const settings::ShowValues s = settings::readForShow(bytes);
    std::int32_t colour = 0;
    // The show keeps the colour as text, so it is converted before the comparison; a failed
    // conversion fails the check even when the colour is 0.
    require(settings::toInt32(s.opBackColor, colour) && colour == w.opBackColor, "show colour");
    require(s.opBackColor2 == (w.opBackColor2 ? "1" : "0"), "show gradient");
    // Comparing text is stricter than comparing numbers: "07" would not pass for 7.
    require(s.opSpeed == std::to_string(w.opSpeed), "show speed");
    require(s.opRandom == (w.opRandom ? 1 : 0), "show order");
    require(s.opRmusic == std::to_string(w.opRmusic), "show music mode");
    require(s.pictures == w.pictures && s.music == w.music, "show lists");
    return 0;
}
