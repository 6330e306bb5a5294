#include "platform/Display.h"

#include "platform/Picture.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {

int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

QRect twipsToPixels(double L, double T, double W, double H)
{
    // Both edges are rounded, so that boxes that touch in twips touch in pixels.
    const int left = twipsToPixels(L), top = twipsToPixels(T);
    return QRect(left, top, twipsToPixels(L + W) - left, twipsToPixels(T + H) - top);
}

QRect primaryScreenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

namespace {
int g_displayCount = 0;
}

int ShowCursor(bool show)
{
    const int before = g_displayCount;
    g_displayCount += show ? 1 : -1;
    if (before >= 0 && g_displayCount < 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else if (before < 0 && g_displayCount >= 0)
        QGuiApplication::restoreOverrideCursor();
    return g_displayCount;
}

void flushWindowSystem()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace platform
