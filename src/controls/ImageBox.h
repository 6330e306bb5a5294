#pragma once

// An image control with a single-line border; its picture is stretched to
// the inside of the border. The empty picture leaves it blank. Both windows
// preview pictures in one.

#include "pictures/Picture.h"

#include <QFrame>

namespace controls {

class ImageBox : public QFrame {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent);

    const pictures::Picture& picture() const { return m_picture; }
    void setPicture(const pictures::Picture& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    pictures::Picture m_picture;
};

} // namespace controls
