#include "audio/MidiSynth.h"

#include "audio/MidiFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <fluidsynth.h>
#include <utility>
#include <vector>

namespace audio {

namespace {

// Tried in this order where SDL_SOUNDFONTS is not set: the system's default
// GM soundfont (an alternatives link), then the two that Debian packages.
constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
};

std::atomic<int> g_soundFontLoads { 0 };

QStringList soundFontCandidates()
{
    const QString own = qEnvironmentVariable("SDL_SOUNDFONTS");
    if (!own.isEmpty())
        return own.split(QRegularExpression(QStringLiteral("[:;]")), Qt::SkipEmptyParts);
    QStringList out;
    for (const char* font : kSoundFonts)
        out << QString::fromUtf8(font);
    return out;
}

// FluidSynth's notes and debugging lines are not the program's business;
// its warnings and errors still go to standard error.
void quietLog()
{
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
}

} // namespace

MidiSynth::~MidiSynth()
{
    std::lock_guard loading(m_loading);
    std::lock_guard lock(m_lock);
    freePlayer();
    if (m_synth)
        delete_fluid_synth(m_synth);
    if (m_settings)
        delete_fluid_settings(m_settings);
    m_synth = nullptr;
    m_settings = nullptr;
}

bool MidiSynth::setUp(int sampleRate)
{
    return prepare(sampleRate) && loadSoundFont();
}

bool MidiSynth::prepare(int sampleRate)
{
    std::lock_guard lock(m_lock);
    if (m_font.load() != Font::None)
        return ready();
    m_sampleRate = sampleRate;
    m_fonts = soundFontCandidates();
    while (!m_fonts.isEmpty() && !QFileInfo(m_fonts.front()).isFile())
        m_fonts.removeFirst();
    m_font = m_fonts.isEmpty() ? Font::Failed : Font::Loading;
    return ready();
}

// The synthesiser is made and its soundfont loaded without the lock: until
// then no call reaches the synthesiser (no player exists, render() renders
// nothing), so that a play() or the audio thread never waits for it.
bool MidiSynth::loadSoundFont()
{
    std::lock_guard loading(m_loading);
    if (m_font.load() != Font::Loading)
        return m_font.load() == Font::Loaded;
    const QString loaded = makeSynthesizer();
    std::lock_guard lock(m_lock);
    m_soundFont = loaded;
    m_font = loaded.isEmpty() ? Font::Failed : Font::Loaded;
    if (const std::optional<Request> waiting = std::exchange(m_waiting, std::nullopt)) {
        if (loaded.isEmpty() || !start(*waiting)) {
            m_unheard = waiting->play;
            m_play = 0;
            m_framesLeft = 0;
        }
    }
    return !loaded.isEmpty();
}

QString MidiSynth::makeSynthesizer()
{
    quietLog();
    m_settings = new_fluid_settings();
    if (!m_settings)
        return {};
    fluid_settings_setnum(m_settings, "synth.sample-rate", m_sampleRate);
    fluid_settings_setint(m_settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(m_settings, "synth.lock-memory", 0);
    fluid_settings_setint(m_settings, "synth.cpu-cores", 1);
    // Without reverb and chorus, whose tails would ring on into the next
    // piece: "stop" and "close" leave silence, and each piece starts in it.
    fluid_settings_setint(m_settings, "synth.reverb.active", 0);
    fluid_settings_setint(m_settings, "synth.chorus.active", 0);
    // Timed by the samples rendered: no timer thread, and events fall on
    // the sample the piece's time gives.
    fluid_settings_setstr(m_settings, "player.timing-source", "sample");
    m_synth = new_fluid_synth(m_settings);
    if (!m_synth)
        return {};
    for (const QString& font : std::as_const(m_fonts)) {
        // No instrument is chosen yet: play() chooses those a piece needs.
        if (QFileInfo(font).isFile()
            && fluid_synth_sfload(m_synth, QFile::encodeName(font).constData(), 0) != FLUID_FAILED) {
            ++g_soundFontLoads;
            return font;
        }
    }
    return {};
}

bool MidiSynth::play(const QByteArray& bytes, std::int64_t frames, std::uint64_t play)
{
    std::lock_guard lock(m_lock);
    freePlayer();
    if (m_font.load() == Font::Loading) {
        m_waiting = Request { bytes, frames, play };
        m_play = play;
        m_framesLeft = frames;
        return true;
    }
    return m_font.load() == Font::Loaded && start({ bytes, frames, play });
}

bool MidiSynth::start(const Request& request)
{
    const QByteArray& bytes = request.bytes;
    const auto info = readMidiFile(
        { reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()) });
    if (!info)
        return false;
    prepareChannels(*info);
    m_player = new_fluid_player(m_synth);
    if (!m_player
        || fluid_player_add_mem(m_player, bytes.constData(), static_cast<std::size_t>(bytes.size()))
            != FLUID_OK
        || fluid_player_play(m_player) != FLUID_OK) {
        freePlayer();
        return false;
    }
    m_play = request.play;
    m_framesLeft = request.frames;
    return true;
}

void MidiSynth::halt()
{
    std::lock_guard lock(m_lock);
    if (!m_player) {
        freePlayer(); // a play that waits for the soundfont
        return;
    }
    freePlayer();
    // The synthesiser renders in blocks of 64 frames and keeps the rest of
    // the last one for its next write: render past it, so that the next
    // piece does not begin with the sound of the one stopped. (A piece that
    // ended by itself leaves at most that rest, past its end.)
    constexpr int kBlock = 64;
    std::array<std::int16_t, std::size_t { 2 } * kBlock> rest {};
    fluid_synth_write_s16(m_synth, kBlock, rest.data(), 0, 2, rest.data(), 1, 2);
}

QString MidiSynth::soundFont() const
{
    std::lock_guard lock(m_lock);
    return m_soundFont;
}

std::uint64_t MidiSynth::playing() const
{
    std::lock_guard lock(m_lock);
    return m_play;
}

// Every channel starts as after a reset: its controllers at their initial
// values and, where a note sounds before the piece chooses an instrument,
// the first one of the bank (the piano; the standard kit on the drum
// channel). A channel without notes lets go of its instrument, so that with
// dynamic sample loading only the instruments that sound are in memory.
void MidiSynth::prepareChannels(const MidiFileInfo& info)
{
    for (int c = 0; c < 16; ++c) {
        const auto bit = 1u << c;
        fluid_synth_cc(m_synth, c, 121, 0); // reset all controllers
        fluid_synth_cc(m_synth, c, 0, 0); // bank select
        fluid_synth_cc(m_synth, c, 32, 0);
        fluid_synth_cc(m_synth, c, 7, 100); // volume
        fluid_synth_cc(m_synth, c, 10, 64); // pan
        fluid_synth_cc(m_synth, c, 91, 40); // reverb send
        fluid_synth_cc(m_synth, c, 93, 0); // chorus send
        if (!(info.channelsWithNotes & bit))
            fluid_synth_unset_program(m_synth, c);
        else if (info.notesOnFirstProgram & bit)
            fluid_synth_program_change(m_synth, c, 0);
    }
}

void MidiSynth::freePlayer()
{
    m_unheard = 0;
    if (m_waiting) {
        m_waiting.reset();
        m_play = 0;
        m_framesLeft = 0;
    }
    if (!m_player)
        return;
    fluid_player_stop(m_player);
    delete_fluid_player(m_player);
    fluid_synth_all_notes_off(m_synth, -1);
    fluid_synth_all_sounds_off(m_synth, -1);
    m_player = nullptr;
    m_play = 0;
    m_framesLeft = 0;
}

std::uint64_t MidiSynth::render(std::int16_t* stream, int frames, int channels)
{
    std::lock_guard lock(m_lock);
    if (m_unheard != 0)
        return std::exchange(m_unheard, 0);
    if (!m_player || frames <= 0)
        return 0;
    const int n = static_cast<int>(std::min<std::int64_t>(frames, m_framesLeft));
    if (n > 0) {
        if (channels == 2) {
            fluid_synth_write_s16(m_synth, n, stream, 0, 2, stream, 1, 2);
        } else {
            // Stereo first, then onto the output's channels: the mean for
            // one channel, left and right on the first two of more.
            thread_local std::vector<std::int16_t> stereo;
            stereo.resize(static_cast<std::size_t>(n) * 2);
            fluid_synth_write_s16(m_synth, n, stereo.data(), 0, 2, stereo.data(), 1, 2);
            for (int i = 0; i < n; ++i) {
                std::int16_t* frame = stream + static_cast<std::ptrdiff_t>(i) * channels;
                const int l = stereo[2 * static_cast<std::size_t>(i)],
                          r = stereo[2 * static_cast<std::size_t>(i) + 1];
                if (channels == 1) {
                    frame[0] = static_cast<std::int16_t>((l + r) / 2);
                } else {
                    frame[0] = static_cast<std::int16_t>(l);
                    frame[1] = static_cast<std::int16_t>(r);
                }
            }
        }
        m_framesLeft -= n;
    }
    if (m_framesLeft > 0)
        return 0;
    const std::uint64_t ended = m_play;
    freePlayer();
    return ended;
}

int MidiSynth::soundFontLoads()
{
    return g_soundFontLoads.load();
}

} // namespace audio
