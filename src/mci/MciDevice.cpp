// The multimedia device: commands, flags, errors and Done, over the
// process's audio output.

#include "mci/MciDevice.h"

#include "audio/AudioOutput.h"
#include "audio/MidiFile.h"
#include "audio/WaveFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <span>
#include <utility>

namespace mci {

namespace {

// Larger "MIDI files" are not read into memory: no real piece comes near.
constexpr qint64 kMaxMidiBytes = qint64 { 64 } * 1024 * 1024;
// A WAVE file is held whole while it is open; larger ones are refused.
constexpr qint64 kMaxWaveBytes = qint64(1) << 30;

// The open device: there is one music stream, and it holds it.
MciDevice* g_openDevice = nullptr;

std::span<const std::uint8_t> bytesOf(const QByteArray& bytes)
{
    return { reinterpret_cast<const std::uint8_t*>(bytes.constData()),
        static_cast<std::size_t>(bytes.size()) };
}

} // namespace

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

void MciDevice::prepareOutput()
{
    audio::prepareAudioOutput();
}

MciDevice::MciDevice(QObject* parent)
    : QObject(parent)
{ }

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

    audio::AudioOutput& audio = audio::audioOutput();
    if (!audio.ready())
        return mci::kNoAudioOutput;
    // Runs before the output's own shut-down, which was registered first.
    static const bool closesAtExit = (qAddPostRoutine(&MciDevice::closeOpenDevice), true);
    (void)closesAtExit;
    if (g_openDevice)
        return wave ? mci::kWaveBusy : mci::kSequencerBusy;
    if (!wave && !audio.hasSynthesizer())
        return mci::kNoMidiSynthesizer;

    QFile file(m_fileName);
    if (m_fileName.isEmpty() || !QFileInfo(m_fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return mci::kFileNotFound;

    const int error = wave ? openWave(file) : openMidi(file);
    if (error != mci::kNoError)
        return error;
    m_state = State::Stopped;
    g_openDevice = this;
    audio.setFinishedHandler([](std::uint64_t play) {
        if (g_openDevice)
            g_openDevice->playEnded(play);
    });
    return mci::kNoError;
}

int MciDevice::openMidi(QFile& file)
{
    if (file.size() > kMaxMidiBytes)
        return mci::kInvalidFile;
    const QByteArray bytes = file.readAll();
    const auto info = audio::readMidiFile(bytesOf(bytes));
    if (!info)
        return mci::kInvalidFile;
    const audio::AudioOutput::Piece piece
        = audio::audioOutput().load(audio::AudioOutput::Kind::Midi, bytes, info->seconds);
    if (piece.id == 0)
        return mci::kNoMidiSynthesizer;
    m_piece = piece.id;
    m_silent = piece.silent;
    return mci::kNoError;
}

int MciDevice::openWave(QFile& file)
{
    if (file.size() > kMaxWaveBytes)
        return mci::kInvalidFile;
    const QByteArray bytes = file.readAll();
    if (!audio::isWaveFile(bytesOf(bytes)))
        return mci::kInvalidFile;
    const audio::AudioOutput::Piece piece
        = audio::audioOutput().load(audio::AudioOutput::Kind::Wave, bytes, 0);
    if (piece.id == 0)
        return mci::kInvalidFile;
    m_piece = piece.id;
    m_silent = piece.silent;
    return mci::kNoError;
}

int MciDevice::play(bool notify, bool wait)
{
    if (!isOpen())
        return mci::kDeviceNotOpen;
    if (m_state == State::Playing) {
        m_notifyPlay = notify; // a new notify request replaces the earlier one
        return mci::kNoError;
    }
    if (m_silent) { // a file without samples is over at once
        m_notifyPlay = notify;
        m_state = State::Playing;
        endPlay(true);
        return mci::kNoError;
    }
    audio::AudioOutput& audio = audio::audioOutput();
    const std::uint64_t play = audio.start(m_piece);
    if (play == 0)
        return mci::kNoAudioOutput;
    m_play = play;
    m_notifyPlay = notify;
    m_state = State::Playing;
    // With the wait flag the call returns only when the piece is over.
    if (wait) {
        audio.awaitEnd(play);
        endPlay(true);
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
    audio::audioOutput().unload(m_piece);
    m_piece = 0;
    m_silent = false;
    m_state = State::Closed;
    ++m_closes;
    if (g_openDevice == this)
        g_openDevice = nullptr;
}

void MciDevice::endPlay(bool deliverDone)
{
    if (!isPlaying())
        return;
    audio::audioOutput().halt();
    m_state = State::Stopped;
    m_play = 0;
    if (deliverDone && std::exchange(m_notifyPlay, false))
        postDone();
    m_notifyPlay = false;
}

void MciDevice::playEnded(std::uint64_t play)
{
    if (isPlaying() && play == m_play)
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

// When the application object goes, the open device lets go of its file
// before the audio output shuts down.
void MciDevice::closeOpenDevice()
{
    if (g_openDevice)
        g_openDevice->close();
}

} // namespace mci
