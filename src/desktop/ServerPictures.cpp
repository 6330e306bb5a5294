#include "desktop/ServerPictures.h"

#include "desktop/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <xcb/xcb.h>

namespace desktop {

struct ServerPictures::Connection {
    xcb_connection_t* c = nullptr;
    std::uint32_t maxRequestBytes = 0;
};

// The connection that carries the pixels: a second client of the same
// server. Pixmaps are the server's resources, named by ids that every
// client may use, so the window's connection copies from them and frees
// them; those left when this connection closes go with it. Opened by the
// first upload aside, on that upload's thread: its three round trips, which
// wait while the server is busy, never come before the window is shown.
struct ServerPictures::Uploads {
    xcb_connection_t* c = nullptr;
    bool own = false; // false: the window's connection, where no second one could be had
    std::uint32_t maxRequestBytes = 0;
    xcb_gcontext_t gc = 0;

    Uploads(const Connection& window, xcb_window_t id)
    {
        c = xcb_connect(nullptr, nullptr);
        own = xcb_connection_has_error(c) == 0;
        if (own) {
            // The same server: the window is known there too.
            xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
            own = geometry && geometry->depth == 24;
            std::free(geometry);
        }
        if (!own) {
            xcb_disconnect(c);
            c = window.c;
        }
        maxRequestBytes = own ? xcb_get_maximum_request_length(c) * 4 : window.maxRequestBytes;
        gc = xcb_generate_id(c);
        const std::uint32_t values[] = { 0 };
        xcb_create_gc(c, gc, id, XCB_GC_GRAPHICS_EXPOSURES, values);
    }
    ~Uploads()
    {
        if (own)
            xcb_disconnect(c);
        else
            xcb_free_gc(c, gc);
    }
    Uploads(const Uploads&) = delete;
    Uploads& operator=(const Uploads&) = delete;
};

namespace {

// True when the server keeps depth-24 pixels as 32-bit little-endian words,
// the memory layout of QImage::Format_RGB32 on this machine.
bool serverTakesRgb32(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == 24)
            return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    return false;
}

} // namespace

std::unique_ptr<ServerPictures> ServerPictures::create(QWidget& window)
{
    xcb_connection_t* c = qtX11Connection();
    if (!c || !serverTakesRgb32(c))
        return nullptr;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    const bool trueColour24 = geometry && geometry->depth == 24;
    std::free(geometry);
    if (!trueColour24)
        return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->c = c;
    connection->maxRequestBytes = xcb_get_maximum_request_length(c) * 4;
    return std::unique_ptr<ServerPictures>(new ServerPictures(std::move(connection), id));
}

ServerPictures::ServerPictures(std::unique_ptr<Connection> connection, unsigned window)
    : m_connection(std::move(connection))
    , m_window(window)
{
    xcb_connection_t* c = m_connection->c;
    m_gc = xcb_generate_id(c);
    // The copies draw nothing but pixels: no exposure events for parts of a
    // source that could not be read.
    const std::uint32_t values[] = { 0 };
    xcb_create_gc(c, m_gc, m_window, XCB_GC_GRAPHICS_EXPOSURES, values);
}

ServerPictures::~ServerPictures()
{
    {
        const std::lock_guard lock(m_uploadsMutex);
        m_uploads.reset();
    }
    xcb_free_gc(m_connection->c, m_gc);
    xcb_flush(m_connection->c);
}

namespace {

// A pixmap of the window's depth with image's pixels, sent in bands of rows
// that fit in one request.
xcb_pixmap_t putImage(xcb_connection_t* c, xcb_gcontext_t gc, xcb_window_t window,
    std::uint32_t maxRequestBytes, const QImage& source)
{
    const QImage image
        = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const auto width = static_cast<std::uint16_t>(std::clamp(image.width(), 1, 32767));
    const auto height = static_cast<std::uint16_t>(std::clamp(image.height(), 1, 32767));
    xcb_create_pixmap(c, 24, pixmap, window, width, height);
    const auto stride = static_cast<std::uint32_t>(image.bytesPerLine());
    const std::uint32_t requestBytes = std::min<std::uint32_t>(maxRequestBytes, 1U << 20) - 64;
    const int rowsPerRequest = static_cast<int>(std::max<std::uint32_t>(1, requestBytes / stride));
    for (int y = 0; y < height; y += rowsPerRequest) {
        const int rows = std::min<int>(height - y, rowsPerRequest);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, static_cast<std::uint16_t>(rows), 0,
            static_cast<std::int16_t>(y), 0, 24, stride * static_cast<std::uint32_t>(rows),
            image.constScanLine(y));
    }
    return pixmap;
}

} // namespace

ServerPictures::Id ServerPictures::upload(const QImage& image)
{
    return putImage(m_connection->c, m_gc, m_window, m_connection->maxRequestBytes, image);
}

ServerPictures::Id ServerPictures::uploadAside(const QImage& image)
{
    const std::lock_guard lock(m_uploadsMutex);
    if (!m_uploads)
        m_uploads = std::make_unique<Uploads>(*m_connection, m_window);
    xcb_connection_t* c = m_uploads->c;
    const xcb_pixmap_t pixmap = putImage(c, m_uploads->gc, m_window, m_uploads->maxRequestBytes, image);
    // A round trip: once its reply is in, the server has drawn every band,
    // and a copy sent on the window's connection finds the pixmap complete.
    // (On the window's own connection the copies follow the bands anyway.)
    if (m_uploads->own)
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return pixmap;
}

ServerPictures::Id ServerPictures::filled(QSize size, std::uint32_t rgb, const std::vector<Fill>& fills)
{
    xcb_connection_t* c = m_connection->c;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const auto width = static_cast<std::uint16_t>(std::clamp(size.width(), 1, 32767));
    const auto height = static_cast<std::uint16_t>(std::clamp(size.height(), 1, 32767));
    xcb_create_pixmap(c, 24, pixmap, m_window, width, height);
    const QRect whole(0, 0, width, height);
    const auto fill = [&](const QRect& area, std::uint32_t colour) {
        const QRect r = area & whole;
        if (r.isEmpty())
            return;
        const std::uint32_t foreground[] = { colour & 0xFFFFFFu };
        xcb_change_gc(c, m_gc, XCB_GC_FOREGROUND, foreground);
        const xcb_rectangle_t rectangle { static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
            static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height()) };
        xcb_poly_fill_rectangle(c, pixmap, m_gc, 1, &rectangle);
    };
    fill(whole, rgb);
    for (const Fill& f : fills)
        fill(f.rect, f.rgb);
    return pixmap;
}

void ServerPictures::release(Id picture)
{
    if (picture)
        xcb_free_pixmap(m_connection->c, picture);
}

void ServerPictures::setBackground(Id picture)
{
    xcb_change_window_attributes(m_connection->c, m_window, XCB_CW_BACK_PIXMAP, &picture);
}

void ServerPictures::copy(Id picture, const QRect& source, QPoint target)
{
    // X coordinates are 16-bit; the window's own area is far inside that.
    const QRect visible = QRect(target, source.size()) & QRect(-32768, -32768, 65535, 65535);
    if (visible.isEmpty())
        return;
    const QPoint from = source.topLeft() + (visible.topLeft() - target);
    xcb_copy_area(m_connection->c, picture, m_window, m_gc, static_cast<std::int16_t>(from.x()),
        static_cast<std::int16_t>(from.y()), static_cast<std::int16_t>(visible.x()),
        static_cast<std::int16_t>(visible.y()), static_cast<std::uint16_t>(visible.width()),
        static_cast<std::uint16_t>(visible.height()));
}

void ServerPictures::fill(const QRect& rect, QRgb colour)
{
    const QRect visible = rect & QRect(-32768, -32768, 65535, 65535);
    if (visible.isEmpty())
        return;
    // The pixel as an RGB32 image holds it, as the uploads take it.
    const std::uint32_t pixel = colour & 0xFFFFFFU;
    xcb_change_gc(m_connection->c, m_gc, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t r { static_cast<std::int16_t>(visible.x()), static_cast<std::int16_t>(visible.y()),
        static_cast<std::uint16_t>(visible.width()), static_cast<std::uint16_t>(visible.height()) };
    xcb_poly_fill_rectangle(m_connection->c, m_window, m_gc, 1, &r);
}

void ServerPictures::flush()
{
    xcb_flush(m_connection->c);
}

} // namespace desktop
