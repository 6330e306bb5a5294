// The stretched picture preview.

#include "controls/ImageBox.h"

#include <QPainter>

namespace controls {

ImageBox::ImageBox(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void ImageBox::setPicture(const pictures::Picture& picture)
{
    m_picture = picture;
    // This only queues a repaint; the picture is drawn when control returns to the event loop.
    update();
}

void ImageBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_picture.isEmpty())
        return;
    QPainter painter(this);
    // contentsRect() leaves out the frame's line, so the picture cannot cover it.
    m_picture.paint(painter, QRectF(contentsRect()));
}

} // namespace controls
