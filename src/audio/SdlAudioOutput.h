#pragma once

// What SDL's audio output tells about its MIDI synthesiser, for tests and
// benchmarks: nothing before the audio module is loaded. GUI thread.

#include <QString>

namespace audio {

// How many times this process has loaded a soundfont.
int soundFontLoads();

// The soundfont that the synthesiser plays with; empty before the first
// "open" or when none could be loaded.
QString soundFontInUse();

} // namespace audio
