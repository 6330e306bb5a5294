#pragma once

// Where the show is drawn: its own borderless window over the primary
// screen, or the window of a screen-saver host that runs the program with
// XSCREENSAVER_WINDOW set (decimal or hexadecimal, as xscreensaver sets it).
// The show itself never learns which; it asks here for its area and hands
// its window over to be placed.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <memory>
#include <optional>

class QWidget;

namespace desktop {

// The host window named by text: decimal or 0x-prefixed hexadecimal, a
// whole number other than 0; nothing otherwise.
std::optional<unsigned long> parseWindowId(const char* text);

class ShowHost : public QObject {
    Q_OBJECT
public:
    // Reads XSCREENSAVER_WINDOW. A host window that does not exist (or no X
    // server) gives the show its own window, as without the variable.
    ShowHost();
    ~ShowHost() override;

    bool hosted() const { return m_host != 0; }

    // The area the show covers, in logical pixels, with its top-left corner
    // at 0,0 of the show window's coordinates' origin: the geometry of the
    // stage's screen (the last one it had, once that screen has gone), or
    // the host window's size (kept current as the host resizes).
    QRect area() const;

    // The screen the show window covers: the primary screen when the host
    // was made. It stays the stage's screen when another screen becomes the
    // primary one; none once it has gone, and none inside a host. Where
    // windows keep the positions they are given (X11), a screen that comes
    // at the gone screen's last geometry becomes the stage's screen: the
    // show window, left where it was, is on it again.
    QScreen* screen();

    // False where the window system's report of the pointer entering a
    // window that appears under it carries a stale position: under Xwayland
    // the X server learns where the pointer is only when it moves over one
    // of its windows, so a window mapped under a still pointer is entered
    // at the pointer's last position over an X window. The true position
    // follows as a movement, once the compositor reports the pointer to the
    // window (see holdKeyboard).
    bool pointerKnownOnAppearance() const { return !m_xwayland; }

    // Under Xwayland, where the show's windows bypass the compositor: a
    // small window that the compositor manages stands below them, on the
    // output that has the focus, and has the focus. It keeps the keyboard
    // coming to the program (the show's keyboard grab takes the keys), also
    // when the compositor announces a keyboard again, and it makes the
    // compositor report the pointer to the show's windows as they appear
    // (so that the pointer is hidden at once). Call once the show's windows
    // are up; nothing happens elsewhere.
    void holdKeyboard();

    // The pointer came over one of the show's windows, at a global
    // position. Where it crossed onto another output, the compositor has
    // moved the focus to that output, away from the holder: a new holder is
    // put up there.
    void pointerCameOver(QPoint global);

    // The window flags the show window takes for this host.
    Qt::WindowFlags windowFlags() const;

    // Creates the show's native window inside the host (hosted) or as a
    // top-level window; call before the window is shown.
    void adopt(QWidget& window);

signals:
    // The host unmapped or destroyed its window: the show is to end.
    void hostGone();
    // The stage's screen changed its geometry (in its own window only): the
    // new area.
    void areaChanged(QRect area);

private:
    class Watcher;
    void stageOn(QScreen* screen);
    unsigned long m_host = 0;
    bool m_xwayland = false;
    std::unique_ptr<QWidget> m_keyboardHolder;
    QScreen* m_pointerScreen = nullptr;
    QPointer<QScreen> m_screen;
    QRect m_screenArea; // the stage's screen's geometry, as last seen
    QRect m_hostArea;
    std::unique_ptr<Watcher> m_watcher;
};

} // namespace desktop
