// Metafile strings, font faces and the installed families that draw them.

#include "pictures/wmf/WmfRecords.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <cstdint>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <vector>

namespace pictures {

namespace {

constexpr int kShiftJisCharset = 128;
constexpr int kDefaultCharset = 1;

// The Symbol font's letters and the pieces of tall brackets, by code.
char16_t symbolChar(unsigned char c)
{
    static constexpr char16_t upper[26] = { u'Α', u'Β', u'Χ', u'Δ', u'Ε', u'Φ', u'Γ', u'Η', u'Ι', u'ϑ', u'Κ',
        u'Λ', u'Μ', u'Ν', u'Ο', u'Π', u'Θ', u'Ρ', u'Σ', u'Τ', u'Υ', u'ς', u'Ω', u'Ξ', u'Ψ', u'Ζ' };
    static constexpr char16_t lower[26] = { u'α', u'β', u'χ', u'δ', u'ε', u'φ', u'γ', u'η', u'ι', u'ϕ', u'κ',
        u'λ', u'μ', u'ν', u'ο', u'π', u'θ', u'ρ', u'σ', u'τ', u'υ', u'ϖ', u'ω', u'ξ', u'ψ', u'ζ' };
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
        return c;
    }
}

bool isShiftJis(int charset)
{
    return charset == kShiftJisCharset || charset == kDefaultCharset;
}

// A font of family that Qt loads alone, without fallback families.
QFont unmerged(const QString& family)
{
    QFont font(family);
    font.setPixelSize(16);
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
        FcDefaultSubstitute(defaults);
        FcChar8* language = nullptr;
        if (FcPatternGetString(defaults, FC_LANG, 0, &language) == FcResultMatch)
            FcPatternAddString(pattern, FC_LANG, language);
        FcPatternDestroy(defaults);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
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
// lacks. The characters are those of the Basic Multilingual Plane, the only
// ones that metafile strings decode to; others are looked up every time.
// Qt's and fontconfig's calls are made outside the lock; two threads that
// learn the same thing at once store the same answer.
class InstalledFonts {
public:
    static InstalledFonts& instance()
    {
        static InstalledFonts fonts;
        return fonts;
    }

    QString family(const QString& wanted)
    {
        {
            const std::lock_guard lock(m_mutex);
            const auto it = m_families.constFind(wanted);
            if (it != m_families.cend())
                return *it;
        }
        QString installed = QFontInfo(unmerged(wanted)).family();
        const std::lock_guard lock(m_mutex);
        // Face names come from the files: a file of many made-up names must
        // not grow the table without end.
        if (m_families.size() >= kMaxFaces)
            m_families.clear();
        m_families.insert(wanted, installed);
        return installed;
    }

    bool has(const QString& family, char32_t c)
    {
        if (c >= kPlane)
            return lookUp(family, c);
        {
            const std::lock_guard lock(m_mutex);
            const auto it = m_has.constFind(family);
            if (it != m_has.cend() && (*it)[c] != kUnknown)
                return (*it)[c] == kHas;
        }
        const bool has = lookUp(family, c);
        const std::lock_guard lock(m_mutex);
        auto it = m_has.find(family);
        if (it == m_has.end())
            it = m_has.insert(family, std::vector<std::uint8_t>(kPlane, kUnknown));
        (*it)[c] = has ? kHas : kLacks;
        return has;
    }

    // The first stand-in for family that has c, or empty when none has it.
    QString standIn(const QString& family, bool italic, char32_t c)
    {
        const QString key = family + QChar(italic ? u'/' : u'|');
        StandIns standIns;
        {
            const std::lock_guard lock(m_mutex);
            const auto it = m_standIns.constFind(key);
            if (it != m_standIns.cend()) {
                if (c < kPlane && it->chosen[c] != kNotChosen)
                    return it->chosen[c] < 0 ? QString() : it->families[it->chosen[c]];
                standIns.families = it->families;
            }
        }
        const bool known = !standIns.families.isEmpty();
        if (!known)
            standIns.families = standInOrder(family, italic);
        qsizetype found = -1;
        for (qsizetype i = 0; i < standIns.families.size() && found < 0; ++i)
            if (has(standIns.families[i], c))
                found = i;
        if (c < kPlane) {
            const std::lock_guard lock(m_mutex);
            auto it = m_standIns.find(key);
            if (it == m_standIns.end()) {
                standIns.chosen.assign(kPlane, kNotChosen);
                it = m_standIns.emplace(key, std::move(standIns));
            }
            it->chosen[c] = static_cast<std::int16_t>(found);
            return found < 0 ? QString() : it->families[found];
        }
        return found < 0 ? QString() : standIns.families[found];
    }

private:
    static constexpr qsizetype kMaxFaces = 1024;
    static constexpr char32_t kPlane = 0x10000;
    static constexpr std::uint8_t kUnknown = 0, kLacks = 1, kHas = 2;
    static constexpr std::int16_t kNotChosen = -2; // -1: no stand-in has it

    static bool lookUp(const QString& family, char32_t c)
    {
        return QFontMetricsF(unmerged(family)).inFontUcs4(c);
    }

    struct StandIns {
        QStringList families; // in fontconfig's order
        std::vector<std::int16_t> chosen; // by character: an index into families
    };

    std::mutex m_mutex;
    QHash<QString, QString> m_families;
    QHash<QString, std::vector<std::uint8_t>> m_has; // by installed family, then character
    QHash<QString, StandIns> m_standIns; // by installed family and slant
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
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

int wmfCharBytes(const QByteArray& bytes, qsizetype i, int charset)
{
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const bool doubleByte
        = isShiftJis(charset) && ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC));
    return doubleByte && i + 1 < bytes.size() ? 2 : 1;
}

int wmfCharset(const QString& face, int charset)
{
    return face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ? kSymbolCharset : charset;
}

QString wmfFontFamily(const QString& face, int charset)
{
    if (charset == kSymbolCharset)
        return QStringLiteral("DejaVu Sans");
    const bool proportional = face.contains(QChar(0xFF30)) || face.contains(QLatin1String("P"));
    if (face.contains(QStringLiteral("明朝")) || face.contains(QLatin1String("Mincho"), Qt::CaseInsensitive))
        return proportional ? QStringLiteral("IPAPMincho") : QStringLiteral("IPAMincho");
    if (face.contains(QStringLiteral("ゴシック"))
        || face.contains(QLatin1String("Gothic"), Qt::CaseInsensitive))
        return proportional ? QStringLiteral("IPAPGothic") : QStringLiteral("IPAGothic");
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
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        QString family = primary;
        if (!fonts.has(primary, c)) {
            family = fonts.standIn(primary, italic, c);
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

} // namespace pictures
