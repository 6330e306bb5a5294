#pragma once

// The check the "WaveAudio" device makes before it hands a file's bytes to
// SDL's WAVE decoder. No Qt.

#include <cstdint>
#include <span>

namespace audio {

// True when bytes begin with a RIFF/WAVE header and every chunk after it
// lies within the bytes. SDL's decoder takes a chunk's length as given and
// allocates it before it reads, so a damaged length (a "data" chunk of 4 GB
// in a file of 4 KB) would cost that much memory before the file is refused.
bool isWaveFile(std::span<const std::uint8_t> bytes);

} // namespace audio
