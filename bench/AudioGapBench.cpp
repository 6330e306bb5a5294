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

#include "mci/MciDevice.h"
#include "support/DiskOutput.h" // of the tests

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

using support::kFloor;
using support::levels;
using support::written;

constexpr double kFramesPerMs = 44.1;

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

bool writePieces(const QString& wave, const QString& midi)
{
    for (const auto& [path, bytes] :
        { std::pair { wave, support::sineWave(44100) }, std::pair { midi, support::organNote(60, 2) } }) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// MIDI, MIDI, WAVE in each round, and a last MIDI: every kind of change
// follows. True stands for MIDI.
std::vector<bool> pieceChain(int rounds)
{
    std::vector<bool> chain;
    for (int r = 0; r < rounds; ++r)
        chain.insert(chain.end(), { true, true, false });
    chain.push_back(true);
    return chain;
}

// What playing the chain measured, one entry a piece.
struct Run {
    qint64 from = 0; // frames written before the first piece
    std::vector<int> sound; // the levels written from then on
    std::vector<qint64> startedAt; // frames written when each play was sent
    std::vector<double> openMs; // how long each "open" took
    std::vector<int> threadsAt;
    std::vector<long> rssAt;
};

// Plays the chain as the show does: on Done, close, open the next, play.
Run playChain(const std::vector<bool>& chain, const QString& wave, const QString& midi)
{
    mci::MciDevice device;
    Run run;
    std::size_t next = 0;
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
        QElapsedTimer openClock;
        openClock.start();
        device.send("open");
        run.openMs.push_back(static_cast<double>(openClock.nsecsElapsed()) / 1e6);
        if (device.error() != 0) {
            std::fprintf(stderr, "open: %s\n", qPrintable(device.errorMessage()));
            std::exit(1);
        }
        ++next;
        run.startedAt.push_back(written());
        run.threadsAt.push_back(threads());
        device.setNotify(true);
        device.send("play");
        run.rssAt.push_back(status("VmRSS:"));
    };
    QObject::connect(&device, &mci::MciDevice::Done, start);
    run.from = written();
    start();
    while (!over)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.sound = levels(run.from, written());
    return run;
}

void reportGaps(const std::vector<bool>& chain, const Run& run)
{
    std::map<std::string, std::vector<double>> gaps;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const std::string change
            = std::string(chain[i - 1] ? "MIDI" : "WAVE") + " -> " + (chain[i] ? "MIDI" : "WAVE");
        // The change lies within a few buffers of the position written when it was sent.
        const qint64 at = run.startedAt[i] - run.from;
        const qint64 frames
            = longestSilence(run.sound, at - qint64(100 * kFramesPerMs), at + qint64(100 * kFramesPerMs));
        gaps[change].push_back(static_cast<double>(frames) / kFramesPerMs);
    }
    for (const auto& [change, ms] : gaps) {
        std::printf("gap %s:", change.c_str());
        for (double g : ms)
            std::printf(" %.1f", g);
        std::printf(" ms (max %.1f)\n", *std::max_element(ms.begin(), ms.end()));
    }
}

void reportResources(const Run& run, long rssBefore, int threadsBefore)
{
    std::printf("open: %.1f ms the first (audio and soundfont set up), then up to %.1f ms\n",
        run.openMs.front(), *std::max_element(run.openMs.begin() + 1, run.openMs.end()));
    std::printf("threads: %d before the first piece; at each piece:", threadsBefore);
    for (int t : run.threadsAt)
        std::printf(" %d", t);
    std::printf("\nresident memory: %ld kB before the first piece; at each piece's start:", rssBefore);
    for (long kb : run.rssAt)
        std::printf(" %ld", kb);
    std::printf(" kB; peak %ld kB\n", status("VmHWM:"));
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
    if (!writePieces(wave, midi))
        return 2;
    const std::vector<bool> chain = pieceChain(rounds);

    const long rssBefore = status("VmRSS:");
    const int threadsBefore = threads();
    const Run run = playChain(chain, wave, midi);
    reportGaps(chain, run);
    reportResources(run, rssBefore, threadsBefore);
    return 0;
}
