#pragma once

// The system's fonts by their Japanese names, and the IPA fonts that stand
// in for them here.

#include <QFont>
#include <QString>

namespace desktop {

// The installed family standing in for a font name of the system:
// "ＭＳ ゴシック" and "標準ゴシック" → "IPAGothic", "ＭＳ Ｐゴシック" →
// "IPAPGothic", "ＭＳ 明朝" → "IPAMincho". Any other name is returned as it is.
QString substituteFamily(const QString& systemName);

// The font of that name at pointSize, bold or not. Points are counted at the
// system's 96 dots per inch, the same as its twips (a 12 pt font is 16 pixels
// tall), so that text keeps its size against the controls' boxes whatever
// the screen's resolution.
QFont systemFont(const QString& systemName, double pointSize, bool bold = false);

} // namespace desktop
