// Writes the demo music into the folder given as the only argument:
//   KOJO.MID   "Kojo no Tsuki" (Taki Rentaro, 1901), a short arrangement for
//              shakuhachi over strings and koto, 32 s, Standard MIDI format 1
//   CHIME.WAV  a two-tone chime, 2 s, 22050 Hz, 16-bit mono PCM
// Both are written note by note and sample by sample here, so the demo carries
// nothing made by others.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Composes a MIDI file and a WAV file in memory, then writes each out in one go. Notes are
// collected as events with absolute ticks; each track sorts them and turns them into the time
// differences that MIDI stores. The chime is computed sample by sample from decaying sine waves.
// MIDI numbers go high byte first and WAV numbers low byte first, so each format has its own
// helpers and they must not be mixed.
void put16(Bytes& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void put32(Bytes& out, std::uint32_t v)
{
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

// Writes the given number of low bytes of v, lowest first.
void putLe(Bytes& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// MIDI's variable-length number: seven bits a byte, highest group first, with the top bit set on
// every byte but the last. 480 is 3 * 128 + 96 and becomes 0x83 0x60.
void putVlq(Bytes& out, std::uint32_t v)
{
    // Five groups of seven bits are enough for 32 bits.
    std::uint8_t groups[5];
    int n = 0;
    // The body runs at least once, so zero still gives one byte.
    do {
        groups[n++] = static_cast<std::uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n--)
        out.push_back(static_cast<std::uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

constexpr int kDivision = 480; // ticks per quarter note
constexpr int kEighth = kDivision / 2;
constexpr int kBar = 4 * kDivision;
// Must match the number of bars in kMelody, and half the number of chords, because it sets where
// the tracks end.
constexpr int kBars = 8;

// The message holds the status byte and its data, without a time; chunk puts the time in front.
struct Event {
    std::uint32_t tick;
    Bytes message;
};

// A track as timed messages; written sorted, note-offs before note-ons at one tick.
class Track {
public:
    void message(std::uint32_t tick, Bytes bytes) { m_events.push_back({ tick, std::move(bytes) }); }
    // The channel must be 0 to 15, since it is merged into the low half of the status byte; key
    // and velocity must stay below 128.
    void note(int channel, int key, std::uint32_t start, std::uint32_t length, int velocity)
    {
        const auto ch = static_cast<std::uint8_t>(channel);
        message(start,
            { static_cast<std::uint8_t>(0x90 | ch), static_cast<std::uint8_t>(key),
                static_cast<std::uint8_t>(velocity) });
        message(start + length, { static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key), 0 });
    }
    // endTick must not lie before the last event: the differences are unsigned and would wrap
    // round.
    Bytes chunk(std::uint32_t endTick) const
    {
        auto events = m_events;
        // The stable sort keeps messages of one tick in the order they were added, so an
        // instrument change at tick 0 stays ahead of the first note. Note-offs go first so that
        // the end of a note cannot cut off the same key struck again at that tick.
        std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
            if (a.tick != b.tick)
                return a.tick < b.tick;
            return (a.message[0] & 0xF0) == 0x80 && (b.message[0] & 0xF0) != 0x80;
        });
        Bytes body;
        std::uint32_t now = 0;
        for (const auto& e : events) {
            putVlq(body, e.tick - now);
            now = e.tick;
            body.insert(body.end(), e.message.begin(), e.message.end());
        }
        // The end-of-track event is placed at endTick, so a track lasts through its closing rest.
        putVlq(body, endTick - now);
        body.insert(body.end(), { 0xFF, 0x2F, 0x00 });
        Bytes out { 'M', 'T', 'r', 'k' };
        // The length counts the events alone, without the eight bytes of tag and length.
        put32(out, static_cast<std::uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

private:
    std::vector<Event> m_events;
};

// The melody in B minor, in eighth notes: key (0 for a rest) and length.
struct Note {
    int key;
    int eighths; // a dotted eighth is 3 sixteenths: written as -3 (sixteenths)
};

// MIDI key numbers, one per semitone; Es4 lies between E4 and Fs4.
constexpr int Fs4 = 66, G4 = 67, B4 = 71, Cs5 = 73, D5 = 74, Es4 = 65, E4 = 64, B3 = 59, D4 = 62, Cs4 = 61;

// Each bar must add up to eight eighths, with -3 and -1 together making two. Nothing checks this;
// a wrong sum would shift the later bars against the chords.
const std::vector<std::vector<Note>> kMelody = {
    { { Fs4, 1 }, { Fs4, 1 }, { B4, 1 }, { Cs5, 1 }, { D5, 1 }, { Cs5, 1 }, { B4, 2 } },
    { { G4, 1 }, { G4, 1 }, { Fs4, 1 }, { Es4, 1 }, { Fs4, 2 }, { 0, 2 } },
    { { Fs4, 1 }, { Fs4, 1 }, { B4, 1 }, { Cs5, 1 }, { D5, 1 }, { Cs5, 1 }, { B4, 2 } },
    { { G4, 1 }, { E4, 1 }, { Fs4, -3 }, { Fs4, -1 }, { B3, 2 }, { 0, 2 } },
    { { D4, 1 }, { D4, 1 }, { Cs4, 1 }, { B3, 1 }, { G4, -3 }, { G4, -1 }, { Fs4, 2 } },
    { { E4, 1 }, { Fs4, 1 }, { G4, -3 }, { G4, -1 }, { Fs4, 2 }, { 0, 2 } },
    { { Fs4, 1 }, { Fs4, 1 }, { B4, 1 }, { Cs5, 1 }, { D5, 1 }, { Cs5, 1 }, { B4, 2 } },
    { { G4, 1 }, { E4, 1 }, { Fs4, -3 }, { Fs4, -1 }, { B3, 2 }, { 0, 2 } },
};

// Two chords a bar, as root keys of triads in B minor (minor unless marked).
struct Chord {
    int root;
    bool major;
};
constexpr int B2 = 47, E3 = 52, Fs2 = 42, G2 = 43, D3 = 50;
// Entries 2n and 2n + 1 belong to bar n of the melody, counted from 0.
const std::vector<Chord> kChords = {
    { B2, false },
    { B2, false },
    { G2, true },
    { Fs2, true },
    { B2, false },
    { B2, false },
    { E3, false },
    { B2, false },
    { B2, false },
    { G2, true },
    { E3, false },
    { D3, true },
    { B2, false },
    { B2, false },
    { E3, false },
    { B2, false },
};

Bytes midiPiece()
{
    Track conductor;
    const std::string title = "Kojo no Tsuki";
    // The title's length is a single byte, which holds for titles shorter than 128 bytes.
    Bytes name { 0xFF, 0x03, static_cast<std::uint8_t>(title.size()) };
    name.insert(name.end(), title.begin(), title.end());
    conductor.message(0, name);
    // With a quarter lasting one second, the 8 bars of 4 quarters take 32 seconds.
    conductor.message(0, { 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40 }); // 1 000 000 us a quarter
    // The second number is a power of two: 2 stands for quarters.
    conductor.message(0, { 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08 }); // 4/4

    Track melody;
    // Program numbers count from 0 in the file, so 77 is the 78th General MIDI instrument.
    melody.message(0, { 0xC0, 77 }); // shakuhachi
    std::uint32_t tick = 0;
    for (const auto& bar : kMelody) {
        for (const Note& n : bar) {
            // Positive lengths count eighths of 240 ticks, negative ones sixteenths: -3 gives 3 *
            // 240 / 2 = 360.
            const auto length
                = static_cast<std::uint32_t>(n.eighths > 0 ? n.eighths * kEighth : -n.eighths * kEighth / 2);
            // Stopping 20 ticks early separates repeated keys. The shortest note is 120 ticks, so
            // the unsigned subtraction cannot wrap.
            if (n.key)
                melody.note(0, n.key, tick, length - 20, 96);
            // Rests move the time on too, though they add no event.
            tick += length;
        }
    }

    Track accompaniment;
    accompaniment.message(0, { 0xC1, 48 }); // strings
    accompaniment.message(0, { 0xC2, 107 }); // koto
    // Controller 7 is the channel volume; it keeps the strings behind the melody.
    accompaniment.message(0, { 0xB1, 7, 60 });
    for (std::size_t i = 0; i < kChords.size(); ++i) {
        const auto start = static_cast<std::uint32_t>(i) * kBar / 2;
        const Chord c = kChords[i];
        const int third = c.major ? 4 : 3;
        // The triad sits an octave above the root, and 19 is that octave plus a fifth. B2 minor
        // gives keys 59, 62 and 66.
        for (int key : { c.root + 12, c.root + 12 + third, c.root + 19 })
            accompaniment.note(1, key, start, kBar / 2 - 10, 50);
        // The root rings for three eighths and the fifth enters after two, so they overlap for one
        // eighth.
        accompaniment.note(2, c.root, start, kEighth * 3, 70);
        accompaniment.note(2, c.root + 7, start + kEighth * 2, kEighth * 2, 60);
    }

    const auto end = static_cast<std::uint32_t>(kBars * kBar);
    Bytes out { 'M', 'T', 'h', 'd' };
    // The header's six bytes are the three 16-bit values that follow: format, number of tracks and
    // ticks per quarter. The track count must match the loop below.
    put32(out, 6);
    put16(out, 1);
    put16(out, 3);
    put16(out, kDivision);
    for (const Track* t : { &conductor, &melody, &accompaniment }) {
        const Bytes c = t->chunk(end);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

// A struck bell: a few inharmonic partials, each decaying on its own.
double bell(double t, double f)
{
    // Silence before the stroke lets the caller delay a bell by subtracting from t.
    if (t < 0)
        return 0;
    const double kPi = 3.14159265358979323846;
    const struct {
        double ratio, gain, decay;
    } partials[] = { { 1.0, 1.0, 2.2 }, { 2.0, 0.5, 3.5 }, { 2.76, 0.35, 5.0 }, { 5.4, 0.2, 8.0 },
        { 8.93, 0.1, 12.0 } };
    double s = 0;
    for (const auto& p : partials)
        s += p.gain * std::exp(-p.decay * t) * std::sin(2 * kPi * f * p.ratio * t);
    // Rising over the first 4 ms avoids a click at the stroke.
    const double attack = std::min(1.0, t / 0.004);
    // 2.15 is the sum of the gains, so the result stays within -1 and 1.
    return attack * s / 2.15;
}

Bytes chimeWave()
{
    constexpr int kRate = 22050;
    constexpr int kSamples = 2 * kRate;
    Bytes pcm;
    for (int i = 0; i < kSamples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // When the second bell starts, the first has faded to about a quarter, so the sum stays
        // below 1 and fits 16 bits after scaling by 32000.
        double s = 0.55 * bell(t, 659.26) + 0.5 * bell(t - 0.45, 523.25); // E5, then C5
        // Falls from 1 towards 0 over the last 0.05 s, so the sound does not break off with a
        // click.
        const double fade = std::min(1.0, (kSamples - i) / (0.05 * kRate));
        s *= fade;
        // Going through the signed 16-bit type keeps the two's complement bits: -1 is stored as FF
        // FF.
        putLe(pcm, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32000))), 2);
    }
    Bytes out { 'R', 'I', 'F', 'F' };
    // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
    // chunk's head, then the 88200 bytes of samples.
    putLe(out, static_cast<std::uint32_t>(36 + pcm.size()), 4);
    out.insert(out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    putLe(out, 16, 4);
    putLe(out, 1, 2); // PCM
    putLe(out, 1, 2); // mono
    putLe(out, kRate, 4);
    putLe(out, kRate * 2, 4); // bytes a second
    putLe(out, 2, 2); // block
    putLe(out, 16, 2); // bits
    out.insert(out.end(), { 'd', 'a', 't', 'a' });
    putLe(out, static_cast<std::uint32_t>(pcm.size()), 4);
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

bool write(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so a failed open, a failed write and a failed final flush all end up
    // here.
    if (!out) {
        std::fprintf(stderr, "make_demo_music: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // The chime is not attempted when the music fails. The folder must already exist, as opening a
    // file stream does not create it.
    const bool ok = write(folder + "/KOJO.MID", midiPiece()) && write(folder + "/CHIME.WAV", chimeWave());
    return ok ? 0 : 1;
}
