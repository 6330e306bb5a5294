#pragma once

// Where the multimedia devices' sound goes: the one audio output of the
// process, which sounds one piece at a time. The devices keep the commands,
// the flags, the errors and Done; an output only decodes a file, starts it,
// silences it and tells when it has played to its end.
//
// Contract:
// - Every call is made on the GUI thread, but for the first ready(), which
//   prepareAudioOutput() may make on a thread of its own; audioOutput()
//   waits for it, so no other call overlaps it. (The synthesiser's
//   soundfont may go on loading on that thread: see MidiSynth.h.)
// - ready() sets the output up on its first call and is false when there is
//   no audio output. hasSynthesizer(), valid after ready(), is whether MIDI
//   can sound (a soundfont was found; one that is still loading counts, and
//   one that then fails to load leaves the pieces started on it unheard,
//   each reported as finished).
// - The output's device can be lost while it runs (the sound server ends or
//   restarts, the card goes). A play on a lost device is silent from then
//   on and is reported as finished at its own length. The next ready() or
//   start() opens the device again; while that fails, ready() is false and
//   start() gives 0, and each later call tries again. Loaded pieces stay.
// - load() takes the bytes of a file already checked as its kind (a MIDI
//   file with its length by its own tempo map) and gives the piece's id, 0
//   when the output cannot decode it. A piece stays until unload().
// - start() silences what sounds and plays a piece once from its start. It
//   gives the play's number, never 0 for a play that started, 0 on failure.
// - halt() silences the output at once.
// - awaitEnd() blocks until the given play is over (or no longer sounding),
//   and never much longer than the piece's own length, even on a device
//   that stopped calling back.
// - The finished handler runs on the GUI thread through its event loop,
//   never inside a call of the output, with the number of a play that has
//   reached its end. A report may still arrive after halt() or a later
//   start() ended that play: the receiver compares the number with its own.

#include <QByteArray>
#include <cstdint>
#include <functional>

namespace audio {

class AudioOutput {
public:
    enum class Kind { Wave, Midi };
    struct Piece {
        int id = 0; // 0: the output cannot decode the file
        bool silent = false; // a piece without samples: over as soon as it starts
    };
    using FinishedHandler = std::function<void(std::uint64_t play)>;

    virtual ~AudioOutput() = default;

    virtual bool ready() = 0;
    virtual bool hasSynthesizer() const = 0;

    virtual Piece load(Kind kind, const QByteArray& bytes, double midiSeconds) = 0;
    virtual void unload(int piece) = 0;

    virtual std::uint64_t start(int piece) = 0;
    virtual void halt() = 0;
    virtual void awaitEnd(std::uint64_t play) = 0;

    virtual void setFinishedHandler(FinishedHandler handler) = 0;
};

// The output of the process: SDL's, from the audio module, which is loaded
// on the first call (an output that is never ready when it cannot be),
// unless a test has put another output in its place.
AudioOutput& audioOutput();

// Loads the audio module and sets its output up (SDL's device, the
// synthesiser and its soundfont) on a thread of its own, so that a device
// opened later finds it ready. audioOutput() waits for the output, not for
// the soundfont, which goes on loading on that thread.
void prepareAudioOutput();

// For tests: the devices sound through output from now on; nullptr puts
// SDL's back. Only while no device is open.
void useAudioOutput(AudioOutput* output);

} // namespace audio
