// The "Sequencer" device's path for a file's bytes under libFuzzer: the
// Standard MIDI file check and timing, then the synthesiser's player on the
// bytes the check lets through, rendered for a few of the output's buffers
// (the player reads the whole file on its first buffer). No sound output:
// the frames go nowhere. Any bytes give either no file or a file with a
// finite, non-negative length that the player takes or refuses, never a
// crash or an allocation beyond what the bytes hold.

#include "audio/MidiFile.h"
#include "audio/MidiSynth.h"

#include <QByteArray>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

constexpr int kFrequency = 44100;
constexpr int kBufferFrames = 512; // as the output's
constexpr int kBuffers = 4;

audio::MidiSynth& synth()
{
    static audio::MidiSynth s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!synth().setUp(kFrequency)) {
        std::fprintf(stderr, "fuzz_music_midi: no soundfont loads, so the player cannot be fuzzed\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto info = audio::readMidiFile(std::span<const std::uint8_t>(data, size));
    if (!info)
        return 0;
    if (!(std::isfinite(info->seconds) && info->seconds >= 0))
        std::abort();
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!synth().play(bytes, std::int64_t { kBuffers } * kBufferFrames, 1))
        return 0;
    std::array<std::int16_t, std::size_t { 2 } * kBufferFrames> stream {};
    for (int i = 0; i < kBuffers; ++i)
        synth().render(stream.data(), kBufferFrames, 2);
    synth().halt();
    return 0;
}
