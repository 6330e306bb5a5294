// Metafile strings, font faces and the installed families that draw them.

#include "picture/WmfRecords.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <optional>

namespace platform::picture {

namespace {

constexpr int kShiftJisCharset = 128;
constexpr int kDefaultCharset = 1;

// The Symbol font's letters and the pieces of tall brackets, by code.
char16_t symbolChar(unsigned char c)
{
    // The order follows the Latin letter that shares the code, not the Greek alphabet: 'C' gives
    // Χ, 'G' gives Γ and 'Q' gives Θ. An entry moved here changes what its letter draws.
    static constexpr char16_t upper[26] = { u'Α', u'Β', u'Χ', u'Δ', u'Ε', u'Φ', u'Γ', u'Η', u'Ι', u'ϑ', u'Κ',
        u'Λ', u'Μ', u'Ν', u'Ο', u'Π', u'Θ', u'Ρ', u'Σ', u'Τ', u'Υ', u'ς', u'Ω', u'Ξ', u'Ψ', u'Ζ' };
    static constexpr char16_t lower[26] = { u'α', u'β', u'χ', u'δ', u'ε', u'φ', u'γ', u'η', u'ι', u'ϕ', u'κ',
        u'λ', u'μ', u'ν', u'ο', u'π', u'θ', u'ρ', u'σ', u'τ', u'υ', u'ϖ', u'ω', u'ξ', u'ψ', u'ζ' };
    // The 26 entries fill 0xE6 to 0xFF exactly, so the test below needs no upper bound. Code 0xF2,
    // for example, is entry 12, the integral sign.
    static constexpr char16_t high[26] = { u'⎛', u'⎜', u'⎝', u'⎡', u'⎢', u'⎣', u'⎧', u'⎨', u'⎩', u'⎪', u'€',
        u'〉', u'∫', u'⌠', u'⎮', u'⌡', u'⎞', u'⎟', u'⎠', u'⎤', u'⎥', u'⎦', u'⎫', u'⎬', u'⎭', u' ' };
    if (c >= 'A' && c <= 'Z')
        return upper[c - 'A'];
    if (c >= 'a' && c <= 'z')
        return lower[c - 'a'];
    if (c >= 0xE6)
        return high[c - 0xE6];
    switch (c) {
    case 0x2A:
        return u'∗';
    case 0x2D:
        return u'−';
    case 0xA3:
        return u'≤';
    case 0xA5:
        return u'∞';
    case 0xB1:
        return u'±';
    case 0xB3:
        return u'≥';
    case 0xB4:
        return u'×';
    case 0xB6:
        return u'∂';
    case 0xB8:
        return u'÷';
    case 0xB9:
        return u'≠';
    case 0xBB:
        return u'≈';
    case 0xD1:
        return u'∇';
    case 0xD6:
        return u'√';
    case 0xE5:
        return u'∑';
    default:
        // A code without an entry keeps its number, so digits and ordinary punctuation pass
        // unchanged: 0x31 stays '1'.
        return c;
    }
}

// The default charset is read as Shift_JIS too. decodeWmfText() and wmfCharBytes() both ask here,
// so they agree on which texts hold two-byte characters.
bool isShiftJis(int charset)
{
    return charset == kShiftJisCharset || charset == kDefaultCharset;
}

// A font of family that Qt loads alone, without fallback families.
QFont unmerged(const QString& family)
{
    QFont font(family);
    font.setPixelSize(16);
    // With merging on, a character that only a fallback family has could count as present in
    // family, and wmfTextRuns() would not split the text there.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

// The installed families in the order fontconfig ranks them as stand-ins
// for family, which is the order Qt's font merging tries them in.
QStringList standInOrder(const QString& family, bool italic)
{
    QStringList families;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return families;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The user's language decides between the Chinese, Japanese and Korean
    // forms of a character that all of them have.
    if (FcPattern* defaults = FcPatternCreate()) {
        // An empty pattern run through the defaults yields the language alone, which is then added
        // to the real pattern before the substitutions below see it.
        FcDefaultSubstitute(defaults);
        FcChar8* language = nullptr;
        if (FcPatternGetString(defaults, FC_LANG, 0, &language) == FcResultMatch)
            FcPatternAddString(pattern, FC_LANG, language);
        // The language string belongs to defaults, so this must come after FcPatternAddString()
        // has copied it.
        FcPatternDestroy(defaults);
    }
    // Sorting expects both substitutions, in this order: the configured rules first, then defaults
    // for what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
    // FcFalse turns trimming off, so a font stays in the list even if the fonts ranked before it
    // already cover its characters.
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!sorted)
        return families;
    for (int i = 0; i < sorted->nfont; ++i) {
        FcChar8* value = nullptr;
        if (FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &value) != FcResultMatch)
            continue;
        const QString found = QString::fromUtf8(reinterpret_cast<const char*>(value));
        if (found.compare(family, Qt::CaseInsensitive) != 0 && !families.contains(found, Qt::CaseInsensitive)
            && QFontDatabase::hasFamily(found))
            families.append(found);
    }
    FcFontSetDestroy(sorted);
    return families;
}

// What the player learned of the installed fonts, for the process: the
// family Qt draws for each face asked for, which family has which
// character, and which family stands in for another at a character it
// lacks. Qt's and fontconfig's calls are made outside the lock; two threads
// that learn the same thing at once store the same answer.
class InstalledFonts {
public:
    static InstalledFonts& instance()
    {
        static InstalledFonts fonts;
        return fonts;
    }

    QString family(const QString& wanted)
    {
        if (auto known = find(m_families, wanted))
            return *known;
        // QFontInfo tells the family that Qt matched, which differs from wanted when that one is
        // not installed.
        const QString installed = QFontInfo(unmerged(wanted)).family();
        store(m_families, wanted, installed);
        return installed;
    }

    bool has(const QString& family, char32_t c)
    {
        // The zero character keeps name and number apart. Without it, family "A1" with code 23 and
        // family "A" with code 123 would share the key "A123".
        const QString key = family + QChar(0) + QString::number(c);
        if (auto known = find(m_has, key))
            return *known;
        const bool has = QFontMetricsF(unmerged(family)).inFontUcs4(c);
        store(m_has, key, has);
        return has;
    }

    // The first stand-in for family that has c, or empty when none has it.
    QString standIn(const QString& family, bool italic, char32_t c)
    {
        // The ranking depends on family and slant but not on the character, so the costly sort is
        // stored under key and serves every later character; charKey holds the answer for one
        // character.
        const QString key = family + QChar(0) + QChar(italic ? u'i' : u'r');
        const QString charKey = key + QChar(0) + QString::number(c);
        if (auto known = find(m_standIns, charKey))
            return *known;
        auto order = find(m_orders, key);
        if (!order) {
            order = standInOrder(family, italic);
            store(m_orders, key, *order);
        }
        QString found;
        // has() takes the lock itself and the mutex is not recursive, so no lock may be held
        // around this loop.
        for (const QString& candidate : *order)
            if (has(candidate, c)) {
                found = candidate;
                break;
            }
        // An empty answer is stored as well, so a character that no candidate has is not searched
        // for again.
        store(m_standIns, charKey, found);
        return found;
    }

private:
    // Gives a copy made under the lock, not a reference, because another thread's insert may move
    // the map's entries afterwards.
    template <typename Map, typename Key>
    std::optional<typename Map::mapped_type> find(const Map& map, const Key& key)
    {
        const std::lock_guard lock(m_mutex);
        const auto it = map.constFind(key);
        return it == map.cend() ? std::nullopt : std::optional(*it);
    }
    template <typename Map, typename Key, typename Value>
    void store(Map& map, const Key& key, const Value& value)
    {
        const std::lock_guard lock(m_mutex);
        map.insert(key, value);
    }

    // Guards the four maps below; they are reached through find() and store(), which hold it just
    // for one lookup or insert.
    std::mutex m_mutex;
    QHash<QString, QString> m_families;
    QHash<QString, bool> m_has;
    QHash<QString, QStringList> m_orders;
    QHash<QString, QString> m_standIns;
};

} // namespace

QString decodeWmfText(const QByteArray& bytes, int charset)
{
    if (charset == kSymbolCharset) {
        QString text;
        for (char c : bytes)
            text.append(QChar(symbolChar(static_cast<unsigned char>(c))));
        return text;
    }
    QStringDecoder decoder(isShiftJis(charset) ? "Shift_JIS" : "windows-1252");
    // Where Qt offers no decoder of that name, each byte becomes one Latin-1 character.
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

// The index must be that of a character's first byte, since a second byte can itself lie in the
// lead ranges. Under Shift_JIS, 0x82 followed by 0xA0 gives 2 and 0xB1 gives 1. A lead byte at the
// very end gives 1, so stepping by the result does not pass the end.
int wmfCharBytes(const QByteArray& bytes, qsizetype i, int charset)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const bool doubleByte
        = isShiftJis(charset) && ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC));
    return doubleByte && i + 1 < bytes.size() ? 2 : 1;
}

// The face's name overrules the recorded charset, because decodeWmfText() and wmfFontFamily()
// recognise Symbol text by charset alone.
int wmfCharset(const QString& face, int charset)
{
    return face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ? kSymbolCharset : charset;
}

QString wmfFontFamily(const QString& face, int charset)
{
    if (charset == kSymbolCharset)
        return QStringLiteral("DejaVu Sans");
    // A full-width or plain capital P anywhere in the name marks the proportional face. The test
    // is case-sensitive: "MS PGothic" gives IPAPGothic, while "MS Gothic" gives IPAGothic.
    const bool proportional = face.contains(QChar(0xFF30)) || face.contains(QLatin1String("P"));
    if (face.contains(QStringLiteral("明朝")) || face.contains(QLatin1String("Mincho"), Qt::CaseInsensitive))
        return proportional ? QStringLiteral("IPAPMincho") : QStringLiteral("IPAMincho");
    if (face.contains(QStringLiteral("ゴシック"))
        || face.contains(QLatin1String("Gothic"), Qt::CaseInsensitive))
        return proportional ? QStringLiteral("IPAPGothic") : QStringLiteral("IPAGothic");
    // Reached when the name matched neither style. The default charset does not count here, so
    // such a face keeps its own name.
    if (charset == kShiftJisCharset)
        return QStringLiteral("IPAGothic");
    return face;
}

QString wmfInstalledFamily(const QString& family)
{
    return InstalledFonts::instance().family(family);
}

QFont wmfUnmergedFont(const QFont& font)
{
    QFont unmergedFont = font;
    unmergedFont.setFamily(wmfInstalledFamily(font.family()));
    unmergedFont.setStyleStrategy(QFont::NoFontMerging);
    return unmergedFont;
}

std::vector<WmfTextRun> wmfTextRuns(const QString& text, const QString& primary, bool italic)
{
    InstalledFonts& fonts = InstalledFonts::instance();
    std::vector<WmfTextRun> runs;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate without its partner is taken as a character of its own, so the loop still
        // moves on.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        QString family = primary;
        if (!fonts.has(primary, c)) {
            family = fonts.standIn(primary, italic, c);
            // When no family has the character, it stays with primary; the texts of the runs
            // joined together therefore always equal the input.
            if (family.isEmpty())
                family = primary;
        }
        if (runs.empty() || runs.back().family != family)
            runs.push_back({ QString(), family });
        runs.back().text.append(text.mid(i, length));
        i += length;
    }
    return runs;
}

} // namespace platform::picture
