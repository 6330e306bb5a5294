/*
 * Each setter stores its value and schedules a repaint, and the paint event draws from what is
 * stored.
 */
#include "dialog/Controls.h"

#include "platform/Colour.h"

#include <QPainter>

namespace dialog {

ColourBox::ColourBox(QWidget* parent)
    : QWidget(parent)
{ }

void ColourBox::setBackColor(std::int32_t colour)
{
    m_backColor = colour;
    update();
}

void ColourBox::paintEvent(QPaintEvent*)
{
    // A picture box's single-line border, the colour inside it.
    QPainter painter(this);
    // Black fills the whole box, then the colour leaves a one-pixel rim: a 20 by 10 box gets 18 by
    // 8 of colour.
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(
        rect().adjusted(1, 1, -1, -1), platform::colourFromSystem(static_cast<std::uint32_t>(m_backColor)));
}

ImageBox::ImageBox(QWidget* parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void ImageBox::setPicture(const platform::Picture& picture)
{
    m_picture = picture;
    update();
}

void ImageBox::paintEvent(QPaintEvent* event)
{
    // The border is drawn before the empty check, so a blank image keeps it.
    QFrame::paintEvent(event);
    if (m_picture.isEmpty())
        return;
    QPainter painter(this);
    m_picture.paint(painter, QRectF(contentsRect()));
}

} // namespace dialog
