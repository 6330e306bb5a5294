// The process's audio output over SDL2_mixer: WAVE files decoded whole into
// a chunk on one mixer channel, MIDI pieces on SDL_mixer's music stream.

#include "platform/AudioOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMetaObject>
#include <QString>
#include <QTimer>
#include <SDL.h>
#include <SDL_mixer.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <utility>

namespace platform {

namespace {

// The first of these that exists is the sequencer's soundfont. SDL_mixer's
// own SDL_SOUNDFONTS is ignored on Debian unless forced, so it is set here.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};

void warn(const char* what, const char* why)
{
    std::fprintf(stderr, "TSUKIMI3: %s: %s\n", what, why);
}

class SdlAudioOutput final : public AudioOutput {
public:
    SdlAudioOutput()
    {
        m_midiEnd.setSingleShot(true);
        m_midiEnd.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_midiEnd, &QTimer::timeout, [this] { midiEnded(); });
    }

    static SdlAudioOutput& instance()
    {
        static SdlAudioOutput output;
        return output;
    }

    bool ready() override
    {
        if (m_state == Output::Unknown)
            setUp();
        return m_state == Output::Ready;
    }
    bool hasSynthesizer() const override { return m_midi; }

    Piece load(Kind kind, const QByteArray& bytes, double midiSeconds) override
    {
        if (m_state != Output::Ready)
            return {};
        Loaded piece;
        if (kind == Kind::Midi) {
            piece.bytes = bytes; // SDL_mixer's synthesizer reads from it while it plays
            piece.music = Mix_LoadMUSType_RW(
                SDL_RWFromConstMem(piece.bytes.constData(), static_cast<int>(piece.bytes.size())), MUS_MID,
                1);
            if (!piece.music) {
                warn("MIDI synthesizer", Mix_GetError());
                return {};
            }
            piece.seconds = midiSeconds;
        } else {
            // SDL's own WAVE decoder: it knows more formats than SDL_mixer's
            // streaming one (ADPCM, padded chunks, an empty data chunk). The
            // chunk keeps its own copy of the samples.
            SDL_RWops* source = SDL_RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size()));
            piece.chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
            if (!piece.chunk)
                return {};
        }
        const int id = ++m_lastPiece;
        const bool silent = piece.chunk && piece.chunk->alen == 0;
        m_pieces.emplace(id, std::move(piece));
        return { id, silent };
    }

    void unload(int id) override
    {
        const auto it = m_pieces.find(id);
        if (it == m_pieces.end())
            return;
        if (m_sounding == id)
            halt();
        free(it->second);
        m_pieces.erase(it);
    }

    std::uint64_t start(int id) override
    {
        halt();
        const auto it = m_pieces.find(id);
        if (it == m_pieces.end())
            return 0;
        const Loaded& piece = it->second;
        const std::uint64_t play = ++m_lastPlay;
        s_playing.store(play);
        if (piece.music ? Mix_PlayMusic(piece.music, 1) != 0
                        : Mix_PlayChannel(kChannel, piece.chunk, 0) < 0) {
            s_playing.store(0);
            warn("play", Mix_GetError());
            return 0;
        }
        m_sounding = id;
        m_play = play;
        if (piece.music) {
            const double ms = std::ceil(piece.seconds * 1000.0);
            m_midiMs = ms < std::numeric_limits<int>::max() ? static_cast<int>(ms)
                                                            : std::numeric_limits<int>::max();
            m_playClock.start();
            m_midiEnd.start(m_midiMs);
        }
        return play;
    }

    void halt() override
    {
        m_midiEnd.stop();
        m_sounding = 0;
        s_playing.store(0);
        if (m_state != Output::Ready)
            return;
        Mix_HaltMusic();
        Mix_HaltChannel(kChannel);
    }

    void awaitEnd(std::uint64_t play) override
    {
        if (play != m_play)
            return;
        const auto it = m_pieces.find(m_sounding);
        while (it != m_pieces.end() && m_sounding == it->first) {
            const bool over
                = it->second.music ? m_playClock.elapsed() >= m_midiMs : Mix_Playing(kChannel) == 0;
            if (over) {
                halt();
                break;
            }
            SDL_Delay(2);
        }
    }

    void setFinishedHandler(FinishedHandler handler) override { m_finished = std::move(handler); }

private:
    enum class Output { Unknown, Ready, Missing };
    struct Loaded {
        Mix_Music* music = nullptr;
        Mix_Chunk* chunk = nullptr;
        QByteArray bytes;
        double seconds = 0;
    };

    static void free(Loaded& piece)
    {
        if (piece.music)
            Mix_FreeMusic(piece.music);
        if (piece.chunk)
            Mix_FreeChunk(piece.chunk);
        piece = {};
    }

    void setUp()
    {
        m_state = Output::Missing;
        for (const char* font : kSoundFonts) {
            if (QFileInfo::exists(QString::fromUtf8(font))) {
                Mix_SetSoundFonts(font);
                break;
            }
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            warn("no audio output", SDL_GetError());
            return;
        }
        Mix_Init(MIX_INIT_MID);
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            warn("no audio output", Mix_GetError());
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        // Mix_Init reports MIDI support even without a soundfont; this does not.
        m_midi = Mix_HasMusicDecoder("MIDI");
        s_armed.store(true);
        Mix_HookMusicFinished(&SdlAudioOutput::onMusicFinished);
        Mix_ChannelFinished(&SdlAudioOutput::onChannelFinished);
        qAddPostRoutine(&SdlAudioOutput::shutDown);
        m_state = Output::Ready;
    }

    // Runs when the application object goes: no hook may post to it later.
    static void shutDown()
    {
        SdlAudioOutput& self = instance();
        s_armed.store(false);
        Mix_HookMusicFinished(nullptr);
        Mix_ChannelFinished(nullptr);
        self.halt();
        for (auto& [id, piece] : self.m_pieces)
            free(piece);
        self.m_pieces.clear();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        self.m_state = Output::Unknown;
    }

    // A MIDI piece ends at the time of its last event: SDL_mixer's
    // synthesizer would report it seconds later.
    void midiEnded()
    {
        const std::uint64_t play = m_play;
        halt();
        if (m_finished)
            m_finished(play);
    }

    void finished(std::uint64_t play)
    {
        if (play == m_play)
            m_sounding = 0;
        if (m_finished)
            m_finished(play);
    }

    // The hooks run on SDL's audio thread, or inside Mix_HaltMusic(). They
    // never call SDL_mixer: they hand the finished play's number to the GUI
    // thread.
    static void SDLCALL onChannelFinished(int) { onMusicFinished(); }
    static void SDLCALL onMusicFinished()
    {
        if (!s_armed.load())
            return;
        const std::uint64_t play = s_playing.exchange(0);
        QCoreApplication* app = QCoreApplication::instance();
        if (play == 0 || !app)
            return;
        QMetaObject::invokeMethod(
            app, [play] { instance().finished(play); }, Qt::QueuedConnection);
    }

    static constexpr int kChannel = 0; // WAVE files play on this mixer channel
    Output m_state = Output::Unknown;
    bool m_midi = false;
    std::map<int, Loaded> m_pieces;
    int m_lastPiece = 0;
    int m_sounding = 0; // the piece that plays, 0 for none
    std::uint64_t m_lastPlay = 0;
    std::uint64_t m_play = 0; // the play started last
    FinishedHandler m_finished;
    QTimer m_midiEnd; // ends a MIDI piece at its last event
    QElapsedTimer m_playClock;
    int m_midiMs = 0;
    static inline std::atomic<std::uint64_t> s_playing { 0 }; // the play SDL sounds
    static inline std::atomic<bool> s_armed { false };
};

AudioOutput* g_output = nullptr;

} // namespace

AudioOutput& audioOutput()
{
    return g_output ? *g_output : SdlAudioOutput::instance();
}

void useAudioOutput(AudioOutput* output)
{
    g_output = output;
}

} // namespace platform
