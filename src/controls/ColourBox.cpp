// The colour swatch: a border and the colour inside it.

#include "controls/ColourBox.h"

#include "units/Colour.h"

#include <QPainter>

namespace controls {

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
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(
        rect().adjusted(1, 1, -1, -1), units::colourFromSystem(static_cast<std::uint32_t>(m_backColor)));
}

} // namespace controls
