#pragma once

// The show's painting: the retained image of the window's surface (the
// background colour and the gradient), the pictures the slide boxes show,
// the icons of the two pools, and the region a tick changed.

#include "platform/Picture.h"
#include "show/FirstFrame.h"
#include "show/Lanes.h"
#include "show/Stage.h"

#include <QImage>
#include <QRegion>
#include <QSize>
#include <array>
#include <string>
#include <unordered_map>

class QPainter;

namespace show {

class ShowPainter {
public:
    // Loads the icons of both pools.
    ShowPainter();

    // The retained image: size pixels, all in colour (00BBGGRR).
    void resetSurface(QSize size, std::uint32_t colour);
    // Draws the gradient into the retained image when the load asks for it;
    // SW and SH are the covered area in twips.
    void drawGradient(const LoadValues& values, double SW, double SH);

    // The picture a box shows; a file is loaded on its first use and held
    // until dropUnusedPictures() lets go of it.
    const platform::Picture& pictureOf(const PictureRef& ref);
    // Lets go of every file that neither slide box shows. The picture
    // loader's own cache spares a second decode of one that comes round again.
    void dropUnusedPictures(const Stage& stage);

    // The old and the new rectangle of every box that a tick moved or gave
    // another look, in pixels; empty when the tick changed nothing.
    static QRegion changedRegion(const LaneBoxes& before, const Stage& after);

    // Paints the stage where dirty says: the retained image, then the boxes.
    void paint(QPainter& painter, const Stage& stage, const QRegion& dirty);

private:
    bool coveredOpaquely(const Box& box);
    void paintBox(QPainter& painter, const Box& box, const QRegion& dirty);

    QImage m_surface;
    std::array<platform::Picture, kPoolSize> Picture1;
    std::array<platform::Picture, kPoolSize> Picture2;
    std::unordered_map<std::string, platform::Picture> m_pictures; // loaded files by name
};

} // namespace show
