// Keys as the show's end line names them: the name Qt gives the key that
// its own Wayland client would report for the symbol.

#include "wayland/KeyNames.h"

#include "wayland/LayerShow.h"

#include <QKeySequence>
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// Runs fixed tables through three lookups and compares the results: the Qt key code for an xkb
// symbol, the text that names the symbol, and the shell request for a string. Code and name are
// checked from the same row, so the two lookups cannot drift apart unnoticed. The tests share no
// state and may run in any order.
struct KeyCase {
    xkb_keysym_t sym;
    // A plain int and not Qt::Key, because rows such as 0x0410 give a bare code point.
    int qtKey;
    const char* name;
};

TEST(KeyNames, SymbolsGetQtsKeyAndName)
{
    const KeyCase cases[] = {
        { XKB_KEY_Shift_L, Qt::Key_Shift, "Shift" },
        { XKB_KEY_Shift_R, Qt::Key_Shift, "Shift" },
        { XKB_KEY_Control_R, Qt::Key_Control, "Control" },
        { XKB_KEY_Alt_L, Qt::Key_Alt, "Alt" },
        { XKB_KEY_Meta_L, Qt::Key_Meta, "Meta" },
        { XKB_KEY_Return, Qt::Key_Return, "Return" },
        { XKB_KEY_KP_Enter, Qt::Key_Enter, "Enter" },
        { XKB_KEY_Escape, Qt::Key_Escape, "Esc" },
        { XKB_KEY_BackSpace, Qt::Key_Backspace, "Backspace" },
        { XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab, "Backtab" },
        { XKB_KEY_space, Qt::Key_Space, "Space" },
        { XKB_KEY_Prior, Qt::Key_PageUp, "PgUp" },
        { XKB_KEY_KP_Next, Qt::Key_PageDown, "PgDown" },
        { XKB_KEY_F1, Qt::Key_F1, "F1" },
        { XKB_KEY_F12, Qt::Key_F12, "F12" },
        { XKB_KEY_F35, Qt::Key_F35, "F35" },
        // Letters are their capitals, with Shift or without.
        { XKB_KEY_a, Qt::Key_A, "A" },
        { XKB_KEY_A, Qt::Key_A, "A" },
        { XKB_KEY_z, Qt::Key_Z, "Z" },
        { XKB_KEY_5, Qt::Key_5, "5" },
        { XKB_KEY_KP_7, Qt::Key_7, "7" },
        { XKB_KEY_KP_Add, Qt::Key_Plus, "+" },
        { XKB_KEY_exclam, Qt::Key_Exclam, "!" },
        // Beyond ASCII: the character's capital, by its code point.
        { XKB_KEY_adiaeresis, Qt::Key_Adiaeresis, "Ä" },
        { XKB_KEY_Cyrillic_a, 0x0410, "А" },
        { XKB_KEY_kana_A, 0x30A2, "ア" },
        { XKB_KEY_Henkan, Qt::Key_Henkan, "Henkan" },
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wayland::qtKeyOf(c.sym), c.qtKey);
        EXPECT_EQ(wayland::keyName(c.sym).toStdString(), c.name);
    }
}

TEST(KeyNames, SymbolsWithoutAKeyAreUnknown)
{
    for (const xkb_keysym_t sym : { xkb_keysym_t(XKB_KEY_NoSymbol), xkb_keysym_t(XKB_KEY_VoidSymbol) }) {
        EXPECT_EQ(wayland::qtKeyOf(sym), 0) << sym;
        // The code is 0 but the name is that of Key_unknown. It is asked of Qt and not written
        // out, so the test does not depend on Qt's wording.
        EXPECT_EQ(wayland::keyName(sym), QKeySequence(Qt::Key_unknown).toString()) << sym;
    }
}

TEST(ShellRequest, OnlyTheTwoNamesForceAPath)
{
    using wayland::ShellRequest;
    // The match is exact: "Layer" with a capital and "layer " with a trailing space give Auto,
    // just as null, the empty string and an unknown name do.
    const std::pair<const char*, ShellRequest> cases[] = {
        { nullptr, ShellRequest::Auto },
        { "", ShellRequest::Auto },
        { "layer", ShellRequest::Layer },
        { "toplevel", ShellRequest::Toplevel },
        { "Layer", ShellRequest::Auto },
        { "layer ", ShellRequest::Auto },
        { "xdg", ShellRequest::Auto },
    };
    // A null value is reported as "(unset)", which keeps it apart from the empty string in a
    // failure.
    for (const auto& [value, request] : cases)
        EXPECT_EQ(wayland::shellRequest(value), request) << (value ? value : "(unset)");
}

} // namespace
