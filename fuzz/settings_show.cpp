// The show's reader on any bytes: no crash, texts cut to their lengths in
// whole characters, their numbers read alike as whole and as real numbers,
// and its lists survive being written and read again.

#include "settings/SettingsFile.h"
#include "settings/Text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const settings::ShowValues v = settings::readForShow(bytes);

    // A character is at most four bytes.
    require(v.opBackColor2.size() <= 4 && v.opRmusic.size() <= 4, "one-character values");
    require(v.opBackColor.size() <= 40 && v.opSpeed.size() <= 16, "cut values");
    require(v.opRandom == 0 || v.opRandom == 1, "order flag");
    require(v.hasOpBackColor || v.opBackColor.empty(), "colour text without its line");
    require(bytes.find(v.opBackColor) != std::string_view::npos, "colour text not from the file");
    std::int32_t colour = 0;
    (void)settings::toInt32(v.opBackColor, colour);
    // The show reads its cells as real numbers, the readers as whole ones:
    // both agree on what is a number, and the whole one lies within a half
    // of the real one.
    for (const std::string_view text : { v.opBackColor, v.opSpeed, v.opRmusic }) {
        const auto whole = settings::roundedInteger(
            text, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
        const std::optional<double> real = settings::numberOf(text);
        require(!whole || real, "a whole number that is no real number");
        require(!whole || std::fabs(*real - static_cast<double>(*whole)) <= 0.5 + std::fabs(*real) * 1e-15,
            "the whole number is not the real one rounded");
    }

    settings::WriterInput in;
    in.pictures = v.pictures;
    in.music = v.music;
    const settings::ShowValues again = settings::readForShow(settings::write(in, { 2026, 12, 21 }));
    require(again.pictures == v.pictures, "pictures do not survive the writer");
    require(again.music == v.music, "music does not survive the writer");
    return 0;
}
