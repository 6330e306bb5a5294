// The "WaveAudio" device's check of a file, then SDL's WAVE decoder, which
// the device uses, on the bytes the check lets through: any bytes give a
// decoded sound or a refusal, never a crash or an allocation beyond what
// the bytes hold.

#include "audio/WaveFile.h"

#include <SDL.h>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!audio::isWaveFile({ data, size }))
        return 0;
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (SDL_LoadWAV_RW(source, 1, &spec, &buffer, &length))
        SDL_FreeWAV(buffer);
    return 0;
}
