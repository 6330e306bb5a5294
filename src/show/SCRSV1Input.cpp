// The show window's input and its end: what a click, a key or a move hits,
// the mouse-move rule, and the unload sequence.

#include "desktop/Pointer.h"
#include "process/Terminate.h"
#include "show/SCRSV1.h"
#include "show/ShowLog.h"

#include <QCloseEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <utility>

namespace show {

namespace {

QRect pixelsOf(const Box& b)
{
    const PixelRect r = boxPixels(b);
    return QRect(r.x, r.y, r.width, r.height);
}

} // namespace

SCRSV1::Hit SCRSV1::hitTest(QPoint pixel) const
{
    // Topmost first, as drawn.
    const std::pair<const Box*, Hit> boxes[] = {
        { &m_stage.pic4, Hit::Icon },
        { &m_stage.pic3, Hit::Icon },
        { &m_stage.pic2, Hit::Icon },
        { &m_stage.pic1, Hit::Icon },
        { &m_stage.picdisplay2, Hit::Picdisplay2 },
        { &m_stage.picdisplay, Hit::Picdisplay },
        { &m_stage.picfocus, Hit::Focus },
    };
    for (const auto& [box, hit] : boxes)
        if (pixelsOf(*box).contains(pixel))
            return hit;
    return Hit::Surface;
}

void SCRSV1::mousePressEvent(QMouseEvent* event)
{
    pressAt(event->position().toPoint());
}

void SCRSV1::pressAt(QPoint pixel)
{
    switch (hitTest(pixel)) {
    case Hit::Surface:
        Form_Click();
        break;
    case Hit::Picdisplay:
        picdisplay_Click();
        break;
    case Hit::Picdisplay2:
        picdisplay2_Click();
        break;
    case Hit::Icon:
    case Hit::Focus:
        break;
    }
}

void SCRSV1::mouseMoveEvent(QMouseEvent* event)
{
    m_pointerMoved = true;
    surfaceMouseMove(event->position().toPoint());
}

// The window system reports the pointer when the window appears under it;
// that report counts as the first mouse move.
void SCRSV1::enterEvent(QEnterEvent* event)
{
    m_host.pointerCameOver(event->globalPosition().toPoint());
    if (appearanceCounts())
        surfaceMouseMove(event->position().toPoint());
}

// Where the report of the window appearing under the pointer carries a
// stale position, the pointer's first real movement is the first report;
// once it has moved, the pointer coming over a window counts again.
bool SCRSV1::appearanceCounts() const
{
    return m_host.pointerKnownOnAppearance() || m_pointerMoved;
}

void SCRSV1::keyPressEvent(QKeyEvent* event)
{
    qCInfo(lcEnd, "ended by the key %s", qPrintable(QKeySequence(event->key()).toString()));
    anyKeyDown();
}

void SCRSV1::surfaceClick()
{
    Form_Click();
}

// A cover has no boxes: every report over it counts, in the show window's
// coordinates, so one rule spans all screens. Taken from the window's
// corner in global coordinates: where screens have different scales, Qt
// maps a position on another screen through that screen's scale, which
// would move a still coordinate between one report and the next.
void SCRSV1::coverMouseMove(QPoint global)
{
    mouseMoveAt(global - mapToGlobal(QPoint(0, 0)));
}

void SCRSV1::surfaceMouseMove(QPoint pixel)
{
    if (hitTest(pixel) != Hit::Surface)
        return;
    mouseMoveAt(pixel);
}

// A move to a logical pixel of the show window's, in twips.
void SCRSV1::mouseMoveAt(QPoint pixel)
{
    Form_MouseMove(StageGeometry::twips(pixel.x()), StageGeometry::twips(pixel.y()));
}

// Every key reaches the focus box, Shift, Ctrl and Alt alone included.
void SCRSV1::anyKeyDown()
{
    picfocus_KeyDown();
}

void SCRSV1::Form_Click()
{
    qCInfo(lcEnd, "ended by a click on the surface");
    close();
}

void SCRSV1::picdisplay_Click()
{
    qCInfo(lcEnd, "ended by a click on picdisplay");
    close();
}

void SCRSV1::picdisplay2_Click()
{
    qCInfo(lcEnd, "ended by a click on picdisplay2");
    close();
}

void SCRSV1::picfocus_KeyDown()
{
    close();
}

void SCRSV1::Form_MouseMove(float X, float Y)
{
    if (m_seen == 0) {
        m_firstX = X;
        m_firstY = Y;
        m_seen = -1;
        return;
    }
    if (X == m_firstX)
        return;
    if (Y == m_firstY)
        return;
    qCInfo(lcEnd, "ended by a move to %g,%g twips", double(X), double(Y));
    close();
}

void SCRSV1::closeEvent(QCloseEvent* event)
{
    event->accept();
    Form_Unload();
}

void SCRSV1::Form_Unload()
{
    // The end sends what the window system still has pending, which may
    // bring another close; the unload runs once.
    if (std::exchange(m_unloaded, true))
        return;
    MMControl1.send("close");
    desktop::ShowCursor(true);
    process::terminateNow(0);
}

} // namespace show
