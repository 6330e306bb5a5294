// Silence between pieces that the multimedia device plays one after another
// as the show chains them (on Done: close, open the next, play), found in
// the samples that SDL's disk audio driver writes. Also the process's
// resident memory and thread count while the pieces play.
//
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=out.raw tsukimi3_audio_gaps [rounds]
//
// The pieces sound from their first sample to their last: a one-second sine
// WAVE, and a MIDI piece whose one organ note is held for exactly one second.
// A gap is the longest run of samples at or under the noise floor near a
// change of piece.

#include "platform/MciDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kFramesPerMs = 44.1;
constexpr int kFloor = 16; // at or under this a sample counts as silent

QByteArray le(std::uint32_t v, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// One second of a 441 Hz sine, 44100 Hz 16-bit stereo.
QByteArray sineWave()
{
    QByteArray pcm;
    for (int i = 0; i < 44100; ++i) {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(12000 * std::sin(i * 0.0628318)));
        pcm += le(v, 2) + le(v, 2);
    }
    return "RIFF" + le(static_cast<std::uint32_t>(36 + pcm.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2)
        + le(2, 2) + le(44100, 4) + le(176400, 4) + le(4, 2) + le(16, 2) + "data"
        + le(static_cast<std::uint32_t>(pcm.size()), 4) + pcm;
}

// Church organ C4 for exactly one second: 192 ticks at 96 a quarter, 120 a minute.
QByteArray organNote()
{
    return QByteArray("MThd\0\0\0\6\0\0\0\1\0\x60"
                      "MTrk\0\0\0\x11"
                      "\0\xC0\x13\0\x90\x3C\x64\x81\x40\x80\x3C\0\0\xFF\x2F\0",
        39);
}

qint64 written()
{
    return QFileInfo(QString::fromLocal8Bit(qgetenv("SDL_DISKAUDIOFILE"))).size() / 4;
}

std::vector<int> levels(qint64 from, qint64 to)
{
    QFile f(QString::fromLocal8Bit(qgetenv("SDL_DISKAUDIOFILE")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    f.seek(from * 4);
    const QByteArray raw = f.read((to - from) * 4);
    std::vector<int> out;
    for (qsizetype i = 0; i + 3 < raw.size(); i += 4) {
        const auto l = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) | (raw[i + 1] << 8));
        const auto r = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i + 2]) | (raw[i + 3] << 8));
        out.push_back(std::max(std::abs(int { l }), std::abs(int { r })));
    }
    return out;
}

// The longest silent run, in frames, that touches [from, to).
qint64 longestSilence(const std::vector<int>& v, qint64 from, qint64 to)
{
    from = std::max<qint64>(from, 0);
    to = std::min<qint64>(to, static_cast<qint64>(v.size()));
    qint64 best = 0;
    for (qint64 i = from; i < to; ++i) {
        if (v[static_cast<std::size_t>(i)] > kFloor)
            continue;
        qint64 b = i, e = i;
        while (b > 0 && v[static_cast<std::size_t>(b - 1)] <= kFloor)
            --b;
        while (e < static_cast<qint64>(v.size()) && v[static_cast<std::size_t>(e)] <= kFloor)
            ++e;
        best = std::max(best, e - b);
        i = e;
    }
    return best;
}

long status(const char* key) // a field of /proc/self/status, in kB
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<int>(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

int threads()
{
    return static_cast<int>(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qgetenv("SDL_AUDIODRIVER") != "disk" || qEnvironmentVariableIsEmpty("SDL_DISKAUDIOFILE")) {
        std::fprintf(stderr, "set SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE\n");
        return 2;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString wave = dir.filePath("sine.wav"), midi = dir.filePath("organ.mid");
    for (const auto& [path, bytes] : { std::pair { wave, sineWave() }, std::pair { midi, organNote() } }) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 2;
    }
    // MIDI, MIDI, WAVE in each round: every kind of change follows.
    std::vector<bool> chain; // true: MIDI
    for (int r = 0; r < rounds; ++r)
        chain.insert(chain.end(), { true, true, false });
    chain.push_back(true);

    const long rssBefore = status("VmRSS:");
    const int threadsBefore = threads();
    platform::MciDevice device;
    std::size_t next = 0;
    std::vector<qint64> startedAt; // frames written when each play was sent
    std::vector<int> threadsAt;
    long rssMax = 0;
    bool over = false;
    const auto start = [&] {
        device.send("close");
        if (next == chain.size()) {
            over = true;
            return;
        }
        device.setDeviceType(chain[next] ? "Sequencer" : "WaveAudio");
        device.setFileName(chain[next] ? midi : wave);
        device.setWait(true);
        device.send("open");
        if (device.error() != 0) {
            std::fprintf(stderr, "open: %s\n", qPrintable(device.errorMessage()));
            std::exit(1);
        }
        ++next;
        startedAt.push_back(written());
        threadsAt.push_back(threads());
        rssMax = std::max(rssMax, status("VmRSS:"));
        device.setNotify(true);
        device.send("play");
    };
    QObject::connect(&device, &platform::MciDevice::Done, start);
    const qint64 from = written();
    start();
    while (!over)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto sound = levels(from, written());

    std::map<std::string, std::vector<double>> gaps;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const std::string change
            = std::string(chain[i - 1] ? "MIDI" : "WAVE") + " -> " + (chain[i] ? "MIDI" : "WAVE");
        // The change lies within a few buffers of the position written when it was sent.
        const qint64 at = startedAt[i] - from;
        const qint64 frames
            = longestSilence(sound, at - qint64(100 * kFramesPerMs), at + qint64(100 * kFramesPerMs));
        gaps[change].push_back(static_cast<double>(frames) / kFramesPerMs);
    }
    for (const auto& [change, ms] : gaps) {
        std::printf("gap %s:", change.c_str());
        for (double g : ms)
            std::printf(" %.1f", g);
        std::printf(" ms (max %.1f)\n", *std::max_element(ms.begin(), ms.end()));
    }
    std::printf("threads: %d before the first piece; at each piece:", threadsBefore);
    for (int t : threadsAt)
        std::printf(" %d", t);
    std::printf(
        "\nresident memory: %ld kB before the first piece, up to %ld kB while pieces play (peak %ld kB)\n",
        rssBefore, rssMax, status("VmHWM:"));
    return 0;
}
