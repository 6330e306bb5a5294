#pragma once

// The "Sequencer" device's synthesiser: one FluidSynth synthesiser for the
// life of the process, its soundfont loaded once with dynamic sample loading
// (only the instruments that sound are in memory), and one player for the
// piece that plays. The audio output renders it into SDL's audio stream.
//
// Contract:
// - setUp(), play(), halt() and the destructor are called on the GUI thread,
//   render() on SDL's audio thread; they exclude each other by a lock.
//   prepare() and loadSoundFont() may run on a thread of their own instead
//   of setUp(): once prepare() has returned, the other calls may be made
//   while loadSoundFont() runs. A play() made before the soundfont has
//   loaded sounds from its start once it has; where it fails to load, the
//   play cannot sound and render() reports it as ended.
// - No thread of its own: the player is timed by the samples rendered.
// - A piece ends after exactly the frames given to play(): the rest of that
//   buffer and every later one stays silent until the next play().

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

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
    // setUp() in two steps: the soundfont is chosen (the first of those
    // names that is a file; false when none is), then the synthesiser made
    // and the soundfont loaded (false when none loads; MIDI cannot sound
    // then).
    bool prepare(int sampleRate);
    bool loadSoundFont();
    // Whether MIDI can sound: a soundfont has loaded, or is loading.
    bool ready() const { return m_font.load() == Font::Loaded || m_font.load() == Font::Loading; }
    QString soundFont() const;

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
    enum class Font { None, Loading, Loaded, Failed };
    struct Request {
        QByteArray bytes;
        std::int64_t frames = 0;
        std::uint64_t play = 0;
    };

    // While the soundfont loads: the synthesiser with the first of m_fonts
    // that loads; the empty name when none does.
    QString makeSynthesizer();
    // With the lock held:
    bool start(const Request& request);
    void prepareChannels(const MidiFileInfo& info);
    void freePlayer();

    mutable std::mutex m_lock;
    std::mutex m_loading; // held while the soundfont loads
    std::atomic<Font> m_font { Font::None }; // changes under m_lock
    int m_sampleRate = 0;
    QStringList m_fonts; // the names to try, from the first that is a file
    std::optional<Request> m_waiting; // a play made while the soundfont loads
    std::uint64_t m_unheard = 0; // a play that cannot sound, for render() to report
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
    _fluid_player_t* m_player = nullptr;
    QString m_soundFont;
    std::uint64_t m_play = 0;
    std::int64_t m_framesLeft = 0;
};

} // namespace audio
