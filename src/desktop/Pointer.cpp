#include "desktop/Pointer.h"

#include "desktop/WindowSystem.h"

#include <QBitmap>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace desktop {

namespace {

int g_displayCount = 0;

// The blank pointer. Qt's Wayland plugin (6.4) asks nothing of the
// compositor for the blank shape while no pointer picture of its own is
// up, so the compositor's pointer stays in view; a fully transparent
// picture is a pointer like any other and hides it there. On X11 the
// pointer is made of two clear bitmaps: Qt's blank shape would first search
// the cursor theme's files for it while the show window is mapped.
QCursor blankPointer()
{
    if (!compositorPlacesWindows()) {
        QBitmap clear(16, 16);
        clear.fill(Qt::color0);
        return QCursor(clear, clear, 0, 0);
    }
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

} // namespace desktop
