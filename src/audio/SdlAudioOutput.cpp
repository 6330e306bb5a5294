// The process's audio output on SDL's audio device, opened by SDL2_mixer:
// WAVE files decoded whole into a chunk on one mixer channel, MIDI pieces
// through the one synthesiser of the process, rendered in place of
// SDL_mixer's music, so that both mix into the same stream.

#include "audio/AudioModule.h"
#include "audio/AudioOutput.h"
#include "audio/MidiSynth.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <SDL.h>
#include <SDL_mixer.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace audio {

namespace {

void warn(const char* what, const char* why)
{
    std::fprintf(stderr, "TSUKIMI3: %s: %s\n", what, why);
}

// 512 frames at 44100 Hz: a buffer lasts 11.6 ms, which bounds the silence
// between a piece's end and the next piece that the windows start on Done.
constexpr int kFrequency = 44100;
constexpr int kBufferFrames = 512;

class SdlAudioOutput final : public AudioOutput {
public:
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
    bool hasSynthesizer() const override { return m_synth && m_synth->ready(); }

    Piece load(Kind kind, const QByteArray& bytes, double midiSeconds) override
    {
        if (m_state != Output::Ready)
            return {};
        Loaded piece;
        if (kind == Kind::Midi) {
            if (!hasSynthesizer())
                return {};
            piece.midi = bytes;
            const double frames = std::ceil(midiSeconds * m_frequency);
            piece.frames = frames < 9.0e18 ? static_cast<std::int64_t>(frames) : INT64_MAX;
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
        if (it->second.chunk)
            Mix_FreeChunk(it->second.chunk);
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
        if (piece.chunk) {
            s_wave.store(play);
            if (Mix_PlayChannel(kChannel, piece.chunk, 0) < 0) {
                s_wave.store(0);
                warn("play", Mix_GetError());
                return 0;
            }
        } else if (!m_synth->play(piece.midi, piece.frames, play)) {
            warn("play", "the MIDI player refused the piece");
            return 0;
        }
        m_sounding = id;
        m_play = play;
        return play;
    }

    void halt() override
    {
        m_sounding = 0;
        s_wave.store(0);
        if (m_state != Output::Ready)
            return;
        Mix_HaltChannel(kChannel);
        m_synth->halt();
    }

    void awaitEnd(std::uint64_t play) override
    {
        if (play != m_play || m_sounding == 0)
            return;
        const bool midi = !m_pieces.at(m_sounding).chunk;
        while (midi ? m_synth->playing() == play : Mix_Playing(kChannel) != 0)
            SDL_Delay(1);
        m_sounding = 0;
    }

    void setFinishedHandler(FinishedHandler handler) override { m_finished = std::move(handler); }

    const MidiSynth* synth() const { return m_synth.get(); }

private:
    enum class Output { Unknown, Ready, Missing };
    struct Loaded {
        Mix_Chunk* chunk = nullptr; // a WAVE file
        QByteArray midi; // a MIDI file, and how many frames it sounds
        std::int64_t frames = 0;
    };

    void setUp()
    {
        m_state = Output::Missing;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            warn("no audio output", SDL_GetError());
            return;
        }
        if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
            warn("no audio output", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        Uint16 format = 0;
        Mix_QuerySpec(&m_frequency, &format, &m_channels);
        m_synth = std::make_unique<MidiSynth>();
        if (!m_synth->setUp(m_frequency))
            warn("MIDI synthesizer", "no soundfont could be loaded");
        s_armed.store(true);
        Mix_ChannelFinished(&SdlAudioOutput::onChannelFinished);
        Mix_HookMusic(&SdlAudioOutput::renderMidi, this);
        qAddPostRoutine(&SdlAudioOutput::shutDown);
        m_state = Output::Ready;
    }

    // Runs when the application object goes: the audio thread ends, the
    // synthesiser and its soundfont are freed, no hook posts any more.
    static void shutDown()
    {
        SdlAudioOutput& self = instance();
        s_armed.store(false);
        self.halt();
        Mix_HookMusic(nullptr, nullptr);
        Mix_ChannelFinished(nullptr);
        for (auto& [id, piece] : self.m_pieces)
            if (piece.chunk)
                Mix_FreeChunk(piece.chunk);
        self.m_pieces.clear();
        Mix_CloseAudio();
        self.m_synth.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        self.m_state = Output::Unknown;
    }

    void finished(std::uint64_t play)
    {
        if (play == m_play)
            m_sounding = 0;
        if (m_finished)
            m_finished(play);
    }

    // The hooks run on SDL's audio thread, or inside Mix_HaltChannel(). They
    // never call SDL_mixer: they hand the finished play's number to the GUI
    // thread.
    static void report(std::uint64_t play)
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (play == 0 || !app || !s_armed.load())
            return;
        QMetaObject::invokeMethod(
            app, [play] { instance().finished(play); }, Qt::QueuedConnection);
    }
    static void SDLCALL onChannelFinished(int) { report(s_wave.exchange(0)); }
    static void SDLCALL renderMidi(void* self, Uint8* stream, int bytes)
    {
        auto& output = *static_cast<SdlAudioOutput*>(self);
        const int frameBytes = output.m_channels * static_cast<int>(sizeof(std::int16_t));
        report(output.m_synth->render(
            reinterpret_cast<std::int16_t*>(stream), bytes / frameBytes, output.m_channels));
    }

    static constexpr int kChannel = 0; // WAVE files play on this mixer channel
    Output m_state = Output::Unknown;
    int m_frequency = kFrequency;
    int m_channels = 2;
    std::unique_ptr<MidiSynth> m_synth;
    std::map<int, Loaded> m_pieces;
    int m_lastPiece = 0;
    int m_sounding = 0; // the piece that plays, 0 for none
    std::uint64_t m_lastPlay = 0;
    std::uint64_t m_play = 0; // the play started last
    FinishedHandler m_finished;
    static inline std::atomic<std::uint64_t> s_wave { 0 }; // the WAVE play SDL sounds
    static inline std::atomic<bool> s_armed { false };
};

} // namespace

} // namespace audio

// The module's table: the output of the process and its soundfont queries.
extern "C" __attribute__((visibility("default"))) const audio::AudioModule* tsukimi3_audio_module()
{
    static const audio::AudioModule table {
        audio::AudioModule::kVersion,
        [] { return static_cast<audio::AudioOutput*>(&audio::SdlAudioOutput::instance()); },
        [] { return audio::MidiSynth::soundFontLoads(); },
        [] {
            const audio::MidiSynth* synth = audio::SdlAudioOutput::instance().synth();
            return synth ? synth->soundFont() : QString();
        },
    };
    return &table;
}
