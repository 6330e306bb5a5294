#pragma once

// An audio output with a clock of its own for the multimedia device's tests:
// nothing sounds; a piece plays for its length while the test moves the
// clock on, and its end is reported through the event loop as SDL's output
// reports it. Fails on demand, and loses its device on demand as SDL's
// output does when the sound server goes. Install it with
// audio::useAudioOutput().

#include "audio/AudioOutput.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fakes {

class FakeAudioOutput final : public audio::AudioOutput {
public:
    // What the output can do; set before the device opens.
    bool hasOutput = true;
    bool synthesizer = true;
    bool decodes = true; // false: load() cannot decode the file
    bool starts = true; // false: start() fails

    struct Start {
        int piece;
        std::int64_t atMs;
    };
    std::vector<Start> started; // every play, with the clock when it started
    std::function<void(int piece)> onStart; // runs as each play starts
    int halts = 0;
    int reopens = 0; // how often a lost device was opened again

    std::int64_t now() const { return m_now; }
    int sounding() const { return m_sounding; } // the piece that plays, 0 for none
    int loaded() const { return static_cast<int>(m_pieces.size()); }
    std::int64_t lengthOf(int piece) const { return m_pieces.at(piece); }

    // Moves the clock on; a play that reaches its end stops and reports it
    // through the event loop. Delivers nothing itself.
    void advance(std::int64_t ms)
    {
        m_now += ms;
        if (m_sounding != 0 && m_now >= m_endsAt)
            end();
    }

    // The device goes away: what sounds goes on in silence to its end; the
    // next ready() or start() opens the device again, which fails while
    // hasOutput is false.
    void loseDevice() { m_lost = true; }

    bool ready() override
    {
        if (m_lost && hasOutput) {
            m_lost = false;
            ++reopens;
        }
        return hasOutput && !m_lost;
    }
    bool hasSynthesizer() const override { return synthesizer; }

    Piece load(Kind kind, const QByteArray& bytes, double midiSeconds) override
    {
        if (!decodes)
            return {};
        const std::int64_t ms = kind == Kind::Midi ? std::llround(midiSeconds * 1000) : waveMs(bytes);
        if (ms < 0)
            return {};
        m_pieces[++m_lastPiece] = ms;
        return { m_lastPiece, kind == Kind::Wave && ms == 0 };
    }
    void unload(int piece) override
    {
        if (m_sounding == piece)
            halt();
        m_pieces.erase(piece);
    }

    std::uint64_t start(int piece) override
    {
        halt();
        if ((m_lost && !ready()) || !starts || m_pieces.count(piece) == 0)
            return 0;
        started.push_back({ piece, m_now });
        if (onStart)
            onStart(piece);
        m_sounding = piece;
        m_endsAt = m_now + m_pieces[piece];
        return ++m_play;
    }
    void halt() override
    {
        ++halts;
        m_sounding = 0;
    }
    void awaitEnd(std::uint64_t play) override
    {
        if (play == m_play && m_sounding != 0) {
            m_now = std::max(m_now, m_endsAt);
            end();
        }
    }
    void setFinishedHandler(FinishedHandler handler) override { m_finished = std::move(handler); }

private:
    void end()
    {
        m_sounding = 0;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, play = m_play] {
                if (m_finished)
                    m_finished(play);
            },
            Qt::QueuedConnection);
    }

    // The length of a PCM WAVE file written as RIFF, "fmt " of 16 bytes,
    // "data"; -1 without samples to decode, as SDL's decoder refuses them.
    static std::int64_t waveMs(const QByteArray& bytes)
    {
        const auto u32 = [&bytes](int at) {
            std::uint32_t v = 0;
            for (int i = 3; i >= 0; --i)
                v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
            return v;
        };
        const int data = static_cast<int>(bytes.indexOf("data"));
        if (data < 0 || data + 8 > bytes.size())
            return -1;
        if (bytes.size() < 44 || u32(28) == 0)
            return 1000;
        return static_cast<std::int64_t>(u32(data + 4)) * 1000 / u32(28);
    }

    std::map<int, std::int64_t> m_pieces; // id: length in ms
    int m_lastPiece = 0;
    int m_sounding = 0;
    bool m_lost = false;
    std::int64_t m_now = 0;
    std::int64_t m_endsAt = 0;
    std::uint64_t m_play = 0;
    FinishedHandler m_finished;
};

} // namespace fakes
