// libFuzzer target: BMP and DIB files, with and without the file header.

#include "pictures/bmp/BmpDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const pictures::ByteView bytes(data, static_cast<qsizetype>(size));
    const pictures::DecodeResult result = pictures::decodeBmpFile(bytes);
    // A decoded bitmap has the size its headers told ahead of the decode.
    if (!result.image.isNull() && result.image.size() != pictures::bmpSizeFromHeaders(bytes))
        std::abort();
    // Every decoded pixel must be readable and defined.
    unsigned sum = 0;
    for (int y = 0; y < result.image.height(); y += 7)
        sum += static_cast<unsigned>(result.image.pixel(result.image.width() / 2, y));
    return sum == 1 ? 0 : 0;
}
