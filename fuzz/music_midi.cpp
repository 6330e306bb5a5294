// The Standard MIDI file check and timing under libFuzzer: any bytes give
// either no file or a file with a finite, non-negative length.

#include "audio/MidiFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto info = audio::readMidiFile(std::span<const std::uint8_t>(data, size));
    if (info && !(std::isfinite(info->seconds) && info->seconds >= 0))
        std::abort();
    return 0;
}
