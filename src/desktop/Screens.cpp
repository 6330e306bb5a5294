/*
 * Reports the primary screen's area, 640 by 480 without a screen, and shows windows full screen,
 * on a given screen if any.
 */
#include "desktop/Screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace desktop {

QRect primaryScreenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

void showFullScreenOn(QWidget& window, QScreen* screen)
{
    if (screen)
        window.setScreen(screen);
    window.showFullScreen();
}

} // namespace desktop
