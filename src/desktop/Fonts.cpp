#include "desktop/Fonts.h"

#include <algorithm>
#include <cmath>

namespace desktop {

QString substituteFamily(const QString& systemName)
{
    struct Substitute {
        const char16_t* systemName;
        const char* family;
    };
    static const Substitute kSubstitutes[] = {
        { u"ＭＳ ゴシック", "IPAGothic" },
        { u"ＭＳ Ｐゴシック", "IPAPGothic" },
        { u"ＭＳ 明朝", "IPAMincho" },
        { u"標準ゴシック", "IPAGothic" },
    };
    // The match is exact: a name written with half-width letters comes back unchanged.
    for (const Substitute& s : kSubstitutes) {
        if (systemName == QString::fromUtf16(s.systemName))
            return QString::fromLatin1(s.family);
    }
    return systemName;
}

// A size of 0 gives 1 pixel, because setPixelSize() accepts only positive sizes.
QFont systemFont(const QString& systemName, double pointSize, bool bold)
{
    QFont font(substituteFamily(systemName));
    // The system rounds a font's height to whole pixels: 14.25 pt is 19 pixels.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize * 96.0 / 72.0))));
    font.setBold(bold);
    return font;
}

} // namespace desktop
