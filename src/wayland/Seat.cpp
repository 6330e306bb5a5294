// The seat: the pointer (hidden over the show's surfaces) and the keyboard
// (its keymap through xkbcommon), their input to the show or, while it is
// open, to the panel.

#include "wayland/Client.h"
#include "wayland/KeyNames.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

namespace wayland {

namespace {

// Turns the events of the seat's pointer and keyboard into calls on the Connection, which each
// listener that needs it gets as its data. seatCapabilities() makes and drops the two devices as
// the compositor announces them, and their callbacks do the rest. Motion and button events name no
// surface, so pointerSurface carries it over from the enter. While a panel is open, input goes to
// the panel's handlers or nowhere; otherwise toShow() delivers it or queues it until the show has
// started. Key symbols need the keymap to have come first.
void pointerEnter(
    void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    auto* wl = static_cast<Connection*>(data);
    // No pointer over the show.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    wl->pointerSurface = surface;
    if (wl->panel && surface == wl->panel->surface) {
        // wl_fixed_t counts in 1/256ths and the conversion drops the fraction: 3264 is 12.75 and
        // becomes 12.
        wl->panel->pointerAt = QPoint(wl_fixed_to_int(x), wl_fixed_to_int(y));
        if (wl->panel->input.pointer)
            wl->panel->input.pointer(wl->panel->pointerAt, Qt::NoButton, false);
        return;
    }
    // Runs with a panel open too: the panel only keeps the report below from the show.
    wl->pointerAt_(surface, x, y);
    if (!wl->pointerCame && wl->outputOf(surface)) {
        wl->pointerCame = true;
        qCInfo(lcSurfaces, "the pointer over %s", wl->pointerOnStage ? "the stage" : "a cover");
    }
    // The place is captured by value, since a queued event may run after the pointer has moved on.
    if (!wl->panel && wl->outputOf(surface))
        wl->toShow([at = wl->pointerAt, onStage = wl->pointerOnStage](ShowInput& show) {
            // Checked when the event runs, not when it is queued, as the handlers may be set in
            // between.
            if (show.entered)
                show.entered(at, onStage);
        });
}
void pointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*)
{
    // Neither the panel nor the show is told of a leave.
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
    if (!wl->outputOf(wl->pointerSurface))
        return;
    wl->pointerAt_(wl->pointerSurface, x, y);
    if (!wl->panel)
        wl->toShow([at = wl->pointerAt, onStage = wl->pointerOnStage](ShowInput& show) {
            if (show.moved)
                show.moved(at, onStage);
        });
}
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
        // Side, forward and any further buttons all arrive as this one.
        return Qt::ExtraButton1;
    }
}

void pointerButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state)
{
    auto* wl = static_cast<Connection*>(data);
    const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    // An open panel takes every button event: a press beside it is dropped and does not reach the
    // show. The panel is told of presses and releases, the show of presses alone, without the
    // button.
    if (wl->panel) {
        if (wl->pointerSurface == wl->panel->surface && wl->panel->input.pointer)
            wl->panel->input.pointer(wl->panel->pointerAt, qtButton(button), pressed);
        return;
    }
    if (pressed && wl->outputOf(wl->pointerSurface))
        wl->toShow([at = wl->pointerAt, onStage = wl->pointerOnStage](ShowInput& show) {
            if (show.pressed)
                show.pressed(at, onStage);
        });
}
// Ignored events still need a function, because libwayland aborts the client when an event meets a
// null entry.
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) { }
void pointerFrame(void*, wl_pointer*) { }
void pointerAxisSource(void*, wl_pointer*, uint32_t) { }
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) { }
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) { }
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) { }
// Filled by position, so the order must be that of the protocol's events. The last entry belongs
// to version 8; a seat bound at 9 or above could send an event with no entry here.
const wl_pointer_listener kPointerListener = { pointerEnter, pointerLeave, pointerMotion, pointerButton,
    pointerAxis, pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, pointerAxisValue120 };

// The descriptor is the client's to close, on every path. The old keymap and state are replaced
// only once the new text has compiled, so a failure leaves the keyboard working as before.
void keyboardKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
{
    auto* wl = static_cast<Connection*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid without the descriptor.
    close(fd);
    // A size of 0 ends here as well, since mmap refuses it, so size - 1 below cannot wrap.
    if (text == MAP_FAILED)
        return;
    // The size counts the closing NUL, which is not part of the text.
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(wl->xkb, static_cast<const char*>(text), size - 1,
        XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (!keymap)
        return;
    if (wl->keyState)
        xkb_state_unref(wl->keyState);
    if (wl->keymap)
        xkb_keymap_unref(wl->keymap);
    wl->keymap = keymap;
    // Starts with no modifiers held; keyboardModifiers() fills them in.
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
    if (wl->panel) {
        if (!wl->panel->input.key)
            return;
        // Zeroed, so that without a key state the panel gets an empty text.
        char text[16] = {};
        if (wl->keyState)
            xkb_state_key_get_utf8(wl->keyState, key + 8, text, sizeof text);
        wl->panel->input.key(pressed, qtKeyOf(sym), QString::fromUtf8(text), wl->modifiers());
        return;
    }
    // The name is worked out now, from the modifiers and layout at the press, even if the event is
    // queued.
    if (pressed)
        wl->toShow([name = keyName(sym)](ShowInput& show) {
            if (show.keyPressed)
                show.keyPressed(name);
        });
}
void keyboardModifiers(
    void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group)
{
    auto* wl = static_cast<Connection*>(data);
    // The compositor sends the finished masks, so keys are not fed to the state one by one. Its
    // group goes in as the locked layout, the depressed and latched ones staying 0.
    if (wl->keyState)
        xkb_state_update_mask(wl->keyState, depressed, latched, locked, 0, 0, group);
}
// Repeating is left to clients and not done here, so a held key is one press.
void keyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) { }
const wl_keyboard_listener kKeyboardListener
    = { keyboardKeymap, keyboardEnter, keyboardLeave, keyboardKey, keyboardModifiers, keyboardRepeat };

// Each event gives the full set of capabilities, not a change; comparing it with the objects held
// makes a repeated event do nothing.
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
        wl->pointer = nullptr;
        // Cleared here too, so that it does not depend on a leave having come.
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

} // namespace

void Connection::watchSeat()
{
    // Must be in place before the seat's first events are dispatched, as events without a listener
    // are dropped.
    wl_seat_add_listener(seat, &kSeatListener, this);
}

// Before start() the surfaces may already stand (prepareProcess()): what
// reaches them then is kept, the pointer's place with it, and handed over
// in order once the show's handlers are there, so that a key pressed while
// the windows module loads still ends the show, and the pointer's first
// report still only records where it is.
void Connection::toShow(std::function<void(ShowInput&)> event)
{
    if (started)
        event(input);
    else
        earlyInput.push_back(std::move(event));
}

Qt::KeyboardModifiers Connection::modifiers() const
{
    Qt::KeyboardModifiers held;
    if (!keyState)
        return held;
    const auto active = [&](const char* name) {
        // The answer is -1 where the keymap has no such modifier, which a plain test for non-zero
        // would take as held. Effective covers pressed, latched and locked.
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

void Connection::releaseSeat()
{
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
    // Nulled so that a second call does nothing and modifiers() reports none held.
    keyState = nullptr;
    keymap = nullptr;
    xkb = nullptr;
    pointer = nullptr;
    keyboard = nullptr;
    seat = nullptr;
}

} // namespace wayland
