// libFuzzer target: icon and cursor files.

#include "pictures/icon/IconDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pictures::ByteView bytes(data, static_cast<qsizetype>(size));
    const pictures::DecodeResult result = pictures::decodeIcon(bytes);
    // A decoded icon has the size its directory and headers told ahead.
    if (!result.image.isNull() && result.image.size() != pictures::iconSizeFromHeaders(bytes))
        std::abort();
    unsigned sum = 0;
    for (int y = 0; y < result.image.height(); ++y)
        sum += static_cast<unsigned>(result.image.pixel(result.image.width() - 1, y));
    return sum == 1 ? 0 : 0;
}
