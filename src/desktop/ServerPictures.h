#pragma once

// Pictures held by the X server and copied into a window by the server
// itself: a frame costs the program a few copy requests and no pixels, and
// the server copies with its fastest blit (from a picture it holds into the
// window, never overlapping).
//
// Available on an X server with 24-bit true colour only; create() gives
// nothing elsewhere (Wayland, the offscreen platform, other depths), and
// the caller paints with Qt.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class QWidget;

namespace desktop {

class ServerPictures {
public:
    using Id = unsigned;

    // For window, whose native window must exist (QWidget::winId()).
    static std::unique_ptr<ServerPictures> create(QWidget& window);
    ~ServerPictures();
    ServerPictures(const ServerPictures&) = delete;
    ServerPictures& operator=(const ServerPictures&) = delete;

    // A copy of image (RGB32) that the server holds, until release(). On
    // the window's connection, from the window's thread.
    Id upload(const QImage& image);
    // The same from any thread, one such upload at a time: the pixels go on
    // a connection of their own, so that a large picture neither holds up
    // the window's requests nor waits behind them, and the call returns
    // once the server holds all of them. The first such upload opens that
    // connection; create() opens none.
    Id uploadAside(const QImage& image);
    // A rectangle in a colour, 0xRRGGBB.
    struct Fill {
        QRect rect;
        std::uint32_t rgb = 0;
    };
    // A picture of size pixels that the server paints itself, all in rgb
    // and then each of fills in turn, until release(): no pixel crosses the
    // connection.
    Id filled(QSize size, std::uint32_t rgb, const std::vector<Fill>& fills);
    void release(Id picture);
    // What the server shows at once wherever the window is uncovered,
    // before the window is asked to paint; as large as the window.
    void setBackground(Id picture);
    // Copies source of picture into the window with its top-left at target.
    void copy(Id picture, const QRect& source, QPoint target);
    // Fills rect of the window with colour (its alpha ignored).
    void fill(const QRect& rect, QRgb colour);
    // Sends what is pending to the server.
    void flush();

private:
    struct Connection;
    struct Uploads;
    ServerPictures(std::unique_ptr<Connection> connection, unsigned window);

    std::unique_ptr<Connection> m_connection;
    std::mutex m_uploadsMutex; // one upload aside at a time; guards m_uploads
    std::unique_ptr<Uploads> m_uploads; // opened by the first upload aside
    unsigned m_window = 0;
    unsigned m_gc = 0;
};

} // namespace desktop
