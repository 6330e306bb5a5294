#pragma once

// The show's painting: the retained image of the window's surface (the
// background colour and the gradient), the pictures the slide boxes show,
// the icons of the two pools, and the region a tick changed.
//
// Every box is drawn as one opaque image in the backing store's pixel
// format, its background colour with its picture over it, composed once per
// picture; a frame is then a list of plain copies that writes every pixel
// once. Where the X server can hold the images, it is given them and makes
// the copies itself; where the compositor shows the boxes as layers of
// their own over the show's surface, it is given them once and a frame only
// moves the layers; otherwise Qt paints them into the window.
//
// The slow part of a new picture, its decode, the composing of its box and
// the box's way to the server, can be done away from the show's thread (see
// Work): a box whose image is not yet made is painted in its background
// colour, and the tick after the work is done paints it again.

#include "desktop/ServerPictures.h"
#include "pictures/Picture.h"
#include "show/BoxLayers.h"
#include "show/FirstFrame.h"
#include "show/Geometry.h"
#include "show/Lanes.h"
#include "show/ShowDisplay.h"
#include "show/Stage.h"
#include "wayland/LayerShow.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <array>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

namespace show {

class ShowPainter {
public:
    // Where the painter's slow work is done: the decode of a file's
    // picture, and the composing of a box with its upload to the server.
    class Work {
    public:
        virtual ~Work() = default;
        struct Load {
            QSize sizeTwips; // the size the picture will have, known at once
            std::shared_future<pictures::Picture> picture;
        };
        // Starts loading the picture file named file.
        virtual Load load(const std::string& file) = 0;
        // Runs job, at once or on another thread.
        virtual void run(std::function<void()> job) = 0;
    };
    // All of it at once, on the calling thread: a file is decoded when its
    // size is asked for, a box composed when it is first painted.
    static std::unique_ptr<Work> workAtOnce();
    // A file whose size its headers tell ahead is decoded on a thread of
    // the global pool, and boxes are composed (and sent to the server) on a
    // thread of the work's own; other files are decoded at once.
    static std::unique_ptr<Work> workInBackground();

    // Loads the icons of both pools; the work is done at once.
    ShowPainter();
    explicit ShowPainter(std::unique_ptr<Work> work);
    ~ShowPainter();
    ShowPainter(const ShowPainter&) = delete;
    ShowPainter& operator=(const ShowPainter&) = delete;

    // The retained image: the stage of geometry, all in colour (00BBGGRR).
    // Everything the painter draws from now on is in the device pixels of
    // geometry: the retained image, the boxes' images and the copies.
    void resetSurface(const StageGeometry& geometry, std::uint32_t colour);
    // The retained image at another size, as when its screen changes: what
    // was drawn stays where it was, an area that the image did not have
    // shows the image's colour.
    void resizeSurface(const StageGeometry& geometry);
    const StageGeometry& geometry() const { return m_geometry; }
    // Draws the gradient over the stage into the retained image when the
    // load asks for it.
    void drawGradient(std::uint32_t backColor);
    // The retained image, made from its colour and its bands when it is
    // first asked for where Qt paints the window: the X server and the
    // compositor are given their own copies (the server paints one from the
    // same description, so that no image of the screen's size is made or
    // sent). Null once another display holds it.
    const QImage& surface() const;

    // The size in twips of the picture a box shows, without waiting for
    // its decode; a file's load starts on its first use.
    QSize pictureSize(const PictureRef& ref);
    // The picture a box shows, once decoded (this waits for the decode); a
    // file is loaded on its first use and held until dropUnusedPictures()
    // lets go of it.
    const pictures::Picture& pictureOf(const PictureRef& ref);
    // Lets go of every loaded file that neither slide box shows and of every
    // composed box that no box shows. A loaded file is held only until its
    // box is first composed (when it is first painted); the picture
    // loader's own cache spares a second decode of a picture that comes
    // round again.
    void dropUnusedPictures(const Stage& stage);

    // The box as it looks: its background colour, with its picture at the
    // top-left corner at the picture's own size, as one opaque RGB32 image
    // in device pixels. The image is a logical pixel larger each way than
    // the box's size in twips gives, so that it covers the box however its
    // edges round; a picture larger than that is cut.
    QImage composeBox(const Box& box);

    // The old and the new rectangle of every box that a tick moved or gave
    // another look, in pixels; empty when the tick changed nothing.
    static QRegion changedRegion(const LaneBoxes& before, const Stage& after);

    // At a tick, once the lanes have moved: starts the work that the lane
    // boxes of stage need (composing a box once its picture is decoded),
    // takes over the work that has finished, and gives the rectangles (in
    // pixels) of the boxes that were painted before their image was made,
    // to be painted again now. Never waits for the work.
    QRegion advance(const Stage& stage);

    // One copy of a frame: from of the retained image (source kSurface) or
    // of a composed lane box (source: its LaneBox), to the window at to, in
    // device pixels.
    static constexpr int kSurface = -1;
    struct Copy {
        int source = kSurface;
        QRect from;
        QPoint to;
        bool operator==(const Copy&) const = default;
    };
    // The copies that paint dirty, every pixel once: from the box that is
    // drawn on top there, or from the retained image where no box is. Boxes
    // are drawn in LaneBox order, later ones on top: the two slide pictures
    // (the second lane's above the first lane's), then the four icons, so
    // that a lane's icons stay visible where they pass over the other lane's
    // picture.
    // dirty is in logical pixels; the copies are in the device pixels of
    // geometry, which tile dirty's device rectangles without seam or gap.
    static std::vector<Copy> plan(
        const Stage& stage, const QRegion& dirty, const StageGeometry& geometry = {});

    // From now on the server holds the retained image and the boxes and
    // copies them into the window. Before the first advance().
    void drawOnServer(std::unique_ptr<desktop::ServerPictures> server);
    bool drawsOnServer() const { return m_path == Path::Server; }

    // From now on the compositor holds the retained image (the buffer
    // surfaceOnLayers() names) and every box's look, and shows each box as a
    // layer of its own; layers outlives the painter's use of it. Before the
    // first advance().
    void drawOnLayers(wayland::LayerShow& layers);
    bool drawsOnLayers() const { return m_path == Path::Layers; }
    wayland::LayerShow::BufferId surfaceOnLayers() const;
    // Puts the boxes where the stage has them: a box that changed its look
    // shows its composed image (in its colour alone until the image is
    // made, and the image from the first call after), a box that moved is
    // placed anew, and all of it shows at once.
    void paintLayers(const Stage& stage);

    // Paints the stage where dirty says: with the server when it holds the
    // boxes, else with painter (the window's paint event).
    void paint(const Stage& stage, const QRegion& dirty, QPainter* painter = nullptr);
    void paint(QPainter& painter, const Stage& stage, const QRegion& dirty);

private:
    struct Composition {
        QImage image; // until the display holds it
        ShowDisplay::Image held = 0;
    };
    struct Composed {
        PictureRef picture;
        std::uint32_t backColor = 0;
        QSize size; // device pixels
        Composition made;
        bool ready = false; // the display holds the box
        bool paintedUnready = false; // painted in its colour before it was ready
        std::shared_future<pictures::Picture> source; // a file's picture, until its composing starts
        std::shared_future<Composition> making; // while it is composed
    };
    enum class Path { Widget, Server, Layers };
    Composed& composed(const Box& box);
    void startComposing(Composed& c);
    void takeOver(Composed& c);
    const Work::Load& loaded(const std::string& file);
    void showOn(std::unique_ptr<ShowDisplay> display);

    StageGeometry m_geometry;
    Background m_background;
    std::array<pictures::Picture, kPoolSize> Picture1;
    std::array<pictures::Picture, kPoolSize> Picture2;
    std::unordered_map<std::string, Work::Load> m_pictures; // loaded files by name
    std::vector<Composed> m_composed; // the boxes as they look
    std::vector<std::shared_future<Composition>> m_dropped; // composed for boxes gone meanwhile
    std::unique_ptr<ShowDisplay> m_display;
    Path m_path = Path::Widget;
    BoxLayers m_boxLayers;
    // The image in the box's colour that a layer shows until its image is
    // made; 0 where it shows its image.
    std::array<ShowDisplay::Image, kLaneBoxCount> m_layerPlaceholders {};
    // Last: its work, which may hold images on the display, ends before the
    // display goes.
    std::unique_ptr<Work> m_work;
};

} // namespace show
