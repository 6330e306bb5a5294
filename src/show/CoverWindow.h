#pragma once

// The windows over every screen but the stage's: plain, in the show's
// background colour, and ending the show on the same input as the show
// window's surface. They follow the screens while the show runs.

#include <QColor>
#include <QObject>
#include <QWidget>
#include <functional>
#include <map>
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

// The covers of every screen but the stage's: shown over those there are
// when made; a screen that appears later is covered at once, the cover of a
// screen that goes is dropped, and a cover keeps to its screen's geometry.
class ScreenCovers : public QObject {
public:
    // stage names the screen the show window covers, at each use (none once
    // that screen has gone).
    ScreenCovers(QColor colour, CoverInput input, std::function<QScreen*()> stage);
    ~ScreenCovers() override;

    // The covered screens, in no particular order.
    std::vector<QScreen*> covered() const;

private:
    void follow();
    void cover(QScreen* screen);

    QColor m_colour;
    CoverInput m_input;
    std::function<QScreen*()> m_stage;
    std::map<QScreen*, std::unique_ptr<CoverWindow>> m_covers;
};

} // namespace show
