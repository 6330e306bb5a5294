#pragma once

// An image control with a single-line border; its picture is stretched to
// the inside of the border. The empty picture leaves it blank. Both windows
// preview pictures in one.

#include "platform/Picture.h"

#include <QFrame>

namespace controls {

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

} // namespace controls
