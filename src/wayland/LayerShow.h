#pragma once

// The show's surfaces on Wayland, whatever the compositor: a connection
// of the show's own, a surface on every output with one of two roles (a
// layer surface in the overlay layer where the compositor offers layer
// shell, zwlr_layer_shell_v1; else a full-screen xdg_toplevel on its
// output; see SurfaceRole.h), the stage's boxes as subsurfaces of the
// primary output's surface, and the seat's pointer and keyboard. Buffers
// are shared memory, filled once when they are uploaded and attached as
// often as they are shown; a frame moves subsurfaces and commits once, and
// copies no pixel. The show's timers pace it: nothing is drawn on the
// compositor's frame callbacks. (The name is the first role's; the
// interface is the same for both.)
//
// Coordinates are the show's logical pixels, with 0,0 at the top-left
// corner of the output that carries the stage. wayland-client and the
// protocols are private: no header here includes them.

#include "wayland/ShellChoice.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace wayland {

// The input that reaches the show's surfaces. onStage: over the surface of
// the output that carries the stage (else over a cover).
struct ShowInput {
    std::function<void(QPoint pixel, bool onStage)> entered; // also when a surface appears under the pointer
    std::function<void(QPoint pixel, bool onStage)> moved;
    std::function<void(QPoint pixel, bool onStage)> pressed; // a button went down
    std::function<void(const QString& key)> keyPressed; // the key's name, as Qt writes it
    // The connection to the compositor broke, or the compositor asked a
    // window of the show's (a toplevel) to close.
    std::function<void()> lost;
    // The stage's output took another size (it turned, or changed its mode
    // or scale), in logical pixels; the compositor's size is the stage's.
    std::function<void(QSize size)> stageResized;
};

class LayerShow {
public:
    using BufferId = unsigned; // 0: no buffer

    // Connects to the compositor of $WAYLAND_DISPLAY, the role chosen as
    // TSUKIMI3_WAYLAND_SHELL asks and the compositor allows (chooseRole());
    // nothing where there is no compositor, no role, no shared memory or no
    // subsurfaces. The connection prepareProcess() made is taken first.
    static std::unique_ptr<LayerShow> connect();
    // The show's background as its load will draw it, for the surfaces
    // that stand before it: the colour (00BBGGRR, as the stage takes it),
    // graded where the settings ask for it (show/Geometry.h's bands, at one
    // buffer pixel to a logical pixel), and the covers in the colour.
    struct FirstLook {
        std::uint32_t backColor = 0;
        bool gradient = false;
    };
    // Before Qt's application is made, in a process that opens the show
    // alone: where the show will draw through this client (ownClientWanted())
    // and connect() succeeds, keeps the connection for connect() and sets
    // Qt's platform to offscreen, its screens the compositor's outputs
    // (QtScreens.h): Qt then makes no Wayland window, and loads neither its
    // Wayland plugin nor EGL. The surfaces go up at once, in look: the
    // stage's on the output that Qt will call primary, a cover on every
    // other, committed with their content and sent (nothing waits for the
    // compositor's frame); start() adopts them, and the input that reaches
    // them before it waits for start()'s callbacks. look is asked only
    // then. True then.
    static bool prepareProcess(const std::function<FirstLook()>& look);
    // prepareProcess() set Qt's platform.
    static bool preparedProcess();
    ~LayerShow();
    LayerShow(const LayerShow&) = delete;
    LayerShow& operator=(const LayerShow&) = delete;

    // A buffer holding a copy of image (converted to RGB32 where it is not),
    // until release(); the buffer is freed once the compositor is done with it.
    BufferId upload(const QImage& image);
    void release(BufferId buffer);

    // Covers every output: the stage's surface on the output named
    // primaryName (else the first) showing background, with boxes
    // subsurfaces over it, stacked in their order; a surface in coverColour
    // on every other output, also on outputs that come later. The surfaces
    // show once the compositor has sized them (see settle()); the input
    // comes on the Qt event loop. Where prepareProcess() put the surfaces up,
    // they are taken as they stand (the stage where it stands, primaryName
    // then being the same output's), each shows its content from here on,
    // the boxes come over the stage, and the input that reached them before
    // is handed to input first, in order.
    void start(
        const QString& primaryName, BufferId background, QColor coverColour, int boxes, ShowInput input);
    // Waits for the compositor's answer to everything sent so far (the
    // surfaces' sizes, and with them their content); false when the
    // connection broke or no output carries the stage.
    bool settle();

    // The stage's background from now on (as its output changes its size).
    void setBackground(BufferId background);

    // One box's change, applied with the next commit(): attach shows buffer
    // (0: nothing) from now on; place puts the box's top-left corner at
    // rect's and shows rect's size of its buffer, of which the part within
    // the stage's output.
    struct BoxChange {
        int box = 0;
        bool attach = false;
        BufferId buffer = 0;
        bool place = false;
        QRect rect;
    };
    void changeBox(const BoxChange& change);
    // Applies the boxes' changes at once, in one commit of the stage's surface.
    void commit();

    // The role's name for the show's log: "layer shell" or "xdg toplevel".
    const char* roleName() const;

    // The size of the stage's output, logical pixels; empty before start().
    QSize stageSize() const;

    // A panel above the show (a message box), centred on the stage's
    // output, above its boxes. While it is open, all of the keyboard and
    // the pointer over it go to it, and the show's own surfaces hear
    // nothing.
    struct PanelInput {
        // A key went down or up: its Qt key, its text, the modifiers held.
        std::function<void(bool pressed, int qtKey, const QString& text, Qt::KeyboardModifiers modifiers)>
            key;
        // The pointer over the panel, in its pixels: moved (button 0), or a
        // button (Qt's) went down or up.
        std::function<void(QPoint pixel, Qt::MouseButton button, bool pressed)> pointer;
    };
    void openPanel(const QImage& image, PanelInput input);
    // Shows image from now on (a new buffer when the size changes).
    void updatePanel(const QImage& image);
    void closePanel();
    bool panelOpen() const;

    struct Connection; // the compositor's objects, in the .cpp

private:
    explicit LayerShow(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_wl;
};

} // namespace wayland
