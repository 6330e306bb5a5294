// The image control of the search window.

#include "search/ImageBox.h"

#include <QPainter>
#include <QRectF>

namespace search {

// Holds one picture and stretches it over the inside of the frame at each repaint; setPicture
// stores the new one and schedules that repaint.
ImageBox::ImageBox(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void ImageBox::setPicture(platform::Picture picture)
{
    m_picture = std::move(picture);
    update();
}

void ImageBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_picture.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // contentsRect leaves out the frame, so the picture does not cover the border.
    m_picture.paint(painter, QRectF(contentsRect()));
}

} // namespace search
