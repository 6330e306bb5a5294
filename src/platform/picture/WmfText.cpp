// Metafile strings and font faces.

#include "picture/WmfRecords.h"

#include <QStringDecoder>

namespace platform::picture {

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

} // namespace platform::picture
