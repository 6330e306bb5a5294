/*
 * Puts a full-screen show on a Wayland desktop through layer surfaces: one output carries the
 * stage with its boxes, others can carry a plain cover. connect() binds the compositor's globals,
 * and start() tells the OutputBook which output is preferred; the book answers with actions that
 * apply() turns into surfaces. A surface gets its content in fill(), once the compositor has
 * configured it. changeBox() then prepares box changes that commit() makes visible together. The
 * listeners, the Qt socket notifiers and the public methods share one Connection, which routes
 * input to the panel while one is open and otherwise to the show.
 */
#include "wayland/LayerShow.h"

#include "wayland/KeyNames.h"
#include "wayland/OutputBook.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <linux/input-event-codes.h>
#include <map>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>
#include <wayland-viewporter-client-protocol.h>
#include <wayland-wlr-layer-shell-unstable-v1-client-protocol.h>
#include <wayland-xdg-output-unstable-v1-client-protocol.h>
#include <xkbcommon/xkbcommon.h>

namespace wayland {

// The comparison is exact: null, the empty text and other spellings such as "Layer" all give Auto.
ShellRequest shellRequest(const char* value)
{
    if (!value)
        return ShellRequest::Auto;
    if (std::strcmp(value, "layer") == 0)
        return ShellRequest::Layer;
    if (std::strcmp(value, "toplevel") == 0)
        return ShellRequest::Toplevel;
    return ShellRequest::Auto;
}

namespace {

// A shared-memory image that the compositor reads. It is destroyed when it is both dropped and not
// busy, whichever comes last, because destroying it while the compositor still reads it could
// spoil what is on the screen.
struct Buffer {
    wl_buffer* buffer = nullptr;
    QSize size;
    bool busy = false; // attached since the compositor last released it
    bool dropped = false; // released by the show: freed once not busy
};

// The layer surface that covers one output.
struct Surface {
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    // Null where the compositor offers no viewporter; the buffer is then shown unscaled.
    wp_viewport* viewport = nullptr;
    // Set by the first configure event. The protocol forbids attaching a buffer to a layer surface
    // before that event, so code that fills or commits the stage later tests this flag.
    bool configured = false;
    // The size from the last configure event, empty until the first.
    QSize size;
};

// One monitor. Its listeners and the panel hold its plain address, so it lives behind a unique_ptr
// and stays in place when the list of outputs grows.
struct Output {
    // The registry's name for the global, which is also what globalRemove() receives.
    OutputBook::Id id = 0;
    wl_output* output = nullptr;
    // Null until the xdg-output manager is known.
    zxdg_output_v1* xdg = nullptr;
    std::string name;
    QPoint position; // in the compositor's layout, logical
    QSize size; // logical
    // Set once xdg-output has sent a position or a size. From then on the values of wl_output,
    // which are in the monitor's own pixels, are ignored.
    bool logicalKnown = false;
    // Null while the show has nothing on this output.
    std::unique_ptr<Surface> surface;
    bool stage = false;
    // The way back to the shared state for listeners that are handed only the output.
    LayerShow::Connection* wl = nullptr;
};

// One picture box as a subsurface of the stage. The last values sent are kept, so that changeBox()
// sends only what differs.
struct BoxSurface {
    wl_surface* surface = nullptr;
    wl_subsurface* subsurface = nullptr;
    wp_viewport* viewport = nullptr;
    LayerShow::BufferId buffer = 0; // shown where the box is in view
    QRect rect; // the box, in the stage's pixels
    bool attached = false; // the buffer is attached: the box is in view
    QRect source; // the part of the buffer shown
    // Starts at (0, 0), which is also where the protocol puts a new subsurface.
    QPoint at; // the position last set
};

} // namespace

// Everything tied to one compositor connection. Listeners and notifiers hold its address, so it
// must not move while they exist.
struct LayerShow::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    // The version bound, not the one offered; attach() chooses its damage request by it.
    uint32_t compositorVersion = 0;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    wp_viewporter* viewporter = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    // Null until a keymap has arrived. Keys then have no symbol and modifiers read as none held.
    xkb_state* keyState = nullptr;

    std::map<BufferId, Buffer> buffers;
    // Counts from 1, so that 0 can mean "no buffer" throughout.
    BufferId nextBuffer = 1;
    std::vector<std::unique_ptr<Output>> outputs;
    // Decides which output is the stage and which are covered; this code carries out its actions.
    OutputBook book;

    bool started = false;
    // Set once by lose(); from then on flush() and settle() do no more work.
    bool broken = false;
    BufferId background = 0;
    QColor coverColour;
    std::map<std::pair<int, int>, BufferId> coverBuffers; // by size
    int boxCount = 0;
    // Exists only while the stage has its surface. The index is the box number, and a higher index
    // lies further up.
    std::vector<BoxSurface> boxes;
    QPoint stageOrigin; // the stage output's position in the layout
    ShowInput input;

    // Motion and button events do not name a surface, so the one from the last enter event is
    // kept. It is cleared when that surface is destroyed.
    wl_surface* pointerSurface = nullptr;
    QPoint pointerAt; // in the show's pixels
    bool pointerOnStage = false;

    // An image above the boxes that takes over the input while it is open. The stage's output owns
    // the surface under it, so destroySurface() closes the panel first.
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
    // Enabled only while the socket was too full to take what was pending.
    std::unique_ptr<QSocketNotifier> writable;
    QMetaObject::Connection aboutToBlock;

    ~Connection();
    void destroySurface(Output& output);
    void destroyPanel();
    void showPanel(const QImage& image);
    Qt::KeyboardModifiers modifiers() const;
    void destroyBoxes();
    void freeBuffer(BufferId id);
    void apply(const std::vector<OutputBook::Action>& actions);
    void createSurface(Output& output, bool stage);
    void fill(Output& output);
    BufferId coverBuffer(QSize size);
    BufferId uploadImage(const QImage& image);
    void attach(wl_surface* surface, BufferId id, QSize size);
    Output* outputOf(wl_surface* surface);
    Output* outputById(OutputBook::Id id);
    void describe(Output& output);
    void pointerAt_(wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
    void dispatch();
    void flush();
    void lose();
};

namespace {

using Connection = LayerShow::Connection;

// --- buffers ---

void bufferRelease(void* data, wl_buffer* buffer)
{
    auto* wl = static_cast<Connection*>(data);
    // The return after the match is needed: freeBuffer() erases the entry that the loop stands on,
    // and going on would use a dead iterator.
    for (auto& [id, b] : wl->buffers)
        if (b.buffer == buffer) {
            b.busy = false;
            if (b.dropped)
                wl->freeBuffer(id);
            return;
        }
}
const wl_buffer_listener kBufferListener = { bufferRelease };

// --- outputs ---

void outputGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
    const char*, int32_t)
{
    auto* o = static_cast<Output*>(data);
    // Serves as the position where there is no xdg-output, and must not overwrite a logical
    // position that has already come.
    if (!o->logicalKnown)
        o->position = QPoint(x, y);
}
void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    auto* o = static_cast<Output*>(data);
    // A monitor may list several modes, and only the current one counts. On an output scaled by 2,
    // a mode of 3840 x 2160 has a logical size of 1920 x 1080, so xdg-output's size takes
    // precedence.
    if ((flags & WL_OUTPUT_MODE_CURRENT) && !o->logicalKnown)
        o->size = QSize(width, height);
}
void outputDone(void* data, wl_output*)
{
    // Done ends a batch of changes, so the book hears of the output with its values complete.
    auto* o = static_cast<Output*>(data);
    o->wl->describe(*o);
}
void outputScale(void*, wl_output*, int32_t) { }
void outputName(void* data, wl_output*, const char* name)
{
    auto* o = static_cast<Output*>(data);
    // Fills only a blank name, while xdgName() overwrites: the name from xdg-output wins in either
    // order of arrival.
    if (o->name.empty())
        o->name = name;
}
void outputDescription(void*, wl_output*, const char*) { }
const wl_output_listener kOutputListener
    = { outputGeometry, outputMode, outputDone, outputScale, outputName, outputDescription };

void xdgPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    auto* o = static_cast<Output*>(data);
    o->position = QPoint(x, y);
    o->logicalKnown = true;
}
void xdgSize(void* data, zxdg_output_v1*, int32_t width, int32_t height)
{
    auto* o = static_cast<Output*>(data);
    o->size = QSize(width, height);
    o->logicalKnown = true;
}
void xdgDone(void* data, zxdg_output_v1*)
{
    // Up to version 2, xdg-output closes its batch with this event; from version 3 on the protocol
    // relies on wl_output's done. Both handlers therefore lead to describe().
    auto* o = static_cast<Output*>(data);
    o->wl->describe(*o);
}
void xdgName(void* data, zxdg_output_v1*, const char* name)
{
    // The compositor's name for the output, as Qt names its screen.
    static_cast<Output*>(data)->name = name;
}
void xdgDescription(void*, zxdg_output_v1*, const char*) { }
const zxdg_output_v1_listener kXdgOutputListener = { xdgPosition, xdgSize, xdgDone, xdgName, xdgDescription };

// Called when an output appears and again when the manager appears, because the registry may
// announce them in either order. An output that already has its xdg object is left alone.
void watchXdgOutput(Connection& wl, Output& o)
{
    if (!wl.outputManager || o.xdg)
        return;
    o.xdg = zxdg_output_manager_v1_get_xdg_output(wl.outputManager, o.output);
    zxdg_output_v1_add_listener(o.xdg, &kXdgOutputListener, &o);
}

// --- layer surfaces ---

void layerConfigure(
    void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height)
{
    auto* o = static_cast<Output*>(data);
    // The acknowledgement has to go out before the commit below, which is the one that answers
    // this configure event.
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    Surface& s = *o->surface;
    const QSize size { int(width), int(height) };
    // The first configure fills the surface even if its size equals the stored empty one. Later
    // ones attach content again only when the size changed.
    const bool first = !s.configured;
    s.configured = true;
    if (first || size != s.size) {
        s.size = size;
        o->wl->fill(*o);
    }
    // Committed even without new content, so that the acknowledged state takes effect.
    wl_surface_commit(s.surface);
}
void layerClosed(void* data, zwlr_layer_surface_v1*)
{
    // The compositor has closed the surface, for whatever reason. What becomes of the output and
    // of the stage is the book's decision.
    auto* o = static_cast<Output*>(data);
    o->wl->apply(o->wl->book.closed(o->id));
}
const zwlr_layer_surface_v1_listener kLayerListener = { layerConfigure, layerClosed };

// --- the seat ---

void pointerEnter(
    void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    auto* wl = static_cast<Connection*>(data);
    // No pointer over the show.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    // Remembered before the panel is tested, since both the panel's and the show's later events
    // depend on it.
    wl->pointerSurface = surface;
    // Entering the panel is reported to it as a move: no button, not pressed.
    if (wl->panel && surface == wl->panel->surface) {
        wl->panel->pointerAt = QPoint(wl_fixed_to_int(x), wl_fixed_to_int(y));
        if (wl->panel->input.pointer)
            wl->panel->input.pointer(wl->panel->pointerAt, Qt::NoButton, false);
        return;
    }
    // The position is kept up to date while a panel is open, but the show is told of an entry only
    // when there is none.
    wl->pointerAt_(surface, x, y);
    if (!wl->panel && wl->outputOf(surface) && wl->input.entered)
        wl->input.entered(wl->pointerAt, wl->pointerOnStage);
}
void pointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*)
{
    static_cast<Connection*>(data)->pointerSurface = nullptr;
}
void pointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    auto* wl = static_cast<Connection*>(data);
    if (wl->panel && wl->pointerSurface == wl->panel->surface) {
        wl->panel->pointerAt = QPoint(wl_fixed_to_int(x), wl_fixed_to_int(y));
        if (wl->panel->input.pointer)
            wl->panel->input.pointer(wl->panel->pointerAt, Qt::NoButton, false);
        return;
    }
    // With no surface under the pointer, or one that is no output's, there is no position to work
    // out.
    if (!wl->outputOf(wl->pointerSurface))
        return;
    wl->pointerAt_(wl->pointerSurface, x, y);
    if (!wl->panel && wl->input.moved)
        wl->input.moved(wl->pointerAt, wl->pointerOnStage);
}
// Any button beyond the three known ones is reported as ExtraButton1.
Qt::MouseButton qtButton(uint32_t button)
{
    switch (button) {
    case BTN_LEFT:
        return Qt::LeftButton;
    case BTN_RIGHT:
        return Qt::RightButton;
    case BTN_MIDDLE:
        return Qt::MiddleButton;
    default:
        return Qt::ExtraButton1;
    }
}

void pointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state)
{
    auto* wl = static_cast<Connection*>(data);
    const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    // The panel is modal: a click outside it is swallowed. Inside, it hears of presses and
    // releases, whereas the show hears of presses alone.
    if (wl->panel) {
        if (wl->pointerSurface == wl->panel->surface && wl->panel->input.pointer)
            wl->panel->input.pointer(wl->panel->pointerAt, qtButton(button), pressed);
        return;
    }
    if (pressed && wl->outputOf(wl->pointerSurface) && wl->input.pressed)
        wl->input.pressed(wl->pointerAt, wl->pointerOnStage);
}
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) { }
void pointerFrame(void*, wl_pointer*) { }
void pointerAxisSource(void*, wl_pointer*, uint32_t) { }
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) { }
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) { }
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) { }
// libwayland ends the program when an event has no handler, so events of no interest get empty
// ones. Their order here is the protocol's.
const wl_pointer_listener kPointerListener = { pointerEnter, pointerLeave, pointerMotion, pointerButton,
    pointerAxis, pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, pointerAxisValue120 };

void keyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
{
    auto* wl = static_cast<Connection*>(data);
    // The descriptor belongs to the receiver of the event, so it is closed on this path too.
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    // A size of 0 makes mmap fail, so the "size - 1" below cannot wrap round.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (text == MAP_FAILED)
        return;
    // The size sent includes the closing zero byte, which is not part of the keymap's text.
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(wl->xkb, static_cast<const char*>(text), size - 1,
        XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    // A keymap that does not compile leaves the previous one in use.
    if (!keymap)
        return;
    if (wl->keyState)
        xkb_state_unref(wl->keyState);
    if (wl->keymap)
        xkb_keymap_unref(wl->keymap);
    wl->keymap = keymap;
    // The fresh state holds no modifiers; keyboardModifiers() fills them in from the next event.
    wl->keyState = xkb_state_new(keymap);
}
void keyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { }
void keyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) { }
void keyboardKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
    auto* wl = static_cast<Connection*>(data);
    const bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    // xkb numbers the keys 8 above the kernel's codes.
    const xkb_keysym_t sym
        = wl->keyState ? xkb_state_key_get_one_sym(wl->keyState, key + 8) : XKB_KEY_NoSymbol;
    // The panel gets presses and releases with key, text and modifiers. The show gets the names of
    // pressed keys only.
    if (wl->panel) {
        if (!wl->panel->input.key)
            return;
        // Stays the empty text where there is no key state or the key produces no characters.
        char text[16] = {};
        if (wl->keyState)
            xkb_state_key_get_utf8(wl->keyState, key + 8, text, sizeof text);
        wl->panel->input.key(pressed, qtKeyOf(sym), QString::fromUtf8(text), wl->modifiers());
        return;
    }
    if (pressed && wl->input.keyPressed)
        wl->input.keyPressed(keyName(sym));
}
void keyboardModifiers(
    void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group)
{
    auto* wl = static_cast<Connection*>(data);
    // The compositor sends one resulting layout, passed on as the locked one; the depressed and
    // latched layouts are given as 0.
    if (wl->keyState)
        xkb_state_update_mask(wl->keyState, depressed, latched, locked, 0, 0, group);
}
void keyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) { }
// Repeat settings are ignored, so a key held down is reported as a single press.
const wl_keyboard_listener kKeyboardListener
    = { keyboardKeymap, keyboardEnter, keyboardLeave, keyboardKey, keyboardModifiers, keyboardRepeat };

// May arrive repeatedly, as devices come and go. The capabilities are compared with the objects
// held, so that a device is fetched once and given back once.
void seatCapabilities(void* data, wl_seat* seat, uint32_t capabilities)
{
    auto* wl = static_cast<Connection*>(data);
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !wl->pointer) {
        wl->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(wl->pointer, &kPointerListener, wl);
    } else if (!pointer && wl->pointer) {
        // release from version 3 on; before it, the object is only let go of.
        if (wl_pointer_get_version(wl->pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(wl->pointer);
        else
            wl_pointer_destroy(wl->pointer);
        // No leave event can come from a pointer that is gone, so the surface under it is
        // forgotten here.
        wl->pointer = nullptr;
        wl->pointerSurface = nullptr;
    }
    // A keyboard that goes and comes again is a new wl_keyboard, with its
    // own keymap.
    if (keyboard && !wl->keyboard) {
        wl->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(wl->keyboard, &kKeyboardListener, wl);
    } else if (!keyboard && wl->keyboard) {
        if (wl_keyboard_get_version(wl->keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
            wl_keyboard_release(wl->keyboard);
        else
            wl_keyboard_destroy(wl->keyboard);
        wl->keyboard = nullptr;
    }
}
void seatName(void*, wl_seat*, const char*) { }
const wl_seat_listener kSeatListener = { seatCapabilities, seatName };

// --- the registry ---

template <typename T>
T* bind(
    wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted)
{
    // Binding a higher version than the one offered is a protocol error. With 3 offered and 4
    // wanted, 3 is bound, and later code asks the object for its version.
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// The output's events are dispatched after this returns, so by then the book and the list both
// know it.
void addOutput(Connection& wl, uint32_t name, uint32_t version)
{
    auto o = std::make_unique<Output>();
    o->id = name;
    o->wl = &wl;
    o->output = bind<wl_output>(wl.registry, name, &wl_output_interface, version, 4);
    // The listener keeps the plain address; moving the unique_ptr into the list below does not
    // change it.
    wl_output_add_listener(o->output, &kOutputListener, o.get());
    watchXdgOutput(wl, *o);
    wl.book.added(name);
    wl.outputs.push_back(std::move(o));
}

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* wl = static_cast<Connection*>(data);
    // Globals are told apart by the text of their interface name.
    const auto is = [&](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
    if (is(wl_compositor_interface)) {
        wl->compositorVersion = std::min(version, 4U);
        wl->compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (is(wl_subcompositor_interface)) {
        wl->subcompositor = bind<wl_subcompositor>(registry, name, &wl_subcompositor_interface, version, 1);
    } else if (is(wl_shm_interface)) {
        wl->shm = bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (is(zwlr_layer_shell_v1_interface)) {
        wl->layerShell
            = bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 4);
    } else if (is(wp_viewporter_interface)) {
        wl->viewporter = bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (is(zxdg_output_manager_v1_interface)) {
        wl->outputManager
            = bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3);
        // Outputs announced before the manager could not get their xdg object in addOutput(), so
        // it is made up for here.
        for (auto& o : wl->outputs)
            watchXdgOutput(*wl, *o);
    } else if (is(wl_seat_interface) && !wl->seat) {
        // The first seat: the one a desktop session has.
        wl->seat = bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
        wl_seat_add_listener(wl->seat, &kSeatListener, wl);
    } else if (is(wl_output_interface)) {
        addOutput(*wl, name, version);
    }
}

void globalRemove(void* data, wl_registry*, uint32_t name)
{
    auto* wl = static_cast<Connection*>(data);
    // Removal is announced for globals of any kind; those that are no output are ignored.
    if (!wl->outputById(name))
        return;
    // The actions are applied while the output is still listed, because apply() looks it up by its
    // id. Only then is it taken out.
    wl->apply(wl->book.removed(name));
    std::erase_if(wl->outputs, [&](const std::unique_ptr<Output>& o) {
        if (o->id != name)
            return false;
        // Does nothing if the actions have already dropped the surface. It has to go before the
        // wl_output that it was made for.
        wl->destroySurface(*o);
        if (o->xdg)
            zxdg_output_v1_destroy(o->xdg);
        if (wl_output_get_version(o->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            wl_output_release(o->output);
        else
            wl_output_destroy(o->output);
        return true;
    });
}

const wl_registry_listener kRegistryListener = { global, globalRemove };

} // namespace

// --- the connection ---

Qt::KeyboardModifiers LayerShow::Connection::modifiers() const
{
    Qt::KeyboardModifiers held;
    if (!keyState)
        return held;
    const auto active = [&](const char* name) {
        // The call returns -1 for a modifier that the keymap does not know, so a mere test for
        // non-zero would take it as held.
        return xkb_state_mod_name_is_active(keyState, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    if (active(XKB_MOD_NAME_SHIFT))
        held |= Qt::ShiftModifier;
    if (active(XKB_MOD_NAME_CTRL))
        held |= Qt::ControlModifier;
    if (active(XKB_MOD_NAME_ALT))
        held |= Qt::AltModifier;
    if (active(XKB_MOD_NAME_LOGO))
        held |= Qt::MetaModifier;
    return held;
}

// Harmless when no panel is open. The subsurface is destroyed before its surface, and the stage's
// surface must still exist, since it is read here.
void LayerShow::Connection::destroyPanel()
{
    if (!panel)
        return;
    wl_subsurface_destroy(panel->subsurface);
    wl_surface_destroy(panel->surface);
    // Cleared so that later pointer events are not compared with a destroyed surface.
    if (pointerSurface == panel->surface)
        pointerSurface = nullptr;
    if (panel->output->surface && panel->output->surface->configured)
        wl_surface_commit(panel->output->surface->surface);
    // Copied out first, as the reset destroys the panel that holds it.
    const BufferId buffer = panel->buffer;
    panel.reset();
    auto it = buffers.find(buffer);
    if (it != buffers.end()) {
        // If the compositor still reads the buffer, it stays in the map, and bufferRelease() frees
        // it when the release arrives.
        it->second.dropped = true;
        if (!it->second.busy)
            freeBuffer(buffer);
    }
}

// Requires an open panel. The new image is attached before the old buffer is given up, so the
// panel does not go blank in between.
void LayerShow::Connection::showPanel(const QImage& image)
{
    Panel& p = *panel;
    const BufferId old = p.buffer;
    p.buffer = uploadImage(image);
    Surface& stage = *p.output->surface;
    // Before the first configure event the surface has no size, and the output's own size stands
    // in for it.
    const QSize area = stage.size.isEmpty() ? p.output->size : stage.size;
    // Centres the image: 400 x 300 on a stage of 1920 x 1080 goes to (760, 390).
    wl_subsurface_set_position(
        p.subsurface, (area.width() - image.width()) / 2, (area.height() - image.height()) / 2);
    attach(p.surface, p.buffer, image.size());
    wl_surface_commit(p.surface);
    // The panel's content shows with its own commit, but a subsurface's position belongs to the
    // parent and takes effect with the parent's commit.
    if (stage.configured)
        wl_surface_commit(stage.surface);
    // For a panel's first image the old id is 0, which is in no map entry, so nothing is dropped.
    auto it = buffers.find(old);
    if (it != buffers.end()) {
        it->second.dropped = true;
        if (!it->second.busy)
            freeBuffer(old);
    }
}

// Runs for a half-made connection as well, when connect() gives up early, hence the tests for
// null. Objects go before the display, because they need the connection that they belong to.
LayerShow::Connection::~Connection()
{
    // The event loop must not call flush() during the teardown, and the notifiers must be gone
    // before the display closes their descriptor.
    QObject::disconnect(aboutToBlock);
    readable.reset();
    writable.reset();
    destroyPanel();
    destroyBoxes();
    for (auto& o : outputs) {
        destroySurface(*o);
        if (o->xdg)
            zxdg_output_v1_destroy(o->xdg);
        if (o->output)
            wl_output_destroy(o->output);
    }
    // Busy buffers are destroyed as well: the surfaces are gone and no release will be waited for.
    for (auto& [id, b] : buffers)
        wl_buffer_destroy(b.buffer);
    if (keyState)
        xkb_state_unref(keyState);
    if (keymap)
        xkb_keymap_unref(keymap);
    if (xkb)
        xkb_context_unref(xkb);
    if (pointer)
        wl_pointer_destroy(pointer);
    if (keyboard)
        wl_keyboard_destroy(keyboard);
    if (seat)
        wl_seat_destroy(seat);
    if (outputManager)
        zxdg_output_manager_v1_destroy(outputManager);
    if (viewporter)
        wp_viewporter_destroy(viewporter);
    if (layerShell)
        zwlr_layer_shell_v1_destroy(layerShell);
    if (shm)
        wl_shm_destroy(shm);
    if (subcompositor)
        wl_subcompositor_destroy(subcompositor);
    if (compositor)
        wl_compositor_destroy(compositor);
    if (registry)
        wl_registry_destroy(registry);
    if (display)
        wl_display_disconnect(display);
}

// Knows only the layer surfaces of the outputs. For a box, the panel, a destroyed surface or null
// the answer is null.
Output* LayerShow::Connection::outputOf(wl_surface* surface)
{
    if (!surface)
        return nullptr;
    for (auto& o : outputs)
        if (o->surface && o->surface->surface == surface)
            return o.get();
    return nullptr;
}

Output* LayerShow::Connection::outputById(OutputBook::Id id)
{
    for (auto& o : outputs)
        if (o->id == id)
            return o.get();
    return nullptr;
}

void LayerShow::Connection::describe(Output& o)
{
    // With xdg-output, the output is known once its logical place is.
    if (outputManager && !o.logicalKnown)
        return;
    // May be repeated for the same output, once for each finished batch of changes.
    apply(book.described(o.id, o.name));
}

void LayerShow::Connection::pointerAt_(wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    // On a surface that is no output's, the last position stays as it was.
    const Output* o = outputOf(surface);
    if (!o)
        return;
    const QPoint local(wl_fixed_to_int(x), wl_fixed_to_int(y));
    pointerOnStage = o->stage;
    // A cover's pixels are shifted into the stage's. With the stage at (1920, 0) and a cover at
    // (0, 0), the cover's point (100, 50) becomes (-1820, 50).
    pointerAt = o->stage ? local : local + o->position - stageOrigin;
}

// Carries out the book's actions in the order given; one for an output no longer listed is
// skipped.
void LayerShow::Connection::apply(const std::vector<OutputBook::Action>& actions)
{
    for (const OutputBook::Action& a : actions) {
        Output* o = outputById(a.output);
        if (!o)
            continue;
        switch (a.kind) {
        case OutputBook::Action::Kind::Stage:
            createSurface(*o, true);
            break;
        case OutputBook::Action::Kind::Cover:
            createSurface(*o, false);
            break;
        case OutputBook::Action::Kind::Drop:
            destroySurface(*o);
            break;
        }
    }
}

void LayerShow::Connection::createSurface(Output& o, bool stage)
{
    auto s = std::make_unique<Surface>();
    s->surface = wl_compositor_create_surface(compositor);
    // The overlay layer is the topmost of the layer shell, above ordinary windows and full-screen
    // ones.
    s->layer = zwlr_layer_shell_v1_get_layer_surface(
        layerShell, s->surface, o.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tsukimi3-show");
    zwlr_layer_surface_v1_set_anchor(s->layer,
        ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
            | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // A size of 0 x 0 asks the compositor to choose. The protocol allows this only with the
    // surface anchored to opposite edges, as it is above.
    zwlr_layer_surface_v1_set_size(s->layer, 0, 0);
    // With -1 the surface also extends over the space that bars and docks have reserved.
    zwlr_layer_surface_v1_set_exclusive_zone(s->layer, -1);
    // The keyboard goes to the show without a click on it first.
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        s->layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    zwlr_layer_surface_v1_add_listener(s->layer, &kLayerListener, &o);
    if (viewporter)
        s->viewport = wp_viewporter_get_viewport(viewporter, s->surface);
    o.stage = stage;
    // Moved into the output before the boxes are made, because they take their parent from there.
    o.surface = std::move(s);
    if (stage) {
        stageOrigin = o.position;
        // The boxes, each above the one before, none taking input: the
        // pointer is always over the stage's surface.
        for (int i = 0; i < boxCount; ++i) {
            BoxSurface b;
            b.surface = wl_compositor_create_surface(compositor);
            b.subsurface = wl_subcompositor_get_subsurface(subcompositor, b.surface, o.surface->surface);
            // An empty input region lets the pointer through to the stage. The request copies the
            // region, so it can be destroyed straight away.
            wl_region* none = wl_compositor_create_region(compositor);
            wl_surface_set_input_region(b.surface, none);
            wl_region_destroy(none);
            if (viewporter)
                b.viewport = wp_viewporter_get_viewport(viewporter, b.surface);
            boxes.push_back(b);
        }
    }
    // The first commit, without a buffer: the compositor answers with the
    // size (the output's) in a configure event.
    wl_surface_commit(o.surface->surface);
}

// The buffers stay in the map, since they belong to whoever uploaded them. Boxes made for a later
// stage start without a buffer until changeBox() attaches one.
void LayerShow::Connection::destroyBoxes()
{
    for (BoxSurface& b : boxes) {
        if (b.viewport)
            wp_viewport_destroy(b.viewport);
        wl_subsurface_destroy(b.subsurface);
        wl_surface_destroy(b.surface);
    }
    boxes.clear();
}

void LayerShow::Connection::destroySurface(Output& o)
{
    if (!o.surface)
        return;
    // Boxes and panel are subsurfaces of this surface, so they are taken down while it still
    // exists.
    if (o.stage)
        destroyBoxes();
    if (panel && panel->output == &o)
        destroyPanel();
    Surface& s = *o.surface;
    if (s.viewport)
        wp_viewport_destroy(s.viewport);
    // The layer role goes before the surface that carries it, as the protocol wants.
    zwlr_layer_surface_v1_destroy(s.layer);
    wl_surface_destroy(s.surface);
    o.surface.reset();
    // Runs after the reset, so that the surface just destroyed is no longer found and is
    // forgotten.
    if (pointerSurface && !outputOf(pointerSurface))
        pointerSurface = nullptr;
}

// Only prepares the change; it shows with the caller's commit. An unknown id, 0 included, attaches
// nothing, which takes the surface off the screen.
void LayerShow::Connection::attach(wl_surface* surface, BufferId id, QSize size)
{
    auto it = buffers.find(id);
    wl_surface_attach(surface, it == buffers.end() ? nullptr : it->second.buffer, 0, 0);
    if (it != buffers.end()) {
        // Counts as busy from the attach on, until bufferRelease() hears that the compositor has
        // let go of it.
        it->second.busy = true;
        // damage_buffer counts in the buffer's pixels and exists from version 4 on; before that,
        // damage counts in the surface's.
        if (compositorVersion >= 4)
            wl_surface_damage_buffer(surface, 0, 0, size.width(), size.height());
        else
            wl_surface_damage(surface, 0, 0, size.width(), size.height());
    }
}

// The surface's content once its size is known: the stage's background,
// or the cover's colour; a background of another size than the surface's
// is stretched to it by its viewport.
void LayerShow::Connection::fill(Output& o)
{
    Surface& s = *o.surface;
    BufferId id = o.stage ? background : coverBuffer(s.size);
    const auto it = buffers.find(id);
    // Without a buffer the surface keeps what it has, which before the first fill is nothing.
    if (it == buffers.end())
        return;
    attach(s.surface, id, it->second.size);
    // A destination of zero width or height is a protocol error, hence the test for an empty size.
    if (s.viewport && !s.size.isEmpty())
        wp_viewport_set_destination(s.viewport, s.size.width(), s.size.height());
}

// A buffer of the cover's colour at the size of the surface, one for every
// size: a stretched pixel would do, but a compositor's scaling may leave
// the last row or column out.
LayerShow::BufferId LayerShow::Connection::coverBuffer(QSize size)
{
    // The buffers are kept, so outputs of equal size share one, and a cover that returns needs no
    // new upload.
    const auto key = std::make_pair(size.width(), size.height());
    auto it = coverBuffers.find(key);
    if (it == coverBuffers.end()) {
        // A size without pixels would give a null image, so at least one pixel is made.
        QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image.fill(coverColour);
        it = coverBuffers.emplace(key, uploadImage(image)).first;
    }
    return it->second;
}

// Copies an image into shared memory for the compositor. The id returned is the caller's to give
// back; 0 means that the image was null or that no memory could be had.
LayerShow::BufferId LayerShow::Connection::uploadImage(const QImage& source)
{
    // RGB32 has the pixel layout that the buffer below is declared with, so rows can be copied as
    // they are.
    const QImage image
        = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return 0;
    // Four bytes to a pixel and no padding: 1920 x 1080 gives a stride of 7680 and 8,294,400 bytes
    // in all.
    const int stride = image.width() * 4;
    const auto bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(image.height());
    const int fd = memfd_create("tsukimi3-show", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    // The new memory file has no length yet, and writing to a mapping beyond the end of its file
    // would kill the program.
    if (ftruncate(fd, off_t(bytes)) < 0) {
        close(fd);
        return 0;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return 0;
    }
    // The one copy of the pixels; the program's mapping goes at once, so
    // that only the compositor's holds them.
    auto* to = static_cast<uchar*>(memory);
    // Copied row by row, because the image's own rows may be longer than the stride used here.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(to + std::size_t(y) * std::size_t(stride), image.constScanLine(y), std::size_t(stride));
    munmap(memory, bytes);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
    wl_buffer* buffer
        = wl_shm_pool_create_buffer(pool, 0, image.width(), image.height(), stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland has made its own copy of the
    // descriptor, so both can be let go.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_buffer_add_listener(buffer, &kBufferListener, this);
    const BufferId id = nextBuffer++;
    // Neither busy nor dropped: an image that was never attached is freed as soon as release() is
    // called.
    buffers.emplace(id, Buffer { buffer, image.size(), false, false });
    return id;
}

// Destroys without asking whether the buffer is busy, so callers test that first.
void LayerShow::Connection::freeBuffer(BufferId id)
{
    auto it = buffers.find(id);
    if (it == buffers.end())
        return;
    wl_buffer_destroy(it->second.buffer);
    buffers.erase(it);
}

void LayerShow::Connection::lose()
{
    // Several failures can follow one another, but the show is told of the loss once.
    if (broken)
        return;
    broken = true;
    // A closed socket counts as readable, so the notifier would go on firing.
    readable->setEnabled(false);
    if (writable)
        writable->setEnabled(false);
    if (input.lost)
        input.lost();
}

// Reads what the compositor sent and runs the listeners: the fd is
// readable, so the read does not block. Events another read queued are
// dispatched first, as prepare_read asks.
void LayerShow::Connection::dispatch()
{
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0)
            return lose();
    // Reading takes back the announcement made by prepare_read even when it fails, so no cancel is
    // needed here.
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
        return lose();
    // The listeners may have made requests, such as configure acknowledgements, that should not
    // wait.
    flush();
}

// Sends what is pending before the event loop sleeps; where the socket is
// full, the rest goes once it can be written.
void LayerShow::Connection::flush()
{
    if (broken)
        return;
    // Events that another read, such as settle()'s round trip, left in the queue would not make
    // the socket readable again, so they are run before the loop sleeps.
    if (wl_display_dispatch_pending(display) < 0)
        return lose();
    if (wl_display_flush(display) >= 0) {
        // A socket is writable nearly the whole time, so leaving the notifier on would keep the
        // event loop spinning.
        writable->setEnabled(false);
        return;
    }
    if (errno == EAGAIN)
        writable->setEnabled(true);
    else
        lose();
}

// --- the show's interface ---

LayerShow::LayerShow(std::unique_ptr<Connection> connection)
    : m_wl(std::move(connection))
{ }

// Defined here because destroying the unique_ptr needs the complete Connection.
LayerShow::~LayerShow() = default;

// Returns null where a layer show is not possible. The Connection's destructor then clears up
// whatever had been made by that point.
std::unique_ptr<LayerShow> LayerShow::connect()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name)
        return nullptr;
    auto wl = std::make_unique<Connection>();
    // With null, libwayland takes the display's name from the environment itself.
    wl->display = wl_display_connect(nullptr);
    if (!wl->display)
        return nullptr;
    wl->registry = wl_display_get_registry(wl->display);
    wl_registry_add_listener(wl->registry, &kRegistryListener, wl.get());
    // The globals; then the outputs' descriptions, which the binds asked for.
    if (wl_display_roundtrip(wl->display) < 0 || wl_display_roundtrip(wl->display) < 0)
        return nullptr;
    // Viewporter, xdg-output and seat are not required: the code copes without scaling, logical
    // places or input.
    if (!wl->compositor || !wl->subcompositor || !wl->shm || !wl->layerShell)
        return nullptr;
    wl->xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    return std::unique_ptr<LayerShow>(new LayerShow(std::move(wl)));
}

LayerShow::BufferId LayerShow::upload(const QImage& image)
{
    return m_wl->uploadImage(image);
}

void LayerShow::release(BufferId id)
{
    auto it = m_wl->buffers.find(id);
    if (it == m_wl->buffers.end())
        return;
    // A buffer still in use is only marked, and bufferRelease() frees it later. An unknown id is
    // ignored.
    it->second.dropped = true;
    if (!it->second.busy)
        m_wl->freeBuffer(id);
}

void LayerShow::start(
    const QString& primaryName, BufferId background, QColor coverColour, int boxes, ShowInput input)
{
    Connection& wl = *m_wl;
    // These values must be in place before apply(): creating the stage reads the number of boxes,
    // and filling a surface reads background and colour.
    wl.background = background;
    wl.coverColour = coverColour;
    wl.boxCount = boxes;
    wl.input = std::move(input);
    wl.started = true;
    // Outputs found by connect() have waited in the book until now; its answer creates the first
    // surfaces.
    wl.apply(wl.book.started(primaryName.toStdString()));
    const int fd = wl_display_get_fd(wl.display);
    wl.readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    // The lambdas hold the Connection by reference, which works because its destructor removes the
    // notifiers first.
    QObject::connect(
        wl.readable.get(), &QSocketNotifier::activated, wl.readable.get(), [&wl] { wl.dispatch(); });
    wl.writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    wl.writable->setEnabled(false);
    QObject::connect(
        wl.writable.get(), &QSocketNotifier::activated, wl.writable.get(), [&wl] { wl.flush(); });
    // Requests collect in libwayland's buffer, and this sends them each time the event loop is
    // about to wait.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        wl.aboutToBlock = QObject::connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, wl.readable.get(), [&wl] { wl.flush(); });
}

// Blocks until the compositor has answered what was sent so far, running the listeners meanwhile.
// The result tells whether some output is now the stage.
bool LayerShow::settle()
{
    Connection& wl = *m_wl;
    if (wl.broken || wl_display_roundtrip(wl.display) < 0)
        return false;
    return wl.book.stageOutput() != 0;
}

void LayerShow::setBackground(BufferId background)
{
    Connection& wl = *m_wl;
    // Remembered even when the stage is not configured yet; its first configure event then fills
    // it with this background.
    wl.background = background;
    for (auto& o : wl.outputs)
        if (o->stage && o->surface && o->surface->configured) {
            wl.fill(*o);
            wl_surface_commit(o->surface->surface);
        }
}

void LayerShow::changeBox(const BoxChange& change)
{
    Connection& wl = *m_wl;
    // Also covers the time without a stage, when the list of boxes is empty.
    if (change.box < 0 || change.box >= int(wl.boxes.size()))
        return;
    BoxSurface& b = wl.boxes[std::size_t(change.box)];
    // An id that is no longer known becomes 0, and the box is then hidden.
    if (change.attach)
        b.buffer = wl.buffers.count(change.buffer) ? change.buffer : 0;
    if (change.place)
        b.rect = change.rect;
    // Only the part of the box in view shows, cut by its viewport: a box
    // beyond the output's edges would widen the stage's surface, and the
    // compositor would draw all of the output again at every move. (The
    // buffer may also be a pixel larger than the box, to cover it however
    // its edges round.)
    const QRect visible = b.viewport ? b.rect & QRect(QPoint(0, 0), stageSize()) : b.rect;
    // A box is shown when it has a buffer and at least one of its pixels is in view.
    const bool shows = b.buffer && !visible.isEmpty();
    bool commitBox = false;
    // Attaching is needed for a new buffer and when the box comes into view or leaves it, not for
    // a plain move.
    if (change.attach || shows != b.attached) {
        const auto it = wl.buffers.find(shows ? b.buffer : 0);
        wl.attach(b.surface, shows ? b.buffer : 0, it == wl.buffers.end() ? QSize() : it->second.size);
        b.attached = shows;
        commitBox = true;
    }
    if (shows) {
        // The same cut in the buffer's pixels. On a stage of 1920 x 1080, a box of 400 x 300 at
        // (-100, 50) is visible at (0, 50) with 300 x 300, so its source starts at (100, 0).
        const QRect source(visible.topLeft() - b.rect.topLeft(), visible.size());
        // While a box moves wholly in view, its source stays the same and nothing is sent. The
        // source must lie inside the buffer, so a buffer may not be smaller than its box.
        if (b.viewport && source != b.source) {
            wp_viewport_set_source(b.viewport, wl_fixed_from_int(source.x()), wl_fixed_from_int(source.y()),
                wl_fixed_from_int(source.width()), wl_fixed_from_int(source.height()));
            wp_viewport_set_destination(b.viewport, source.width(), source.height());
            b.source = source;
            commitBox = true;
        }
        // The position belongs to the stage's state and waits for commit(), so it needs no commit
        // of the box.
        if (visible.topLeft() != b.at) {
            wl_subsurface_set_position(b.subsurface, visible.x(), visible.y());
            b.at = visible.topLeft();
        }
    }
    // The box's own state waits, as a synchronised subsurface's does, for
    // the stage's commit.
    if (commitBox)
        wl_surface_commit(b.surface);
}

// Makes the box changes gathered since the last commit appear in one frame. Before the stage is
// configured it does nothing.
void LayerShow::commit()
{
    Connection& wl = *m_wl;
    for (auto& o : wl.outputs)
        if (o->stage && o->surface && o->surface->configured)
            wl_surface_commit(o->surface->surface);
}

void LayerShow::openPanel(const QImage& image, PanelInput input)
{
    Connection& wl = *m_wl;
    // There is one panel at most, so opening a second closes the first, even if no new one can be
    // made below.
    wl.destroyPanel();
    Output* stage = wl.outputById(wl.book.stageOutput());
    // Without a stage no panel opens, and panelOpen() then returns false.
    if (!stage || !stage->surface)
        return;
    wl.panel = std::make_unique<Connection::Panel>();
    Connection::Panel& p = *wl.panel;
    p.output = stage;
    p.input = std::move(input);
    // A subsurface of the stage's, above its boxes: the compositor may
    // stack a later surface of the same layer below an earlier one (sway
    // does). Its own commits show at once.
    p.surface = wl_compositor_create_surface(wl.compositor);
    p.subsurface = wl_subcompositor_get_subsurface(wl.subcompositor, p.surface, stage->surface->surface);
    // Placed above the last box, which is the topmost, or directly above the stage if there are
    // none.
    wl_subsurface_place_above(
        p.subsurface, wl.boxes.empty() ? stage->surface->surface : wl.boxes.back().surface);
    wl_subsurface_set_desync(p.subsurface);
    wl.showPanel(image);
}

void LayerShow::updatePanel(const QImage& image)
{
    // Without an open panel the image is ignored.
    if (m_wl->panel)
        m_wl->showPanel(image);
}

void LayerShow::closePanel()
{
    m_wl->destroyPanel();
}

bool LayerShow::panelOpen() const
{
    return m_wl->panel != nullptr;
}

QSize LayerShow::stageSize() const
{
    // Until the first configure event the output's reported size is given. Without a stage the
    // result is an empty size, and changeBox() then finds nothing in view where it has a viewport.
    for (auto& o : m_wl->outputs)
        if (o->stage && o->surface)
            return o->surface->size.isEmpty() ? o->size : o->surface->size;
    return {};
}

} // namespace wayland
