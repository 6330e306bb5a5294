#include "desktop/ShowHost.h"

#include "desktop/Screens.h"
#include "desktop/WindowSystem.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <xcb/xcb.h>

namespace desktop {

std::optional<unsigned long> parseWindowId(const char* text)
{
    if (!text || !std::isdigit(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long id = std::strtoull(text, &end, 0);
    // The whole text, starting with a digit, fitting an X resource id (29 bits are used; 32 allowed).
    if (errno != 0 || *end != '\0' || id == 0 || id > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<unsigned long>(id);
}

namespace {

// A dialog of a fixed size: the compositor floats it over the workspace
// that has the focus, centred, and focuses it.
std::unique_ptr<QWidget> keyboardHolder()
{
    auto holder = std::make_unique<QWidget>();
    holder->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    holder->setWindowTitle(QStringLiteral("TSUKIMI3"));
    holder->setFixedSize(1, 1);
    holder->show();
    return holder;
}

} // namespace

// Watches the host window: its unmapping or destruction ends the show, its
// resizing resizes the show. Events come through Qt's own X connection.
class ShowHost::Watcher : public QAbstractNativeEventFilter {
public:
    explicit Watcher(ShowHost& host)
        : m_host(host)
    { }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7F) {
        case XCB_UNMAP_NOTIFY:
            if (reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == m_host.m_host)
                emit m_host.hostGone();
            break;
        case XCB_DESTROY_NOTIFY:
            if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == m_host.m_host)
                emit m_host.hostGone();
            break;
        case XCB_CONFIGURE_NOTIFY: {
            auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (c->window == m_host.m_host)
                m_host.m_hostArea = QRect(0, 0, c->width, c->height);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    ShowHost& m_host;
};

ShowHost::ShowHost()
{
    m_screenArea = primaryScreenGeometry();
    stageOn(QGuiApplication::primaryScreen());
    const auto id = parseWindowId(std::getenv("XSCREENSAVER_WINDOW"));
    xcb_connection_t* c = qtX11Connection();
    m_xwayland = underXwayland();
    if (!id || !c)
        return;
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* geometry
        = xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_drawable_t>(*id)), &error);
    if (!geometry) {
        std::free(error);
        return;
    }
    // Qt's device pixel ratio is 1 for the show; the host's size is the area.
    m_hostArea = QRect(0, 0, geometry->width, geometry->height);
    std::free(geometry);
    m_host = *id;
    // Our own interest in the host's structure; the host's own event
    // selection is its own and is not touched.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, static_cast<xcb_window_t>(m_host), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    m_watcher = std::make_unique<Watcher>(*this);
    QCoreApplication::instance()->installNativeEventFilter(m_watcher.get());
}

ShowHost::~ShowHost()
{
    if (m_watcher && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_watcher.get());
}

QRect ShowHost::area() const
{
    return m_host ? m_hostArea : m_screenArea;
}

QScreen* ShowHost::screen()
{
    if (m_host)
        return nullptr;
    if (!m_screen && !compositorPlacesWindows())
        for (QScreen* s : QGuiApplication::screens())
            if (s->geometry() == m_screenArea) {
                stageOn(s);
                break;
            }
    return m_screen.data();
}

void ShowHost::stageOn(QScreen* screen)
{
    m_screen = screen;
    if (screen)
        connect(screen, &QScreen::geometryChanged, this, [this](QRect g) {
            m_screenArea = g;
            if (!m_host)
                emit areaChanged(g);
        });
}

void ShowHost::holdKeyboard()
{
    if (m_xwayland && !m_host && !m_keyboardHolder)
        m_keyboardHolder = keyboardHolder();
}

void ShowHost::pointerCameOver(QPoint global)
{
    if (!m_keyboardHolder)
        return;
    QScreen* screen = QGuiApplication::screenAt(global);
    if (!screen)
        return;
    if (m_pointerScreen && screen != m_pointerScreen) {
        // The old one first: it no longer has the focus, so its going
        // moves nothing; the new one opens where the focus now is.
        m_keyboardHolder.reset();
        m_keyboardHolder = keyboardHolder();
    }
    m_pointerScreen = screen;
}

Qt::WindowFlags ShowHost::windowFlags() const
{
    // Our own window: no border, above everything, and bypassing the window
    // manager, which could otherwise move it onto the screen early or
    // decorate it. Inside a host: a plain child.
    if (m_host)
        return Qt::FramelessWindowHint;
    return Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint;
}

void ShowHost::adopt(QWidget& window)
{
    window.winId();
    if (!m_host)
        return;
    QWindow* host = QWindow::fromWinId(static_cast<WId>(m_host));
    window.windowHandle()->setParent(host);
}

} // namespace desktop
