// The show window's surfaces: the X server's pictures or Qt's painting of
// its own window with covers on the other screens, or the show's own
// Wayland surfaces; the backdrop it takes over from, and the message box
// over the show.

#include "desktop/MessageBox.h"
#include "desktop/Screens.h"
#include "desktop/WindowSystem.h"
#include "show/LayerMessage.h"
#include "show/SCRSV1.h"
#include "show/ShowLog.h"
#include "units/Colour.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <cstdio>
#include <utility>

namespace show {

// Every other screen is covered, as screens come and go. A cover that
// appears under the pointer reports it there, as at the start, so that only
// a pointer that has really moved ends the show.
void SCRSV1::coverOtherScreens()
{
    m_covers = std::make_unique<ScreenCovers>(units::colourFromSystem(m_stage.backColor),
        CoverInput { [this] { surfaceClick(); },
            [this](QPoint global) {
                m_pointerMoved = true;
                coverMouseMove(global);
            },
            [this](QPoint global) {
                m_host.pointerCameOver(global);
                if (appearanceCounts())
                    coverMouseMove(global);
            },
            [this] {
                qCInfo(lcEnd, "ended by a key on a cover");
                anyKeyDown();
            } },
        [this] { return m_host.screen(); });
}

// On Wayland the show draws on surfaces of its own (Qt itself offscreen,
// see wayland::LayerShow::prepareProcess): layer surfaces in the overlay
// layer where the compositor offers layer shell (sway, Hyprland, river,
// labwc, wayfire, Plasma), above every window and listed as none; else
// full-screen toplevels of its own (GNOME, weston, cage).
// TSUKIMI3_WAYLAND_SHELL=qt keeps Qt's full-screen windows. The surfaces
// are taken before anything is drawn: they decide the stage's pixels.
void SCRSV1::connectLayers()
{
    const bool onWayland = QGuiApplication::platformName() == QLatin1String("wayland")
        || wayland::LayerShow::preparedProcess();
    if (m_host.hosted() || !onWayland) {
        qCInfo(lcSurfaces, "show surfaces: x11");
        return;
    }
    m_layers = wayland::LayerShow::connect();
    if (m_layers)
        qCInfo(lcSurfaces, "show surfaces: %s", m_layers->roleName());
    else
        qCInfo(lcSurfaces, "show surfaces: qt toplevel");
}

// The stage on area: its size in logical pixels, and the ratio of the
// pixels it is drawn in. The show's own surfaces are drawn at one buffer
// pixel to a logical pixel (the compositor scales them); a window of Qt's
// at its screen's device-pixel ratio.
StageGeometry SCRSV1::stageGeometry(QRect area)
{
    double ratio = 1;
    if (!m_layers && !m_host.hosted()) {
        const QScreen* screen = m_host.screen();
        ratio = screen ? screen->devicePixelRatio() : devicePixelRatioF();
    }
    return StageGeometry(area.width(), area.height(), ratio);
}

bool SCRSV1::startOnLayers(bool music)
{
    if (!m_layers)
        return false;
    m_painter.drawOnLayers(*m_layers);
    m_painter.advance(m_stage);
    preloadUpcoming();
    const QScreen* primary = QGuiApplication::primaryScreen();
    m_layers->start(primary ? primary->name() : QString(), m_painter.surfaceOnLayers(),
        units::colourFromSystem(m_stage.backColor), kLaneBoxCount, layerInput());
    m_painter.paintLayers(m_stage);
    // As in windows: the music last, its message box (a piece that cannot
    // be opened) over the show.
    if (music)
        m_music->start();
    if (!m_layers->settle())
        qWarning("TSUKIMI3: the compositor did not show the show's surfaces");
    withdrawBackdrop();
    return true;
}

// The show's windows stand on the screen (or a message box is to come
// before them): the backdrop goes, and what met it is handled as input of
// this window's, in order, with the stage's place on the display for the
// window's: a key or click ends the show, a move counts under the pointer
// rule (on another screen as over its cover).
void SCRSV1::withdrawBackdrop()
{
    Backdrop* backdrop = std::exchange(m_backdrop, nullptr);
    if (!backdrop)
        return;
    desktop::waitForWindowSystem();
    // The backdrop tells device pixels of the whole display; the stage's
    // screen keeps its corner there and is scaled from it.
    const StageGeometry& geometry = m_painter.geometry();
    const QPoint origin = m_host.area().topLeft();
    const QRect stage(origin, QSize(geometry.deviceWidth(), geometry.deviceHeight()));
    const std::vector<EarlyInput> met = backdrop->withdraw();
    // The show's hold on the keyboard follows the backdrop's at once (the
    // keys between go to its windows, which stand under the pointer).
    if (isVisible() && !m_host.hosted())
        grabKeyboard();
    qCInfo(lcBackdrop, "the show's windows took over from the backdrop");
    for (const EarlyInput& input : met) {
        if (m_unloaded)
            return;
        const QPoint global(input.x, input.y);
        const QPoint pixel(geometry.logical(input.x - origin.x()), geometry.logical(input.y - origin.y()));
        const bool onStage = stage.contains(global);
        switch (input.kind) {
        case EarlyInput::Kind::Key:
            qCInfo(lcEnd, "ended by a key on the backdrop");
            anyKeyDown();
            break;
        case EarlyInput::Kind::Click:
            if (onStage)
                pressAt(pixel);
            else
                surfaceClick();
            break;
        case EarlyInput::Kind::Move:
            m_pointerMoved = true;
            if (onStage)
                surfaceMouseMove(pixel);
            else
                mouseMoveAt(pixel);
            break;
        }
    }
}

// The surfaces' input, fed to the window's own handlers: the stage's
// output as the window's surface, every other as a cover.
wayland::ShowInput SCRSV1::layerInput()
{
    const auto move = [this](QPoint pixel, bool onStage) {
        if (onStage)
            surfaceMouseMove(pixel);
        else
            mouseMoveAt(pixel);
    };
    // Once the unload has begun, input that its last dispatch of the
    // compositor's events brings is no longer the show's.
    const auto whileShown = [this](auto handler) {
        return [this, handler](auto... args) {
            if (!m_unloaded)
                handler(args...);
        };
    };
    return {
        whileShown([this, move](QPoint pixel, bool onStage) {
            if (appearanceCounts())
                move(pixel, onStage);
        }),
        whileShown([this, move](QPoint pixel, bool onStage) {
            m_pointerMoved = true;
            move(pixel, onStage);
        }),
        whileShown([this](QPoint pixel, bool onStage) {
            if (onStage)
                pressAt(pixel);
            else
                surfaceClick();
        }),
        whileShown([this](const QString& key) {
            qCInfo(lcEnd, "ended by the key %s", qPrintable(key));
            anyKeyDown();
        }),
        // The compositor has gone: so has the session.
        [this] { close(); },
        // The compositor's size of the stage is the stage's.
        [this](QSize size) { screenChanged(QRect(QPoint(0, 0), size)); },
    };
}

// A failed piece is told in a message box over the show; the show goes on
// while it is up. The box stands above the show window, and the keyboard is
// handed to it until it is closed (the pointer stays hidden: Enter closes
// it). Inside a host's window no box could be seen or answered, so the text
// goes to standard error instead.
void SCRSV1::showMessage(const std::string& text)
{
    // Over layer surfaces no window could stand: the box comes in a panel
    // of the show's own, which has the keyboard while it is up.
    if (m_layers && m_painter.drawsOnLayers()) {
        layerMessageBox(*m_layers, QString::fromStdString(text));
        return;
    }
    if (m_host.hosted()) {
        std::fprintf(stderr, "TSUKIMI3: %s\n", text.c_str());
        return;
    }
    const bool grabbed = isVisible();
    // A box before the show stands on the desktop, as the show is not yet
    // there.
    if (!grabbed)
        withdrawBackdrop();
    // Where the box cannot take the keyboard itself, the show keeps it and
    // passes it on to the box.
    const bool handOver = grabbed && desktop::messageBoxTakesKeyboard();
    if (handOver)
        releaseKeyboard();
    // Before the show is on the screen the box stands on its own, centred on
    // the screen rather than on a window that still lies beyond its edge.
    desktop::messageBox(grabbed ? this : nullptr, QString::fromStdString(text), true);
    if (handOver && isVisible())
        grabKeyboard();
}

QPaintEngine* SCRSV1::paintEngine() const
{
    return m_painter.drawsOnServer() ? nullptr : QWidget::paintEngine();
}

void SCRSV1::paintEvent(QPaintEvent* event)
{
    if (m_painter.drawsOnServer()) {
        m_painter.paint(m_stage, event->region());
        return;
    }
    QPainter painter(this);
    m_painter.paint(painter, m_stage, event->region());
}

// The shell leaves its overview. Its opening again is the key Super, which
// the shell keeps from the show, and ends the show as any key does.
void SCRSV1::leaveShellOverview()
{
    m_overview.leave([this] {
        qCInfo(lcEnd, "ended by the shell's overview opening");
        anyKeyDown();
    });
}

} // namespace show
