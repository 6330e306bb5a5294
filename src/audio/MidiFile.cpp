// Standard MIDI file reading for the sequencer. A synthesizer accepts any
// bytes as MIDI and reports the end of a piece seconds late, so the device
// checks the file and times the piece itself.

#include "audio/MidiFile.h"

#include <algorithm>
#include <array>
#include <vector>

namespace audio {
namespace {

constexpr double kDefaultMicrosPerQuarter = 500000; // 120 beats per minute

struct TempoChange {
    std::uint64_t tick;
    double microsPerQuarter;
};

constexpr std::uint64_t kNever = ~std::uint64_t { 0 };

// For each channel, the first tick of a sounding note, of a program change,
// and of a note that no earlier program change of its own track precedes.
struct ChannelUse {
    std::array<std::uint64_t, 16> firstNote, firstProgram, firstBareNote;
    ChannelUse()
    {
        firstNote.fill(kNever);
        firstProgram.fill(kNever);
        firstBareNote.fill(kNever);
    }
};

// Bounds-checked big-endian reading of one chunk.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes)
    { }
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    std::size_t left() const { return m_bytes.size() - m_pos; }
    bool byte(std::uint8_t& out)
    {
        if (atEnd())
            return false;
        out = m_bytes[m_pos++];
        return true;
    }
    bool skip(std::uint64_t n)
    {
        if (n > left())
            return false;
        m_pos += static_cast<std::size_t>(n);
        return true;
    }
    // A variable-length quantity: at most four bytes, seven bits each.
    bool vlq(std::uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!byte(b))
                return false;
            out = (out << 7) | (b & 0x7Fu);
            if (!(b & 0x80u))
                return true;
        }
        return false;
    }
    std::span<const std::uint8_t> take(std::size_t n)
    {
        auto s = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return s;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

std::uint32_t be32(std::span<const std::uint8_t> b)
{
    return (std::uint32_t { b[0] } << 24) | (std::uint32_t { b[1] } << 16) | (std::uint32_t { b[2] } << 8)
        | b[3];
}

std::uint16_t be16(std::span<const std::uint8_t> b)
{
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

bool isId(std::span<const std::uint8_t> b, const char* id)
{
    return std::equal(b.begin(), b.begin() + 4, id);
}

// Reads one track's events; endTick is the tick of its last event. Running
// status survives meta and system exclusive events, as many writers expect.
bool readTrack(std::span<const std::uint8_t> data, std::uint64_t& endTick, std::vector<TempoChange>& tempos,
    ChannelUse& use)
{
    Reader r(data);
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    std::array<bool, 16> programSet {};
    while (!r.atEnd()) {
        std::uint32_t delta = 0;
        std::uint8_t status = 0;
        if (!r.vlq(delta) || !r.byte(status))
            return false;
        tick += delta;
        endTick = tick;
        if (status == 0xFF) {
            std::uint8_t type = 0;
            std::uint32_t length = 0;
            if (!r.byte(type) || !r.vlq(length) || length > r.left())
                return false;
            auto body = r.take(length);
            if (type == 0x2F)
                return true;
            if (type == 0x51 && length == 3) {
                const double micros = (body[0] << 16) | (body[1] << 8) | body[2];
                if (micros > 0)
                    tempos.push_back({ tick, micros });
            }
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length = 0;
            if (!r.vlq(length) || !r.skip(length))
                return false;
            continue;
        }
        if (status >= 0xF0)
            return false; // system common and real-time messages have no place in a file
        std::uint8_t first = status, second = 0;
        if (status & 0x80u) {
            running = status;
            if (!r.byte(first))
                return false;
        } else if (!running) {
            return false; // otherwise the byte just read was the first data byte
        }
        const std::uint8_t kind = running & 0xF0u;
        const std::size_t channel = running & 0x0Fu;
        if (kind != 0xC0 && kind != 0xD0 && !r.byte(second))
            return false;
        if (kind == 0x90 && second > 0) {
            use.firstNote[channel] = std::min(use.firstNote[channel], tick);
            if (!programSet[channel])
                use.firstBareNote[channel] = std::min(use.firstBareNote[channel], tick);
        }
        if (kind == 0xC0) {
            use.firstProgram[channel] = std::min(use.firstProgram[channel], tick);
            programSet[channel] = true;
        }
    }
    return true; // no End of Track: the chunk's end ends the track
}

double secondsAt(std::uint64_t endTick, std::vector<TempoChange> tempos, int ticksPerQuarter)
{
    std::stable_sort(tempos.begin(), tempos.end(),
        [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    double micros = 0;
    double perQuarter = kDefaultMicrosPerQuarter;
    std::uint64_t from = 0;
    for (const auto& t : tempos) {
        if (t.tick >= endTick)
            break;
        micros += static_cast<double>(t.tick - from) * perQuarter / ticksPerQuarter;
        from = t.tick;
        perQuarter = t.microsPerQuarter;
    }
    micros += static_cast<double>(endTick - from) * perQuarter / ticksPerQuarter;
    return micros / 1e6;
}

} // namespace

std::optional<MidiFileInfo> readMidiFile(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 14 || !isId(bytes, "MThd"))
        return std::nullopt;
    const std::uint32_t headerLength = be32(bytes.subspan(4));
    if (headerLength < 6 || headerLength > bytes.size() - 8)
        return std::nullopt;
    MidiFileInfo info;
    info.format = be16(bytes.subspan(8));
    const int declaredTracks = be16(bytes.subspan(10));
    const std::uint16_t division = be16(bytes.subspan(12));
    if (info.format > 1 || declaredTracks < 1 || division == 0)
        return std::nullopt;

    // SMPTE timing: the high byte is minus the frames per second, the low
    // byte the ticks per frame. Tempo events do not apply then.
    double ticksPerSecond = 0;
    if (division & 0x8000u) {
        const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        const int perFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0)
            return std::nullopt;
        ticksPerSecond = (fps == 29 ? 29.97 : fps) * perFrame;
    }

    std::uint64_t endTick = 0;
    std::vector<TempoChange> tempos;
    ChannelUse use;
    std::size_t pos = 8 + headerLength;
    while (bytes.size() - pos >= 8) {
        const auto head = bytes.subspan(pos, 8);
        const std::uint32_t length = be32(head.subspan(4));
        if (length > bytes.size() - pos - 8)
            return std::nullopt; // cut off
        if (isId(head, "MTrk")) {
            std::uint64_t trackEnd = 0;
            if (!readTrack(bytes.subspan(pos + 8, length), trackEnd, tempos, use))
                return std::nullopt;
            endTick = std::max(endTick, trackEnd);
            ++info.tracks;
        }
        pos += 8 + std::size_t { length };
    }
    if (info.tracks == 0)
        return std::nullopt;
    for (std::size_t c = 0; c < 16; ++c) {
        const auto bit = static_cast<std::uint16_t>(1u << c);
        if (use.firstNote[c] != kNever)
            info.channelsWithNotes |= bit;
        // Another track's program change at the same tick may come after.
        if (use.firstBareNote[c] != kNever && use.firstBareNote[c] <= use.firstProgram[c])
            info.notesOnFirstProgram |= bit;
    }
    info.seconds = ticksPerSecond > 0 ? static_cast<double>(endTick) / ticksPerSecond
                                      : secondsAt(endTick, std::move(tempos), division);
    return info;
}

} // namespace audio
