// The process's audio output on SDL's audio device, opened by SDL2_mixer:
// WAVE files decoded whole into a chunk on one mixer channel, MIDI pieces
// through the one synthesiser of the process, rendered in place of
// SDL_mixer's music, so that both mix into the same stream. A device that
// SDL reports lost (the sound server went away) is closed on a thread of its
// own and opened again for the next piece.

#include "audio/AudioModule.h"
#include "audio/AudioOutput.h"
#include "audio/MidiSynth.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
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
// How long past its own length a play may take before a wait for its end
// gives up: a live device reports the end within a few buffers.
constexpr Uint64 kEndMarginMs = 500;
// How often the GUI thread looks for SDL's report of a lost device.
constexpr std::chrono::milliseconds kWatchInterval { 100 };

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
        else
            recover();
        return m_state == Output::Ready;
    }
    // ready() with the soundfont left to loadSoundFont(), which a thread of
    // its own may run while the GUI thread uses the output.
    bool readyAhead()
    {
        if (m_state == Output::Unknown)
            setUp(false);
        return m_state == Output::Ready;
    }
    void loadSoundFont()
    {
        if (m_synth && m_synth->ready() && !m_synth->loadSoundFont())
            warn("MIDI synthesizer", "no soundfont could be loaded");
    }

    bool hasSynthesizer() const override { return m_synth && m_synth->ready(); }

    Piece load(Kind kind, const QByteArray& bytes, double midiSeconds) override
    {
        settle();
        if (m_state != Output::Ready)
            return {};
        Loaded piece;
        if (kind == Kind::Midi) {
            if (!hasSynthesizer())
                return {};
            piece.midi = bytes;
            const double frames = std::ceil(midiSeconds * m_frequency);
            piece.frames = frames < 9.0e18 ? static_cast<std::int64_t>(frames) : INT64_MAX;
            piece.lengthMs = static_cast<Uint64>(std::ceil(std::min(midiSeconds, 1.0e12) * 1000));
        } else {
            // SDL's own WAVE decoder: it knows more formats than SDL_mixer's
            // streaming one (ADPCM, padded chunks, an empty data chunk). The
            // chunk keeps its own copy of the samples.
            SDL_RWops* source = SDL_RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size()));
            piece.chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
            if (!piece.chunk)
                return {};
            const Uint64 bytesPerSecond = static_cast<Uint64>(m_frequency) * m_channels * 2;
            piece.lengthMs = static_cast<Uint64>(piece.chunk->alen) * 1000 / bytesPerSecond + 1;
        }
        const int id = ++m_lastPiece;
        const bool silent = piece.chunk && piece.chunk->alen == 0;
        m_pieces.emplace(id, std::move(piece));
        return { id, silent };
    }

    void unload(int id) override
    {
        settle();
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
        recover();
        const auto it = m_pieces.find(id);
        if (m_state != Output::Ready || it == m_pieces.end())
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
        m_startedAt = SDL_GetTicks64();
        watch();
        return play;
    }

    void halt() override
    {
        settle();
        m_sounding = 0;
        s_wave.store(0);
        // The synthesiser too, without a device: the rest of a piece lost
        // with its device must not sound on the next one.
        if (m_synth)
            m_synth->halt();
        if (m_state == Output::Ready)
            Mix_HaltChannel(kChannel);
    }

    // A play whose device was lost is over at its own length. The deadline
    // ends the wait should a device stop calling back without a report.
    void awaitEnd(std::uint64_t play) override
    {
        if (play != m_play || m_sounding == 0)
            return;
        const Loaded& piece = m_pieces.at(m_sounding);
        const bool midi = !piece.chunk;
        const Uint64 end = m_startedAt + piece.lengthMs;
        const auto sounding = [&] {
            if (m_state == Output::Ready && deviceLost())
                lose();
            if (m_state != Output::Ready)
                return SDL_GetTicks64() < end;
            return midi ? m_synth->playing() == play : Mix_Playing(kChannel) != 0;
        };
        while (sounding() && SDL_GetTicks64() < end + kEndMarginMs)
            SDL_Delay(1);
        m_sounding = 0;
    }

    void setFinishedHandler(FinishedHandler handler) override { m_finished = std::move(handler); }

    const MidiSynth* synth() const { return m_synth.get(); }

private:
    // Closing: SDL's device went away and a thread closes it. Lost: it is
    // closed and opens again on demand.
    enum class Output { Unknown, Ready, Closing, Lost, Missing };
    struct Loaded {
        Mix_Chunk* chunk = nullptr; // a WAVE file
        QByteArray midi; // a MIDI file, and how many frames it sounds
        std::int64_t frames = 0;
        Uint64 lengthMs = 0; // how long it sounds
    };

    void setUp(bool withSoundFont = true)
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
        if (!m_synth->prepare(m_frequency) || (withSoundFont && !m_synth->loadSoundFont()))
            warn("MIDI synthesizer", "no soundfont could be loaded");
        s_armed.store(true);
        hookMixer();
        qAddPostRoutine(&SdlAudioOutput::shutDown);
        m_state = Output::Ready;
    }

    void hookMixer()
    {
        Mix_ChannelFinished(&SdlAudioOutput::onChannelFinished);
        Mix_HookMusic(&SdlAudioOutput::renderMidi, this);
        // The devices SDL found as it started, and the reports about a
        // device closed before: only a loss from now on counts.
        SDL_FlushEvents(SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED);
    }

    // SDL reports the loss of the open device (its sound server ended, the
    // card went) through its event queue; the device keeps calling back, in
    // silence, until it is closed.
    static bool deviceLost()
    {
        bool lost = false;
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_AUDIODEVICEREMOVED, SDL_AUDIODEVICEREMOVED) > 0)
            lost = lost || event.adevice.iscapture == 0;
        return lost;
    }

    // The GUI thread looks for a lost device while the output is in use.
    // SDL would go on calling back the lost device at about its own pace,
    // in silence, until it is closed; closing it waits for SDL's audio
    // thread for some 30 ms, so a thread of its own does that. A play on it
    // ends at its own length, as it would have on a live device.
    void watch()
    {
        if (!m_watch && QCoreApplication::instance()) {
            m_watch = std::make_unique<QTimer>();
            m_watch->setInterval(kWatchInterval);
            QObject::connect(m_watch.get(), &QTimer::timeout, [this] { watch(); });
            m_watch->start();
        }
        if (m_state == Output::Ready && deviceLost())
            lose();
    }

    void lose()
    {
        warn("audio output lost", "SDL's device is closed, and opened again for the next piece");
        m_state = Output::Closing;
        s_wave.store(0);
        if (m_sounding != 0 && QCoreApplication::instance()) {
            const Uint64 end = m_startedAt + m_pieces.at(m_sounding).lengthMs;
            const Uint64 now = SDL_GetTicks64();
            QTimer::singleShot(std::chrono::milliseconds(end > now ? end - now : 0),
                QCoreApplication::instance(), [play = m_play] { instance().finished(play); });
        }
        m_closing = std::thread([] { Mix_CloseAudio(); });
    }

    // Every call that uses SDL_mixer waits for the lost device's close first.
    void settle()
    {
        if (!m_closing.joinable())
            return;
        m_closing.join();
        m_state = Output::Lost;
    }

    // A lost device opens again when the next piece opens or starts, in the
    // format the loaded pieces and the synthesiser were made for. While it
    // cannot there is no audio output; each later piece tries again.
    void recover()
    {
        settle();
        if (m_state == Output::Ready && deviceLost()) {
            lose();
            settle();
        }
        if (m_state != Output::Lost)
            return;
        if (Mix_OpenAudioDevice(m_frequency, AUDIO_S16SYS, m_channels, kBufferFrames, nullptr, 0) != 0) {
            warn("no audio output", Mix_GetError());
            return;
        }
        hookMixer();
        m_state = Output::Ready;
    }

    // Runs when the application object goes: the audio thread ends, the
    // synthesiser and its soundfont are freed, no hook posts any more.
    static void shutDown()
    {
        SdlAudioOutput& self = instance();
        s_armed.store(false);
        self.m_watch.reset();
        self.halt();
        Mix_HookMusic(nullptr, nullptr);
        Mix_ChannelFinished(nullptr);
        for (auto& [id, piece] : self.m_pieces)
            if (piece.chunk)
                Mix_FreeChunk(piece.chunk);
        self.m_pieces.clear();
        if (self.m_state == Output::Ready)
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
    Uint64 m_startedAt = 0; // when it started, in SDL's milliseconds
    std::unique_ptr<QTimer> m_watch; // looks for a lost device
    std::thread m_closing; // closes a lost device
    FinishedHandler m_finished;
    static inline std::atomic<std::uint64_t> s_wave { 0 }; // the WAVE play SDL sounds
    static inline std::atomic<bool> s_armed { false };
};

} // namespace

} // namespace audio

// The module's table: the output of the process and its soundfont queries,
// behind the build id.
extern "C" __attribute__((visibility("default"))) const process::ModuleHead* tsukimi3_audio_entry()
{
    static const audio::AudioModule table {
        .output = [] { return static_cast<audio::AudioOutput*>(&audio::SdlAudioOutput::instance()); },
        .soundFontLoads = [] { return audio::MidiSynth::soundFontLoads(); },
        .soundFontInUse =
            [] {
                const audio::MidiSynth* synth = audio::SdlAudioOutput::instance().synth();
                return synth ? synth->soundFont() : QString();
            },
        .readyAhead = [] { return audio::SdlAudioOutput::instance().readyAhead(); },
        .loadSoundFont = [] { audio::SdlAudioOutput::instance().loadSoundFont(); },
    };
    return &table.head;
}
