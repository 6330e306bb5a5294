#pragma once

// The demo pictures: night-sky scenes drawn with QPainter. The same program
// always draws the same pictures: every random placement comes from a seeded
// generator of our own.

#include <QImage>

namespace demo {

QImage moonlitMountains(); // 480 x 320, for a 24-bit bitmap
QImage starfield(); // 320 x 240, for an 8-bit bitmap
QImage tsukimi(); // 256 x 256, moon viewing, for a 4-bit bitmap
QImage nightTower(); // 200 x 400, a pagoda under a crescent, for a 24-bit bitmap
QImage owl(); // 32 x 32 with transparency, for a 16-colour icon

} // namespace demo
