// The multimedia device over SDL2_mixer, and the one audio set-up of the
// process that all devices share.

#include "platform/MciDevice.h"

#include "platform/MidiFile.h"
#include "platform/WaveFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <SDL.h>
#include <SDL_mixer.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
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

// Larger "MIDI files" are not read into memory: no real piece comes near.
constexpr qint64 kMaxMidiBytes = 64 * 1024 * 1024;
// A WAVE file is held whole while it is open; larger ones are refused.
constexpr qint64 kMaxWaveBytes = qint64(1) << 30;

void warn(const char* what, const char* why)
{
    std::fprintf(stderr, "TSUKIMI3: %s: %s\n", what, why);
}

} // namespace

namespace detail {

// Audio output and the single music stream of SDL_mixer. Used on the GUI
// thread only, except onMusicFinished(), which SDL calls on its audio thread
// at a piece's natural end, or on the caller's thread inside Mix_HaltMusic().
class AudioService {
public:
    static AudioService& instance()
    {
        static AudioService service;
        return service;
    }

    // Sets audio up on the first call; false when there is no audio output.
    bool ready()
    {
        if (m_state == Output::Unknown)
            setUp();
        return m_state == Output::Ready;
    }
    bool midiAvailable() const { return m_midi; }

    MciDevice* owner = nullptr; // the open device, which holds the music stream

    // Plays a MIDI piece or a decoded WAVE file once from the start; gives
    // the play's token, 0 on failure.
    std::uint64_t start(Mix_Music* music, Mix_Chunk* chunk)
    {
        halt();
        const std::uint64_t token = ++m_lastToken;
        s_playing.store(token);
        if (music ? Mix_PlayMusic(music, 1) != 0 : Mix_PlayChannel(kChannel, chunk, 0) < 0) {
            s_playing.store(0);
            warn("play", Mix_GetError());
            return 0;
        }
        return token;
    }

    bool waveSounding() const { return Mix_Playing(kChannel) != 0; }

    // Silences the stream; the finished hooks this fires report nothing.
    void halt()
    {
        s_playing.store(0);
        Mix_HaltMusic();
        Mix_HaltChannel(kChannel);
    }

    void finished(std::uint64_t token)
    {
        if (owner && owner->m_playToken == token)
            owner->pieceEnded(token);
    }

private:
    enum class Output { Unknown, Ready, Missing };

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
        Mix_HookMusicFinished(&AudioService::onMusicFinished);
        Mix_ChannelFinished(&AudioService::onChannelFinished);
        qAddPostRoutine(&AudioService::shutDown);
        m_state = Output::Ready;
    }

    // Runs when the application object goes: no hook may post to it later.
    static void shutDown()
    {
        AudioService& self = instance();
        s_armed.store(false);
        Mix_HookMusicFinished(nullptr);
        Mix_ChannelFinished(nullptr);
        if (self.owner)
            self.owner->close();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        self.m_state = Output::Unknown;
    }

    // The hooks never call SDL_mixer and never touch a device: they only hand
    // the finished play's token to the GUI thread, where the device, if it
    // still plays that piece, ends the play.
    static void SDLCALL onChannelFinished(int) { onMusicFinished(); }
    static void SDLCALL onMusicFinished()
    {
        if (!s_armed.load())
            return;
        const std::uint64_t token = s_playing.exchange(0);
        QCoreApplication* app = QCoreApplication::instance();
        if (token == 0 || !app)
            return;
        QMetaObject::invokeMethod(
            app, [token] { instance().finished(token); }, Qt::QueuedConnection);
    }

    static constexpr int kChannel = 0; // WAVE files play on this mixer channel
    Output m_state = Output::Unknown;
    bool m_midi = false;
    std::uint64_t m_lastToken = 0;
    static inline std::atomic<std::uint64_t> s_playing { 0 }; // token of the piece SDL plays
    static inline std::atomic<bool> s_armed { false };
};

} // namespace detail

using detail::AudioService;

QString mciErrorMessage(int error)
{
    switch (error) {
    case mci::kNoError:
        return {};
    case mci::kDeviceNotOpen:
        return QStringLiteral("デバイスが開かれていません。先にデバイスを開いてください。");
    case mci::kUnrecognizedCommand:
        return QStringLiteral("指定されたコマンドは認識できません。");
    case mci::kNoSuchDevice:
        return QStringLiteral("指定された種類のデバイスはありません。デバイスの種類を確認してください。");
    case mci::kFileNotFound:
        return QStringLiteral("指定されたファイルが見つかりません。パスとファイル名を確認してください。");
    case mci::kInvalidFile:
        return QStringLiteral("このファイルは指定されたデバイスでは再生できません。"
                              "ファイルの形式が違うか、ファイルが壊れています。");
    case mci::kNoAudioOutput:
        return QStringLiteral("音声を出力できるデバイスがありません。サウンド機能を確認してください。");
    case mci::kWaveBusy:
        return QStringLiteral("WAVE オーディオ デバイスは使用中です。"
                              "ほかのデバイスが閉じられてから、もう一度実行してください。");
    case mci::kSequencerBusy:
        return QStringLiteral("MIDI シーケンサは使用中です。"
                              "ほかのデバイスが閉じられてから、もう一度実行してください。");
    case mci::kNoMidiSynthesizer:
        return QStringLiteral(
            "MIDI 音源が見つかりません。音色ファイルがインストールされているか確認してください。");
    default:
        return QStringLiteral("MCI エラーが発生しました。");
    }
}

MciDevice::MciDevice(QObject* parent)
    : QObject(parent)
{
    m_midiEnd.setSingleShot(true);
    m_midiEnd.setTimerType(Qt::PreciseTimer);
    connect(&m_midiEnd, &QTimer::timeout, this, [this] { endPlay(true); });
}

MciDevice::~MciDevice()
{
    close();
}

void MciDevice::send(const QString& command)
{
    const bool notify = std::exchange(m_notify, false);
    const bool wait = std::exchange(m_wait, false);
    const QString word = command.toLower();
    int result = mci::kNoError;
    if (word == u"open")
        result = open();
    else if (word == u"play")
        result = play(notify, wait);
    else if (word == u"stop")
        stop();
    else if (word == u"close")
        close();
    else
        result = mci::kUnrecognizedCommand;
    m_error = result;
    if (result == mci::kNoError && notify && word != u"play")
        postDone();
}

int MciDevice::open()
{
    close();
    const bool wave = m_deviceType.compare(u"WaveAudio", Qt::CaseInsensitive) == 0;
    if (!wave && m_deviceType.compare(u"Sequencer", Qt::CaseInsensitive) != 0)
        return mci::kNoSuchDevice;
    const Kind kind = wave ? Kind::Wave : Kind::Midi;

    AudioService& audio = AudioService::instance();
    if (!audio.ready())
        return mci::kNoAudioOutput;
    if (audio.owner)
        return kind == Kind::Wave ? mci::kWaveBusy : mci::kSequencerBusy;
    if (kind == Kind::Midi && !audio.midiAvailable())
        return mci::kNoMidiSynthesizer;

    QFile file(m_fileName);
    if (m_fileName.isEmpty() || !QFileInfo(m_fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return mci::kFileNotFound;

    const int error = kind == Kind::Midi ? openMidi(file) : openWave(file);
    if (error != mci::kNoError)
        return error;
    m_kind = kind;
    m_state = State::Stopped;
    audio.owner = this;
    return mci::kNoError;
}

int MciDevice::openMidi(QFile& file)
{
    if (file.size() > kMaxMidiBytes)
        return mci::kInvalidFile;
    QByteArray bytes = file.readAll();
    const auto info = readMidiFile(
        { reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()) });
    if (!info)
        return mci::kInvalidFile;
    m_music = Mix_LoadMUSType_RW(
        SDL_RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size())), MUS_MID, 1);
    if (!m_music) {
        warn("MIDI synthesizer", Mix_GetError());
        return mci::kNoMidiSynthesizer;
    }
    m_midiBytes = std::move(bytes);
    m_midiSeconds = info->seconds;
    return mci::kNoError;
}

int MciDevice::openWave(QFile& file)
{
    if (file.size() > kMaxWaveBytes)
        return mci::kInvalidFile;
    const QByteArray bytes = file.readAll();
    if (!isWaveFile({ reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size()) }))
        return mci::kInvalidFile;
    // SDL's own WAVE decoder: it knows more formats than SDL_mixer's
    // streaming one (ADPCM, padded chunks, an empty data chunk). The chunk
    // keeps its own copy of the samples.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.constData(), static_cast<int>(bytes.size()));
    if (!source)
        return mci::kInvalidFile;
    m_chunk = Mix_LoadWAV_RW(source, 1);
    return m_chunk ? mci::kNoError : mci::kInvalidFile;
}

int MciDevice::play(bool notify, bool wait)
{
    if (!isOpen())
        return mci::kDeviceNotOpen;
    if (m_state == State::Playing) {
        m_notifyPlay = notify; // a new notify request replaces the earlier one
        return mci::kNoError;
    }
    if (m_chunk && m_chunk->alen == 0) { // a WAVE file without samples is over at once
        m_notifyPlay = notify;
        m_state = State::Playing;
        endPlay(true);
        return mci::kNoError;
    }
    AudioService& audio = AudioService::instance();
    const std::uint64_t token = audio.start(m_music, m_chunk);
    if (token == 0)
        return mci::kNoAudioOutput;
    m_playToken = token;
    m_notifyPlay = notify;
    m_state = State::Playing;
    m_playClock.start();
    const double ms = std::ceil(m_midiSeconds * 1000.0);
    const int midiMs
        = ms < std::numeric_limits<int>::max() ? static_cast<int>(ms) : std::numeric_limits<int>::max();
    if (m_kind == Kind::Midi)
        m_midiEnd.start(midiMs);
    // With the wait flag the call returns only when the piece is over.
    while (wait && isPlaying()) {
        if (m_kind == Kind::Midi ? m_playClock.elapsed() >= midiMs : !audio.waveSounding())
            endPlay(true);
        else
            SDL_Delay(2);
    }
    return mci::kNoError;
}

void MciDevice::stop()
{
    if (isPlaying())
        endPlay(true);
}

void MciDevice::close()
{
    if (!isOpen())
        return;
    if (isPlaying())
        endPlay(false);
    if (m_music)
        Mix_FreeMusic(m_music);
    if (m_chunk)
        Mix_FreeChunk(m_chunk);
    m_music = nullptr;
    m_chunk = nullptr;
    m_midiBytes.clear();
    m_midiSeconds = 0;
    m_state = State::Closed;
    ++m_closes;
    AudioService& audio = AudioService::instance();
    if (audio.owner == this)
        audio.owner = nullptr;
}

void MciDevice::endPlay(bool deliverDone)
{
    if (!isPlaying())
        return;
    AudioService::instance().halt();
    m_midiEnd.stop();
    m_state = State::Stopped;
    m_playToken = 0;
    if (deliverDone && std::exchange(m_notifyPlay, false))
        postDone();
    m_notifyPlay = false;
}

void MciDevice::pieceEnded(std::uint64_t token)
{
    if (isPlaying() && token == m_playToken)
        endPlay(true);
}

// Queued, so that Done never runs inside a command; a later "close" or the
// device's end drops it.
void MciDevice::postDone()
{
    QMetaObject::invokeMethod(
        this,
        [this, closes = m_closes] {
            if (closes == m_closes)
                emit Done();
        },
        Qt::QueuedConnection);
}

} // namespace platform
