#include "show/CoverWindow.h"

#include "desktop/Screens.h"
#include "desktop/WindowSystem.h"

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

std::vector<std::unique_ptr<CoverWindow>> coverOtherScreens(QColor colour, const CoverInput& input)
{
    std::vector<std::unique_ptr<CoverWindow>> covers;
    QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* s : QGuiApplication::screens()) {
        if (s == primary)
            continue;
        auto cover = std::make_unique<CoverWindow>(s, colour, input);
        // Where the compositor places windows, a cover is full screen on
        // its own screen; elsewhere it stands at the screen's geometry.
        if (desktop::compositorPlacesWindows())
            desktop::showFullScreenOn(*cover, s);
        else
            cover->show();
        covers.push_back(std::move(cover));
    }
    return covers;
}

} // namespace show
