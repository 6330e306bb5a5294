#pragma once

// The windows over every screen but the primary one: plain, in the show's
// background colour, and ending the show on the same input as the show
// window's surface.

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QScreen;

namespace show {

// What a cover passes on to the show window.
struct CoverInput {
    std::function<void()> click;
    std::function<void(QPoint global)> mouseMove; // the pointer, in global coordinates
    std::function<void(QPoint global)> enter; // the pointer came over the cover (or it appeared under it)
    std::function<void()> keyDown;
};

class CoverWindow : public QWidget {
public:
    CoverWindow(QScreen* screen, QColor colour, CoverInput input);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor m_colour;
    CoverInput m_input;
};

// Shows a cover over every screen but the primary one.
std::vector<std::unique_ptr<CoverWindow>> coverOtherScreens(QColor colour, const CoverInput& input);

} // namespace show
