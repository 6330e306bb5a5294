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
    std::vector<std::string> out(in.ConsumeIntegralInRange<std::size_t>(0, 8));
    for (std::string& entry : out) {
        std::string name = in.ConsumeRandomLengthString(40);
        std::erase_if(name, [](char c) { return c == '\r' || c == '\n'; });
        entry = "/" + name + "."
            + extensions[in.ConsumeIntegralInRange<std::size_t>(0, extensions.size() - 1)]
            + std::string(in.ConsumeIntegralInRange(0, 2), ' ');
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    settings::WriterInput w;
    // Colours up to ten characters long: what the dialog's reader can take.
    w.opBackColor = in.ConsumeIntegralInRange<std::int32_t>(-999999999, 2147483647);
    w.gradient = in.ConsumeBool();
    w.opSpeed = in.ConsumeIntegralInRange(1, 100);
    w.pictureListOrder = in.ConsumeBool();
    const int music = in.ConsumeIntegralInRange(0, 2);
    w.option5 = music == 0;
    w.option4 = music == 1;
    w.option3 = music == 2;
    w.pictures = entries(in, kPictureExtensions);
    w.music = entries(in, kMusicExtensions);
    const settings::Date date { in.ConsumeIntegralInRange(1, 9999), in.ConsumeIntegralInRange(1, 12),
        in.ConsumeIntegralInRange(1, 31) };
    const std::string bytes = settings::write(w, date);

    settings::DialogValues v;
    const settings::DialogReadResult r = settings::readForDialog(bytes, v, 1, 100);
    require(r.complete, "the dialog's reader stopped");
    require(v.picColor == w.opBackColor, "colour");
    require(v.check1 == w.gradient, "gradient");
    require(v.hscroll1 == w.opSpeed && v.label1 == std::to_string(w.opSpeed), "speed");
    require(v.option1 == w.pictureListOrder && v.option2 != w.pictureListOrder, "picture order");
    require(v.option5 == w.option5 && v.option4 == w.option4 && v.option3 == w.option3, "music mode");
    require(v.list1 == w.pictures && v.list2 == w.music, "dialog lists");

    const settings::ShowValues s = settings::readForShow(bytes);
    std::int32_t colour = 0;
    require(settings::toInt32(s.backColorText, colour) && colour == w.opBackColor, "show colour");
    require(s.gradientFlag == (w.gradient ? "1" : "0"), "show gradient");
    require(s.speedText == std::to_string(w.opSpeed), "show speed");
    require(s.orderFlag == (w.pictureListOrder ? 0 : 1), "show order");
    require(s.musicMode == std::to_string(music), "show music mode");
    require(s.pictures == w.pictures && s.music == w.music, "show lists");
    return 0;
}
