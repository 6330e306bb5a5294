#pragma once

// Qt's screens where the show's process leaves Wayland to its own client:
// Qt's offscreen platform, given the compositor's outputs as its screens
// (the offscreen platform's configuration file), so that the show's
// window, sized and named by its screen, is the stage's output's size and
// name as it would be on Qt's Wayland platform. Plain text: the client
// gives the outputs.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <vector>

namespace wayland {

struct ScreenDescription {
    QString name;
    QRect geometry; // logical, in the compositor's layout
    int scale = 1; // the output's, which Qt takes as the device-pixel ratio
};

// The configuration, JSON: the screens in the order given, the first
// Qt's primary screen, as on Qt's Wayland platform the first output is.
QByteArray offscreenConfiguration(const std::vector<ScreenDescription>& screens);

} // namespace wayland
