#include "platform/Display.h"

#include "platform/Picture.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace platform {

int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel));
}

QRect twipsToPixels(double L, double T, double W, double H)
{
    // Both edges are rounded, so that boxes that touch in twips touch in pixels.
    const int left = twipsToPixels(L), top = twipsToPixels(T);
    return QRect(left, top, twipsToPixels(L + W) - left, twipsToPixels(T + H) - top);
}

QRect primaryScreenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

bool compositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Xwayland: its own extension (from Xwayland 23.1 on), or before that its
// outputs' names.
bool underXwayland()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    static const char kXwayland[] = "XWAYLAND";
    xcb_query_extension_reply_t* extension
        = xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kXwayland - 1, kXwayland), nullptr);
    const bool present = extension && extension->present;
    std::free(extension);
    if (present)
        return true;
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->name().startsWith(QLatin1String(kXwayland)))
            return true;
    return false;
}

// A compositor gives no keyboard to a window opened over a full-screen one
// (sway); through Xwayland it takes the X focus back from a window that
// bypasses it.
bool messageBoxTakesKeyboard()
{
    return !compositorPlacesWindows() && !underXwayland();
}

void showFullScreenOn(QWidget& window, QScreen* screen)
{
    if (screen)
        window.setScreen(screen);
    window.showFullScreen();
}

namespace {

int g_displayCount = 0;

// The blank pointer. Qt's Wayland plugin (6.4) asks nothing of the
// compositor for the blank shape while no pointer picture of its own is
// up, so the compositor's pointer stays in view; a fully transparent
// picture is a pointer like any other and hides it there.
QCursor blankPointer()
{
    if (!compositorPlacesWindows())
        return QCursor(Qt::BlankCursor);
    QPixmap clear(16, 16);
    clear.fill(Qt::transparent);
    return QCursor(clear, 0, 0);
}

// Qt's Wayland plugin (6.4) gives a window that the pointer enters the
// window's own pointer, not the application's override: while the pointer
// is blank, every window shown takes the blank pointer as its own too.
class BlankOnShow : public QObject {
public:
    ~BlankOnShow() override
    {
        for (const QPointer<QWidget>& w : m_blanked)
            if (w)
                w->unsetCursor();
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::Show && target->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(target);
            if (widget->isWindow()) {
                widget->setCursor(blankPointer());
                m_blanked.emplace_back(widget);
            }
        }
        return false;
    }

private:
    std::vector<QPointer<QWidget>> m_blanked;
};
std::unique_ptr<BlankOnShow> g_blankOnShow;

} // namespace

int ShowCursor(bool show)
{
    const int before = g_displayCount;
    g_displayCount += show ? 1 : -1;
    if (before >= 0 && g_displayCount < 0) {
        QGuiApplication::setOverrideCursor(blankPointer());
        if (compositorPlacesWindows()) {
            g_blankOnShow = std::make_unique<BlankOnShow>();
            qApp->installEventFilter(g_blankOnShow.get());
        }
    } else if (before < 0 && g_displayCount >= 0) {
        QGuiApplication::restoreOverrideCursor();
        g_blankOnShow.reset();
    }
    return g_displayCount;
}

void flushWindowSystem()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace platform
