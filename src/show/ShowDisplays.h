#pragma once

// The show's display paths behind ShowDisplay: the X server's pictures, the
// show's own Wayland surfaces, and Qt's painting.

#include "desktop/ServerPictures.h"
#include "show/ShowDisplay.h"
#include "wayland/LayerShow.h"

#include <QImage>
#include <map>
#include <memory>

namespace show {

// The X server holds every image and copies them into the show window.
class ServerDisplay final : public ShowDisplay {
public:
    explicit ServerDisplay(std::unique_ptr<desktop::ServerPictures> server);
    ~ServerDisplay() override;
    Image hold(const QImage& image) override;
    bool holdsAside() const override { return true; }
    Image holdAside(const QImage& image) override;
    void release(Image image) override;
    void setBackground(const Background& background) override;
    void draw(const std::vector<Piece>& pieces, QPainter* painter) override;

private:
    std::unique_ptr<desktop::ServerPictures> m_server;
    desktop::ServerPictures::Id m_background = 0;
};

// The compositor holds every image as a buffer, the retained image as the
// stage's surface and each box as a subsurface over it.
class LayerDisplay final : public ShowDisplay {
public:
    explicit LayerDisplay(wayland::LayerShow& layers);
    ~LayerDisplay() override;
    Image hold(const QImage& image) override;
    void release(Image image) override;
    void setBackground(const Background& background) override;
    bool layersBoxes() const override { return true; }
    void place(const std::vector<LayerChange>& changes) override;
    // The buffer of the retained image, for the surfaces' start.
    wayland::LayerShow::BufferId background() const { return m_background; }

private:
    wayland::LayerShow& m_layers;
    wayland::LayerShow::BufferId m_background = 0;
};

// Qt paints the show window from the images, kept here, in its paint events.
class WidgetDisplay final : public ShowDisplay {
public:
    Image hold(const QImage& image) override;
    void release(Image image) override;
    QImage imageOf(Image image) const override;
    void setBackground(const Background& background) override;
    void draw(const std::vector<Piece>& pieces, QPainter* painter) override;
    // The retained image, made from its description when first asked for.
    const QImage& background() const;

private:
    std::map<Image, QImage> m_images;
    Image m_next = 0;
    Background m_description;
    mutable QImage m_background;
};

} // namespace show
