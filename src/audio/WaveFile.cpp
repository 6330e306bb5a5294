/*
 * Steps from chunk header to chunk header by the stated lengths, reading no contents, and refuses
 * the first length that overruns the bytes.
 */
#include "audio/WaveFile.h"

#include <cstring>

namespace audio {

bool isWaveFile(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0
        || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    std::uint64_t pos = 12;
    const std::uint64_t size = bytes.size();
    while (pos + 8 <= size) {
        const std::uint8_t* b = bytes.data() + pos;
        const std::uint64_t length = std::uint64_t(b[4]) | std::uint64_t(b[5]) << 8
            | std::uint64_t(b[6]) << 16 | std::uint64_t(b[7]) << 24;
        // In 64 bits the sum cannot wrap, even for length 0xFFFFFFFF.
        if (pos + 8 + length > size)
            return false;
        pos += 8 + length + (length & 1); // chunks are padded to an even length
    }
    return true;
}

} // namespace audio
