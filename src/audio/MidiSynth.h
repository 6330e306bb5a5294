#pragma once

// The "Sequencer" device's synthesiser: one FluidSynth synthesiser for the
// life of the process, its soundfont loaded once with dynamic sample loading
// (only the instruments that sound are in memory), and one player for the
// piece that plays. The audio output renders it into SDL's audio stream.
//
// Contract:
// - setUp(), play(), halt() and the destructor are called on the GUI thread,
//   render() on SDL's audio thread; they exclude each other by a lock.
// - No thread of its own: the player is timed by the samples rendered.
// - A piece ends after exactly the frames given to play(): the rest of that
//   buffer and every later one stays silent until the next play().

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <mutex>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;

namespace audio {

struct MidiFileInfo;

class MidiSynth {
public:
    MidiSynth() = default;
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;
    ~MidiSynth(); // frees the player, the synthesiser and the soundfont

    // Makes the synthesiser for the output's sample rate and loads the first
    // soundfont that loads: those SDL_SOUNDFONTS names (separated by ':' or
    // ';') where it is set, else the system's default GM, TimGM6mb,
    // FluidR3_GM. False when none loads; MIDI cannot sound then.
    bool setUp(int sampleRate);
    bool ready() const { return m_synth != nullptr; }
    QString soundFont() const { return m_soundFont; }

    // Starts a checked Standard MIDI file from its beginning on a new player,
    // every channel as after a reset; it sounds for frames.
    // False when the player cannot take the file.
    bool play(const QByteArray& bytes, std::int64_t frames, std::uint64_t play);
    // Silences at once (all notes off, all sounds off) and frees the player.
    void halt();
    // The play that sounds, 0 for none.
    std::uint64_t playing() const;

    // Audio thread: adds the next frames of the piece to stream (16-bit
    // interleaved, channels per frame). Gives the play's number when the
    // piece reached its end in this buffer, else 0.
    std::uint64_t render(std::int16_t* stream, int frames, int channels);

    // Soundfonts loaded by the synthesisers of this process so far.
    static int soundFontLoads();

private:
    // With the lock held:
    void prepareChannels(const MidiFileInfo& info);
    void freePlayer();

    mutable std::mutex m_lock;
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
    _fluid_player_t* m_player = nullptr;
    QString m_soundFont;
    std::uint64_t m_play = 0;
    std::int64_t m_framesLeft = 0;
};

} // namespace audio
