#include "show/ShowDisplays.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>
#include <utility>

namespace show {

QImage Background::image() const
{
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(rgb));
    QPainter painter(&image);
    for (const Fill& fill : fills)
        painter.fillRect(fill.rect, QColor::fromRgb(fill.rgb));
    return image;
}

ServerDisplay::ServerDisplay(std::unique_ptr<desktop::ServerPictures> server)
    : m_server(std::move(server))
{ }

ServerDisplay::~ServerDisplay() = default;

ShowDisplay::Image ServerDisplay::hold(const QImage& image)
{
    return m_server->upload(image);
}

// The pixels go on a connection of their own, so that a large picture
// neither holds up the window's requests nor waits behind them.
ShowDisplay::Image ServerDisplay::holdAside(const QImage& image)
{
    return m_server->uploadAside(image);
}

void ServerDisplay::release(Image image)
{
    m_server->release(image);
}

// The server paints its own copy from the description: no pixel of the
// screen's size is made or sent.
void ServerDisplay::setBackground(const Background& background)
{
    std::vector<desktop::ServerPictures::Fill> fills;
    fills.reserve(background.fills.size());
    for (const Background::Fill& fill : background.fills)
        fills.push_back({ fill.rect, fill.rgb });
    const desktop::ServerPictures::Id old
        = std::exchange(m_background, m_server->filled(background.size, background.rgb, fills));
    m_server->setBackground(m_background);
    m_server->release(old);
}

void ServerDisplay::draw(const std::vector<Piece>& pieces, QPainter*)
{
    for (const Piece& p : pieces) {
        if (p.unready)
            m_server->fill(QRect(p.to, p.from.size()), p.colour);
        else
            m_server->copy(p.image ? p.image : m_background, p.from, p.to);
    }
    m_server->flush();
}

LayerDisplay::LayerDisplay(wayland::LayerShow& layers)
    : m_layers(layers)
{ }

LayerDisplay::~LayerDisplay() = default;

// The buffer is filled here, on the show's thread, which alone talks to the
// compositor.
ShowDisplay::Image LayerDisplay::hold(const QImage& image)
{
    return m_layers.upload(image);
}

void LayerDisplay::release(Image image)
{
    m_layers.release(image);
}

void LayerDisplay::setBackground(const Background& background)
{
    const wayland::LayerShow::BufferId old = std::exchange(m_background, m_layers.upload(background.image()));
    // Before the surfaces' start, the start shows it.
    if (old)
        m_layers.setBackground(m_background);
    m_layers.release(old);
}

void LayerDisplay::place(const std::vector<LayerChange>& changes)
{
    for (const LayerChange& c : changes)
        m_layers.changeBox({ c.box, c.newLook, c.image, c.place, c.rect });
    m_layers.commit();
}

ShowDisplay::Image WidgetDisplay::hold(const QImage& image)
{
    m_images.emplace(++m_next, image);
    return m_next;
}

void WidgetDisplay::release(Image image)
{
    m_images.erase(image);
}

QImage WidgetDisplay::imageOf(Image image) const
{
    const auto it = m_images.find(image);
    return it == m_images.end() ? QImage() : it->second;
}

void WidgetDisplay::setBackground(const Background& background)
{
    m_description = background;
    m_background = QImage();
}

const QImage& WidgetDisplay::background() const
{
    if (m_background.isNull())
        m_background = m_description.image();
    return m_background;
}

void WidgetDisplay::draw(const std::vector<Piece>& pieces, QPainter* painter)
{
    if (!painter)
        return;
    // The pieces are in device pixels, as the window's backing store is.
    painter->save();
    const qreal ratio = painter->device()->devicePixelRatioF();
    painter->setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    for (const Piece& p : pieces) {
        if (p.unready) {
            painter->fillRect(QRect(p.to, p.from.size()), QColor::fromRgb(p.colour));
            continue;
        }
        const auto it = p.image ? m_images.find(p.image) : m_images.end();
        painter->drawImage(p.to, it != m_images.end() ? it->second : background(), p.from);
    }
    painter->restore();
}

} // namespace show
