#pragma once

// What SDL's disk audio driver has written (raw 16-bit stereo at 44100 Hz,
// in real time, to SDL_DISKAUDIOFILE), and small music files that sound
// from their first sample to their last: for the tests and the benchmark
// that check the sound itself.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

namespace support {

constexpr qint64 kFrameBytes = 4;
constexpr int kFloor = 16; // at or under this a sample counts as silent

inline QString path()
{
    return QString::fromLocal8Bit(qgetenv("SDL_DISKAUDIOFILE"));
}

// The frames written so far: the output position.
inline qint64 written()
{
    return QFileInfo(path()).size() / kFrameBytes;
}

// Each frame written between two positions, given to f as its left and
// right sample; what f gives, in order.
template <class F> std::vector<int> frames(qint64 from, qint64 to, F f)
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    file.seek(from * kFrameBytes);
    const QByteArray raw = file.read(std::max<qint64>(0, to - from) * kFrameBytes);
    std::vector<int> out;
    for (qsizetype i = 0; i + 3 < raw.size(); i += kFrameBytes) {
        const auto l = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i]) | (raw[i + 1] << 8));
        const auto r = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[i + 2]) | (raw[i + 3] << 8));
        out.push_back(f(int { l }, int { r }));
    }
    return out;
}

// The louder channel of each frame written between two positions.
inline std::vector<int> levels(qint64 from, qint64 to)
{
    return frames(from, to, [](int l, int r) { return std::max(std::abs(l), std::abs(r)); });
}

// The sum of the two channels of each frame written between two positions:
// the waveform, for its pitch.
inline std::vector<int> waveform(qint64 from, qint64 to)
{
    return frames(from, to, [](int l, int r) { return l + r; });
}

// Runs the event loop until the condition holds; no time limit of its own.
inline void runUntil(const std::function<bool()>& condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until the output has written that many more frames.
inline void runForOutput(qint64 frames)
{
    const qint64 until = written() + frames;
    runUntil([until] { return written() >= until; });
}

inline QByteArray le(std::uint32_t v, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// A 441 Hz sine of the given frames, 44100 Hz 16-bit mono.
inline QByteArray sineWave(int frames)
{
    QByteArray pcm;
    for (int i = 0; i < frames; ++i)
        pcm += le(static_cast<std::uint16_t>(static_cast<std::int16_t>(12000 * std::sin(i * 0.0628318))), 2);
    return "RIFF" + le(static_cast<std::uint32_t>(36 + pcm.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2)
        + le(1, 2) + le(44100, 4) + le(88200, 4) + le(2, 2) + le(16, 2) + "data"
        + le(static_cast<std::uint32_t>(pcm.size()), 4) + pcm;
}

// One held note on an organ (sounding at once, steady until released) for
// that many quarters of 96 ticks at 120 a minute; the track ends with the
// release.
inline QByteArray organNote(int key, int quarters)
{
    const int ticks = 96 * quarters;
    QByteArray track("\x00\xC0\x13\x00\x90", 5);
    track += static_cast<char>(key);
    track += '\x64';
    if (ticks >= 128)
        track += static_cast<char>(0x80 | (ticks >> 7));
    track += static_cast<char>(ticks & 0x7F);
    track += QByteArray("\x80", 1) + static_cast<char>(key) + QByteArray("\x00\x00\xFF\x2F\x00", 5);
    QByteArray length;
    for (int shift = 24; shift >= 0; shift -= 8)
        length += static_cast<char>((track.size() >> shift) & 0xFF);
    return QByteArray("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14) + "MTrk" + length + track;
}

} // namespace support
