#pragma once

// An image control: a picture stretched to the box, inside a single-line
// border.

#include <QFrame>
#include <platform/Picture.h>

namespace search {

class ImageBox : public QFrame {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent);

    const platform::Picture& picture() const { return m_picture; }
    // The empty picture leaves the box blank.
    void setPicture(platform::Picture picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    platform::Picture m_picture;
};

} // namespace search
