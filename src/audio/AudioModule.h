#pragma once

// The audio module: SDL's audio output with its MIDI synthesiser, built as a
// shared object of its own (tsukimi3-audio.so) and loaded only when a
// multimedia device first needs the output. SDL2_mixer, libfluidsynth and
// their codec and sound-server libraries are mapped into the process then,
// not when it starts, and not at all in a show without music.

#include "process/BuildId.h"
#include "process/Modules.h"

#include <QString>

namespace audio {

class AudioOutput;

// What the module offers, behind the head that the loader checks
// (process/Modules.h).
struct AudioModule {
    process::ModuleHead head { process::kBuildId };
    AudioOutput* (*output)() = nullptr;
    int (*soundFontLoads)() = nullptr;
    QString (*soundFontInUse)() = nullptr;
    // The output's ready() without its soundfont, then the soundfont: for a
    // thread that brings the output up ahead.
    bool (*readyAhead)() = nullptr;
    void (*loadSoundFont)() = nullptr;
};

// The name of the module's one exported function, which gives its table.
inline constexpr char kAudioModuleEntry[] = "tsukimi3_audio_entry";

} // namespace audio
