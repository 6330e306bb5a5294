/* A pointer and a keyboard for the end-to-end tests on a wlroots compositor,
 * through its virtual-pointer and virtual-keyboard interfaces. One device of
 * each for the whole run: it reads commands from standard input, one a line,
 * and answers each with "ok" once the compositor has handled it (a round
 * trip), or with "error ..." (and more on standard error).
 *
 *   size W H        the extent of the output layout, in layout pixels
 *                   (absolute positions are given as fractions of it)
 *   move X Y        moves the pointer to X,Y of the layout
 *   press / release the left button
 *   click           press and release of the left button
 *   key NAME        press and release of the key of that keysym name
 *                   (xkb's names: a, Return, Shift_L, Tab, ...); with a
 *                   "shift+" prefix, Shift is held around it
 *
 * Keeping one device of each matters, as with real hardware: a new device
 * makes the seat announce a pointer or a keyboard again. Clients then see
 * the pointer enter once more, and the compositor hands the keyboard back
 * to the window that it manages as focused, away from a surface that had
 * it without being managed (Xwayland's override-redirect windows). One
 * keymap for the run also spares an X client a keymap change before every
 * key.
 */
#define _GNU_SOURCE
#include "virtual-keyboard-client.h"
#include "virtual-pointer-client.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#define BTN_LEFT 0x110

static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* pointerManager;
static struct zwp_virtual_keyboard_manager_v1* keyboardManager;

static void global(
    void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        pointerManager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        keyboardManager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
}

static void globalRemove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registryListener = { global, globalRemove };

static uint32_t now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static struct zwp_virtual_keyboard_v1* keyboard;
static struct xkb_keymap* keymap;
static struct xkb_state* state;
static xkb_keycode_t shiftCode; /* Shift_L, held for "shift+" and second-level keys */

/* The keyboard, with the default keymap (XKB_DEFAULT_* or the "us" layout). */
static int createKeyboard(void)
{
    struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    keymap = context ? xkb_keymap_new_from_names(context, NULL, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
    if (!text)
        return -1;
    const size_t size = strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size)
        return -1;
    free(text);
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboardManager, seat);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    close(fd);
    state = xkb_state_new(keymap);
    return state ? 0 : -1;
}

/* The keycode whose first or second level (Shift) gives the keysym; 0 if none. */
static xkb_keycode_t keycodeOf(xkb_keysym_t sym, int* shifted)
{
    for (int level = 0; level < 2; ++level)
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap);
             ++code) {
            const xkb_keysym_t* syms = NULL;
            const int n = xkb_keymap_key_get_syms_by_level(keymap, code, 0, (xkb_level_index_t)level, &syms);
            for (int i = 0; i < n; ++i)
                if (syms[i] == sym) {
                    *shifted = level;
                    return code;
                }
        }
    return 0;
}

static void sendKey(xkb_keycode_t code, int down)
{
    xkb_state_update_key(state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    zwp_virtual_keyboard_v1_key(
        keyboard, now(), code - 8, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    zwp_virtual_keyboard_v1_modifiers(keyboard, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
        xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
        xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
}

static int typeKey(const char* name)
{
    int shift = 0;
    if (strncmp(name, "shift+", 6) == 0) {
        shift = 1;
        name += 6;
    }
    xkb_keysym_t sym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
    if (sym == XKB_KEY_NoSymbol)
        sym = xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
    int shifted = 0;
    const xkb_keycode_t code = sym == XKB_KEY_NoSymbol ? 0 : keycodeOf(sym, &shifted);
    if (!code || !shiftCode)
        return -1;
    shift = shift || shifted;
    if (shift)
        sendKey(shiftCode, 1);
    sendKey(code, 1);
    sendKey(code, 0);
    if (shift)
        sendKey(shiftCode, 0);
    return 0;
}

int main(void)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "error: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, NULL);
    wl_display_roundtrip(display);
    if (!pointerManager || !keyboardManager || !seat) {
        fprintf(stderr, "error: the compositor has no virtual pointer or keyboard\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer
        = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager, seat);
    int shiftLevel = 0;
    if (createKeyboard() < 0 || !(shiftCode = keycodeOf(XKB_KEY_Shift_L, &shiftLevel))) {
        fprintf(stderr, "error: no keymap\n");
        return 1;
    }
    wl_display_roundtrip(display);
    printf("ok\n");
    fflush(stdout);

    unsigned width = 1, height = 1;
    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        unsigned x, y;
        char name[64];
        if (sscanf(line, "size %u %u", &x, &y) == 2 && x > 0 && y > 0) {
            width = x;
            height = y;
        } else if (sscanf(line, "move %u %u", &x, &y) == 2) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), x, y, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (strncmp(line, "press", 5) == 0 || strncmp(line, "click", 5) == 0) {
            zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
            if (line[0] == 'c') {
                zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
                zwlr_virtual_pointer_v1_frame(pointer);
            }
        } else if (strncmp(line, "release", 7) == 0) {
            zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (sscanf(line, "key %63s", name) == 1) {
            if (typeKey(name) < 0) {
                fprintf(stderr, "error: no key %s\n", name);
                printf("error no key %s\n", name);
                fflush(stdout);
                continue;
            }
        } else {
            fprintf(stderr, "error: unknown command %s", line);
            printf("error unknown command\n");
            fflush(stdout);
            continue;
        }
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "error: the compositor went away\n");
            return 1;
        }
        printf("ok\n");
        fflush(stdout);
    }
    zwp_virtual_keyboard_v1_destroy(keyboard);
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
