#pragma once

// The multimedia device of a window (its MCI control), over the process's
// audio output (audio/AudioOutput.h).
//
// A device plays one file at a time: "WaveAudio" plays WAVE files, "Sequencer"
// plays Standard MIDI files. Set the properties, then send a command:
//
//     MMControl1.setDeviceType("Sequencer");
//     MMControl1.setFileName(path);
//     MMControl1.setWait(true);
//     MMControl1.send("open");
//     if (MMControl1.error() != 0) show(path + MMControl1.errorMessage());
//
// Contract:
// - Everything runs on the thread that owns the device (the Qt GUI thread);
//   commands return when done, except "play", which returns at once unless
//   the wait flag is set.
// - The notify and wait flags apply to the next command only, as with the
//   MCI control; every command clears both.
// - error() is the result of the last command: 0 for success or one of the
//   numbers below, with a Japanese errorMessage(). Only "open" and "play" can
//   fail for reasons outside the program (missing or unplayable file, no
//   audio output, the device in use by another device of this process).
//   "stop" and "close" on a device that is not open do nothing and succeed.
// - Done() is emitted through the Qt event loop (queued, never from SDL's
//   audio thread), once for each command sent with the notify flag that
//   succeeded: for "play", when the piece has played to its end or was
//   stopped by "stop"; for the other commands, when they have completed.
//   "close" cancels a pending Done of "play": after "close" (or the
//   device's destruction) no Done of an earlier command arrives.
// - "open" on an open device closes it first. "play" while playing goes on
//   playing; its notify flag replaces the earlier one. "play" after "stop"
//   starts the piece from the beginning.
// - A MIDI piece ends at the time of its last event by its own tempo map
//   (the synthesizer is silenced then), a WAVE piece after its last sample
//   has been mixed (about 25 ms before it is heard). A WAVE file is decoded
//   whole into memory at "open".
// - Audio is set up once per process, at the first "open". Without a usable
//   audio output every "open" fails with kNoAudioOutput and the program goes
//   on in silence.
// - There is one music stream: while one device is open, "open" on another
//   fails with the busy error of its type. The shareable flag is kept but
//   cannot change that.

#include <QObject>
#include <QString>
#include <cstdint>

class QFile;

namespace mci {

// Error numbers, as the MCI gives them.
inline constexpr int kNoError = 0;
inline constexpr int kDeviceNotOpen = 257; // "play" before "open"
inline constexpr int kUnrecognizedCommand = 261; // not "open", "play", "stop" or "close"
inline constexpr int kNoSuchDevice = 263; // device type neither "WaveAudio" nor "Sequencer"
inline constexpr int kFileNotFound = 275; // missing, empty name, a folder, unreadable
inline constexpr int kInvalidFile = 296; // not a file of the device's kind, or damaged
inline constexpr int kNoAudioOutput = 306; // no sound card or audio output
inline constexpr int kWaveBusy = 320; // the music stream is held by another device
inline constexpr int kSequencerBusy = 337; // the same, for "Sequencer"
inline constexpr int kNoMidiSynthesizer = 343; // no soundfont: MIDI cannot sound

// The Japanese description of an error number; the empty text for 0.
QString mciErrorMessage(int error);

class MciDevice : public QObject {
    Q_OBJECT

public:
    explicit MciDevice(QObject* parent = nullptr);
    ~MciDevice() override; // closes the device; no Done arrives afterwards

    QString deviceType() const { return m_deviceType; }
    void setDeviceType(const QString& type) { m_deviceType = type; } // "WaveAudio", "Sequencer"
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& name) { m_fileName = name; } // a native path
    bool notify() const { return m_notify; }
    void setNotify(bool on) { m_notify = on; }
    bool wait() const { return m_wait; }
    void setWait(bool on) { m_wait = on; }
    bool shareable() const { return m_shareable; }
    void setShareable(bool on) { m_shareable = on; }

    // Sends "open", "play", "stop" or "close" (exact words, any case).
    void send(const QString& command);

    int error() const { return m_error; }
    QString errorMessage() const { return mciErrorMessage(m_error); }

    bool isOpen() const { return m_state != State::Closed; }
    bool isPlaying() const { return m_state == State::Playing; }

    // Brings the process's audio output up on a thread of its own (SDL's
    // device, the synthesiser and its soundfont), so that a device opened
    // later does not wait for all of it.
    static void prepareOutput();

signals:
    void Done();

private:
    enum class State { Closed, Stopped, Playing };

    int open();
    int openMidi(QFile& file);
    int openWave(QFile& file);
    int play(bool notify, bool wait);
    void stop();
    void close();
    void endPlay(bool deliverDone);
    void playEnded(std::uint64_t play); // the output finished this play
    void postDone();
    static void closeOpenDevice();

    QString m_deviceType;
    QString m_fileName;
    bool m_notify = false;
    bool m_wait = false;
    bool m_shareable = false;
    int m_error = 0;

    State m_state = State::Closed;
    int m_piece = 0; // the open file, as the audio output holds it
    bool m_silent = false; // the open file has no samples
    std::uint64_t m_play = 0; // the output's number of the current play
    bool m_notifyPlay = false; // the current play was sent with the notify flag
    std::uint64_t m_closes = 0; // counts closes; a Done posted before one is dropped
};

} // namespace mci
