// The "WaveAudio" device's path for a file's bytes under libFuzzer: its
// check, then SDL_mixer's load of the bytes the check lets through into a
// chunk in the output's format, as the device loads a piece, on SDL's dummy
// audio driver. Any bytes give a chunk or a refusal, never a crash or an
// allocation beyond what the bytes hold.

#include "audio/WaveFile.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The output the device opens, without a sound card.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 512) != 0) {
        std::fprintf(stderr, "fuzz_music_wave: no audio output: %s\n", SDL_GetError());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!audio::isWaveFile({ data, size }))
        return 0;
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr)
        Mix_FreeChunk(chunk);
    return 0;
}
