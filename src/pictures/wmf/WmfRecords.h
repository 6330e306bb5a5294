#pragma once

// Metafile record numbers, and the text encodings of metafile strings.

#include <QByteArray>
#include <QFont>
#include <QString>
#include <cstdint>
#include <vector>

namespace pictures {

enum : std::uint16_t {
    kEof = 0x0000,
    kSaveDc = 0x001E,
    kRealizePalette = 0x0035,
    kSetPalEntries = 0x0037,
    kCreatePalette = 0x00F7,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetRop2 = 0x0104,
    kSetPolyFillMode = 0x0106,
    kSetStretchBltMode = 0x0107,
    kRestoreDc = 0x0127,
    kInvertRegion = 0x012A,
    kPaintRegion = 0x012B,
    kSelectClipRegion = 0x012C,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kResizePalette = 0x0139,
    kDibCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetBkColor = 0x0201,
    kFillRegion = 0x0228,
    kSetTextColor = 0x0209,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kOffsetClipRgn = 0x0220,
    kSelectPalette = 0x0234,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kRectangle = 0x041B,
    kSetPixel = 0x041F,
    kFrameRegion = 0x0429,
    kAnimatePalette = 0x0436,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kCreateRegion = 0x06FF,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kDibBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kDibStretchBlt = 0x0B41,
    kSetDibToDev = 0x0D33,
    kStretchDib = 0x0F43,
};

inline constexpr int kSymbolCharset = 2;

// The character set a font's strings are in: the Symbol face is always in
// its own, whatever the font record says.
int wmfCharset(const QString& face, int charset);

// A metafile string in the font's character set: Symbol through its own
// table, Shift-JIS for the
// Japanese and the default set (the system's code page was 932), Windows
// 1252 otherwise.
QString decodeWmfText(const QByteArray& bytes, int charset);

// The number of bytes of the character that starts at bytes[i].
int wmfCharBytes(const QByteArray& bytes, qsizetype i, int charset);

// The family that stands in for a Windows face name.
QString wmfFontFamily(const QString& face, int charset);

// Metafile text is drawn without Qt's font merging. A merging font engine
// asks fontconfig for a pattern of every fallback family it tries for a
// character its own font lacks, and keeps them for its life; metafiles ask
// for many sizes and faces, and each of those engines holds its own (which
// LeakSanitizer, unable to follow fontconfig's offsets inside a pattern,
// reports as leaked). So the player picks the families itself, once per
// face and once per character, for the life of the process.

// The installed family that Qt draws for family (the same one with or
// without merging).
QString wmfInstalledFamily(const QString& family);

// A font as given, on an installed family and without merging.
QFont wmfUnmergedFont(const QFont& font);

struct WmfTextRun {
    QString text;
    QString family; // installed
};

// text cut into runs, each drawn in one installed family: the primary one
// where it has the character, else the first of the families that Qt's
// merging would try (fontconfig's stand-ins for primary) that has it. A
// character that none has stays with the primary family, which draws its
// sign for a missing character.
std::vector<WmfTextRun> wmfTextRuns(const QString& text, const QString& primary, bool italic);

} // namespace pictures
