// The show's background music player.

#include "show/MusicPlayer.h"

#include "settings/Text.h"
#include "show/Numbers.h"

#include <algorithm>
#include <utility>

namespace show {

namespace {

bool isOneOf(std::string_view e, std::string_view a, std::string_view b, std::string_view c)
{
    return e == a || e == b || e == c;
}

} // namespace

MusicPlayer::MusicPlayer(Stage& stage, music::MusicDevice& device, Env& env, MessageBoxFn messageBox)
    : m_stage(stage)
    , m_device(device)
    , m_env(env)
    , m_messageBox(std::move(messageBox))
{ }

// Label7 is written here and nowhere else while the show runs.
long long MusicPlayer::nextIndex()
{
    const auto n = static_cast<long long>(m_stage.List2.size());
    if (valueOf(m_stage.Label6) == 2) {
        m_env.reseed();
        const double r = m_env.rnd();
        const auto k = static_cast<long long>(Int(static_cast<double>(n) * r));
        m_stage.Label7 = decimal(k);
        return k;
    }
    // The cell only ever holds whole numbers written here; the clamp keeps
    // any other text from overflowing the conversion.
    auto k = static_cast<long long>(std::clamp(valueOf(m_stage.Label7), -1e15, 1e15)) + 1;
    m_stage.Label7 = decimal(k);
    if (k > n - 1) {
        k = 0;
        m_stage.Label7 = "0";
    }
    return k;
}

void MusicPlayer::start()
{
    const long long k = nextIndex();
    const std::string f = Stage::entry(m_stage.List2, k);

    m_device.setNotify(false);
    m_device.setWait(true);
    m_device.setShareable(false);
    m_device.setFileName(f);

    // File names are UTF-8; three ASCII bytes at the end are three characters.
    const std::string_view name = settings::trimmedOfSpaces(f);
    const std::string_view e = name.size() >= 3 ? name.substr(name.size() - 3) : name;
    if (isOneOf(e, "wav", "Wav", "WAV"))
        m_device.setDeviceType("WaveAudio");
    if (isOneOf(e, "mid", "Mid", "MID"))
        m_device.setDeviceType("Sequencer");
    // Any other ending keeps the type of the previous piece.

    m_device.send("open");
    if (m_device.error() != 0) {
        m_messageBox(f + m_device.errorMessage());
        return;
    }
    m_device.setNotify(true);
    m_device.send("play");
    if (m_device.error() != 0)
        m_messageBox(f + m_device.errorMessage());
}

void MusicPlayer::done()
{
    m_device.send("close");
    start();
}

} // namespace show
