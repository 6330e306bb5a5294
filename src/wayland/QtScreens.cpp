/*
 * Turns the outputs into compact JSON text: one object for each under "screens", with the window
 * frame setting beside the list.
 */
#include "wayland/QtScreens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace wayland {

// Width and height stay logical and are not multiplied by the scale: 1280x720 at scale 2 is
// written as 1280, 720 and dpr 2. A scale below 1 is written as 1.
QByteArray offscreenConfiguration(const std::vector<ScreenDescription>& screens)
{
    QJsonArray list;
    for (const ScreenDescription& s : screens)
        list.append(QJsonObject {
            { QStringLiteral("name"), s.name },
            { QStringLiteral("x"), s.geometry.x() },
            { QStringLiteral("y"), s.geometry.y() },
            { QStringLiteral("width"), s.geometry.width() },
            { QStringLiteral("height"), s.geometry.height() },
            { QStringLiteral("dpr"), std::max(1, s.scale) },
        });
    // Qt's windows stand frameless on the offscreen screens, as the show's
    // does on a compositor's.
    return QJsonDocument(
        QJsonObject { { QStringLiteral("screens"), list }, { QStringLiteral("windowFrameMargins"), false } })
        .toJson(QJsonDocument::Compact);
}

} // namespace wayland
