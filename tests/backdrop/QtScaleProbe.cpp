// Prints the device-pixel ratio that Qt gives the primary screen of the
// display in the environment, for the backdrop's scale test.

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QScreen* screen = QGuiApplication::primaryScreen();
    std::printf("%.17g\n", screen ? screen->devicePixelRatio() : 0.0);
    return 0;
}
