#pragma once

// What the sequencer needs to know of a Standard MIDI file before it plays
// it: whether it is one at all, how long it plays, and which channels sound
// with which instruments.

#include <cstdint>
#include <optional>
#include <span>

namespace audio {

struct MidiFileInfo {
    int format = 0; // 0 or 1
    int tracks = 0; // MTrk chunks read
    double seconds = 0; // from the start to the last event of the longest track
    // Bit c for MIDI channel c (0 to 15): notes sound on it; a note sounds
    // on it with the instrument the channel starts with, before any program
    // change of the channel (one in another track at the same tick counts
    // as after it).
    std::uint16_t channelsWithNotes = 0;
    std::uint16_t notesOnFirstProgram = 0;
};

// Reads a Standard MIDI file of format 0 or 1 from its bytes: the header,
// every chunk, every event of every track and the tempo map. Gives nothing
// for anything else: another kind of file, format 2, a chunk or an event
// that runs past its end, an event that is not allowed in a file. Chunks of
// unknown kinds are skipped. Never reads outside bytes.
std::optional<MidiFileInfo> readMidiFile(std::span<const std::uint8_t> bytes);

} // namespace audio
