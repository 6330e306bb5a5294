#pragma once

// The dialog's two controls that Qt has no widget for: the picture box that
// serves as the colour swatch, and the image that previews a picture
// stretched to its box.

#include "platform/Picture.h"

#include <QFrame>
#include <QWidget>
#include <cstdint>

namespace dialog {

// A picture box showing nothing but its background colour.
class ColourBox : public QWidget {
    Q_OBJECT
public:
    explicit ColourBox(QWidget* parent);

    // The colour in the system's encoding 00BBGGRR, kept exactly as given;
    // only the low 24 bits are drawn.
    std::int32_t backColor() const { return m_backColor; }
    void setBackColor(std::int32_t colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int32_t m_backColor = 0;
};

// An image control with a single-line border; its picture is stretched to
// the inside of the border. The empty picture leaves it blank.
class ImageBox : public QFrame {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent);

    const platform::Picture& picture() const { return m_picture; }
    void setPicture(const platform::Picture& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::Picture m_picture;
};

} // namespace dialog
