#include "show/CoverWindow.h"

#include "desktop/Screens.h"
#include "desktop/WindowSystem.h"
#include "show/CoverPlan.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace show {

CoverWindow::CoverWindow(QScreen* screen, QColor colour, CoverInput input)
    : m_colour(colour)
    , m_input(std::move(input))
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setGeometry(screen->geometry());
}

void CoverWindow::paintEvent(QPaintEvent* event)
{
    QPainter(this).fillRect(event->rect(), m_colour);
}

void CoverWindow::mousePressEvent(QMouseEvent*)
{
    m_input.click();
}

void CoverWindow::mouseMoveEvent(QMouseEvent* event)
{
    m_input.mouseMove(event->globalPosition().toPoint());
}

void CoverWindow::enterEvent(QEnterEvent* event)
{
    m_input.enter(event->globalPosition().toPoint());
}

void CoverWindow::keyPressEvent(QKeyEvent*)
{
    m_input.keyDown();
}

ScreenCovers::ScreenCovers(QColor colour, CoverInput input, std::function<QScreen*()> stage)
    : m_colour(colour)
    , m_input(std::move(input))
    , m_stage(std::move(stage))
{
    // A screen that goes is no longer among the screens when its removal is
    // told, and its windows have not been moved to another screen yet.
    connect(qApp, &QGuiApplication::screenAdded, this, &ScreenCovers::follow);
    connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenCovers::follow);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &ScreenCovers::follow);
    follow();
}

ScreenCovers::~ScreenCovers() = default;

std::vector<QScreen*> ScreenCovers::covered() const
{
    std::vector<QScreen*> screens;
    for (const auto& [screen, cover] : m_covers)
        screens.push_back(screen);
    return screens;
}

void ScreenCovers::follow()
{
    const QList<QScreen*> list = QGuiApplication::screens();
    const CoverPlan<QScreen*> plan
        = planCovers(covered(), std::vector<QScreen*>(list.begin(), list.end()), m_stage());
    for (QScreen* screen : plan.drop)
        m_covers.erase(screen);
    for (QScreen* screen : plan.add)
        cover(screen);
}

void ScreenCovers::cover(QScreen* screen)
{
    auto cover = std::make_unique<CoverWindow>(screen, m_colour, m_input);
    // Where the compositor places windows, a cover is full screen on its
    // own screen, and the compositor keeps it to that screen's size;
    // elsewhere it stands at the screen's geometry and follows it.
    if (desktop::compositorPlacesWindows()) {
        desktop::showFullScreenOn(*cover, screen);
    } else {
        CoverWindow* window = cover.get();
        connect(screen, &QScreen::geometryChanged, window, [window](QRect g) { window->setGeometry(g); });
        cover->show();
    }
    m_covers[screen] = std::move(cover);
}

} // namespace show
