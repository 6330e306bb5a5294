#pragma once

// Inside the show's Wayland client: the compositor's objects and what the
// show keeps of them, shared by the client's parts (Registry.cpp: the
// globals and the connection; Outputs.cpp; Seat.cpp: pointer and keyboard;
// Buffers.cpp: shared memory; SurfaceRole.h: the surfaces' roles;
// LayerShow.cpp: the show's interface). Only those include it.

#include "wayland/BufferLedger.h"
#include "wayland/LayerShow.h"
#include "wayland/OutputBook.h"
#include "wayland/SurfaceRole.h"

#include <QColor>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QSocketNotifier>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <wayland-client.h>
#include <wayland-viewporter-client-protocol.h>
#include <wayland-wlr-layer-shell-unstable-v1-client-protocol.h>
#include <wayland-xdg-output-unstable-v1-client-protocol.h>
#include <wayland-xdg-shell-client-protocol.h>
#include <xkbcommon/xkbcommon.h>

namespace wayland {

// The surfaces as the compositor takes them, one line each when
// "tsukimi3.wayland.info" is on: an output's surface first sized, and then
// first shown on its output (when the compositor says so: the time it
// gives, and the show's), the pointer first over the show, the panel up
// and gone. The end-to-end tests wait for them where the compositor gives
// no screenshots; the start-up benchmark reads the times of the first
// showing.
Q_DECLARE_LOGGING_CATEGORY(lcSurfaces)

// An output's surface: the stage's or a cover, with its role's objects.
struct Surface {
    wl_surface* surface = nullptr;
    std::unique_ptr<RoleSurface> role;
    wp_viewport* viewport = nullptr;
    bool configured = false;
    QSize size;
    bool shown = false; // the compositor said it showed the surface's content
};

struct Output {
    OutputBook::Id id = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    std::string name;
    QPoint position; // in the compositor's layout, logical
    QSize size; // logical
    int scale = 1;
    bool logicalKnown = false;
    bool done = false; // described at least once
    std::unique_ptr<Surface> surface;
    bool stage = false;
    LayerShow::Connection* wl = nullptr;
};

struct BoxSurface {
    wl_surface* surface = nullptr;
    wl_subsurface* subsurface = nullptr;
    wp_viewport* viewport = nullptr;
    LayerShow::BufferId buffer = 0; // shown where the box is in view
    QRect rect; // the box, in the stage's pixels
    bool attached = false; // the buffer is attached: the box is in view
    QRect source; // the part of the buffer shown
    QPoint at; // the position last set
};

struct LayerShow::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    uint32_t compositorVersion = 0;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wp_viewporter* viewporter = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keyState = nullptr;

    std::unique_ptr<SurfaceRole> role;
    BufferLedger buffers;
    std::vector<std::unique_ptr<Output>> outputs;
    OutputBook book;

    bool started = false; // start() took the surfaces and the input
    bool early = false; // the surfaces went up before start() (prepareProcess), until settle()
    bool broken = false;
    BufferId background = 0;
    BufferId earlyBackground = 0; // the stage's before start(): the connection's own
    QColor coverColour;
    std::map<std::pair<int, int>, BufferId> coverBuffers; // by size
    int boxCount = 0;
    std::vector<BoxSurface> boxes;
    QPoint stageOrigin; // the stage output's position in the layout
    ShowInput input;
    // The input that came before start() gave its callbacks, in order.
    std::vector<std::function<void(ShowInput&)>> earlyInput;

    wl_surface* pointerSurface = nullptr;
    bool pointerCame = false; // over one of the show's surfaces, once
    QPoint pointerAt; // in the show's pixels
    bool pointerOnStage = false;

    struct Panel {
        Output* output = nullptr; // where it is: the stage's output
        wl_surface* surface = nullptr;
        wl_subsurface* subsurface = nullptr;
        BufferId buffer = 0;
        PanelInput input;
        QPoint pointerAt; // in the panel's pixels
    };
    std::unique_ptr<Panel> panel;

    std::unique_ptr<QSocketNotifier> readable;
    std::unique_ptr<QSocketNotifier> writable;
    QMetaObject::Connection aboutToBlock;

    ~Connection();

    // Registry.cpp
    void dispatch();
    void flush();
    void lose();

    // Outputs.cpp
    void addOutput(uint32_t name, uint32_t version);
    void removeOutput(uint32_t name);
    void watchXdgOutput(Output& output);
    void describe(Output& output);
    Output* outputOf(wl_surface* surface);
    Output* outputById(OutputBook::Id id);
    void pointerAt_(wl_surface* surface, wl_fixed_t x, wl_fixed_t y);

    // Seat.cpp
    void watchSeat();
    // Hands event to the show's input, or keeps it until start() does.
    void toShow(std::function<void(ShowInput&)> event);
    Qt::KeyboardModifiers modifiers() const;
    void releaseSeat();

    // Buffers.cpp
    BufferId uploadImage(const QImage& image);
    void dropBuffer(BufferId id);
    void attach(wl_surface* surface, BufferId id);
    BufferId coverBuffer(QSize size);

    // Shown.cpp: the output's surface as the compositor draws it, the
    // first frame that the compositor drew with its content told in the
    // log; asked for with each commit until then.
    void tellWhenShown(Output& output);
    struct Shown {
        Connection* wl = nullptr;
        wl_callback* frame = nullptr;
        OutputBook::Id output = 0;
    };
    std::vector<std::unique_ptr<Shown>> shown; // asked for, not yet answered

    // LayerShow.cpp: the surfaces, as the book and the role say.
    void apply(const std::vector<OutputBook::Action>& actions);
    void createSurface(Output& output, bool stage);
    void createBoxes(Output& stage);
    // prepareProcess(): the surfaces up before the show's start, in look.
    void raiseEarly(const FirstLook& look);
    void destroySurface(Output& output);
    void destroyBoxes();
    void destroyPanel();
    void showPanel(const QImage& image);
    void fill(Output& output);
    // The role's events: the compositor sized the output's surface (size
    // empty: the output's own), or took it away, or asks the show to close.
    void configured(Output& output, QSize size);
    void closed(Output& output);
    void closeRequested();
};

using Connection = LayerShow::Connection;

} // namespace wayland
