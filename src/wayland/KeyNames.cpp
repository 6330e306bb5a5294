/*
 * Translates an xkb key symbol into a Qt key number, and that number into text. The translation
 * tries the table of named keys first, then the function keys and keypad digits as number ranges,
 * and last the character that the symbol stands for. The order matters, because several named keys
 * also have a character code that the last step would use.
 */
#include "wayland/KeyNames.h"

#include <QChar>
#include <QKeySequence>
#include <iterator>
#include <utility>
#include <xkbcommon/xkbcommon.h>

namespace wayland {

namespace {

// The symbols that are no character, with their Qt keys.
constexpr std::pair<std::uint32_t, int> kNamed[] = {
    { XKB_KEY_Escape, Qt::Key_Escape },
    { XKB_KEY_Tab, Qt::Key_Tab },
    { XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab },
    { XKB_KEY_BackSpace, Qt::Key_Backspace },
    { XKB_KEY_Return, Qt::Key_Return },
    { XKB_KEY_KP_Enter, Qt::Key_Enter },
    { XKB_KEY_Insert, Qt::Key_Insert },
    { XKB_KEY_KP_Insert, Qt::Key_Insert },
    { XKB_KEY_Delete, Qt::Key_Delete },
    { XKB_KEY_KP_Delete, Qt::Key_Delete },
    { XKB_KEY_Pause, Qt::Key_Pause },
    { XKB_KEY_Print, Qt::Key_Print },
    { XKB_KEY_Sys_Req, Qt::Key_SysReq },
    { XKB_KEY_Clear, Qt::Key_Clear },
    { XKB_KEY_KP_Begin, Qt::Key_Clear },
    { XKB_KEY_Home, Qt::Key_Home },
    { XKB_KEY_KP_Home, Qt::Key_Home },
    { XKB_KEY_End, Qt::Key_End },
    { XKB_KEY_KP_End, Qt::Key_End },
    { XKB_KEY_Left, Qt::Key_Left },
    { XKB_KEY_KP_Left, Qt::Key_Left },
    { XKB_KEY_Up, Qt::Key_Up },
    { XKB_KEY_KP_Up, Qt::Key_Up },
    { XKB_KEY_Right, Qt::Key_Right },
    { XKB_KEY_KP_Right, Qt::Key_Right },
    { XKB_KEY_Down, Qt::Key_Down },
    { XKB_KEY_KP_Down, Qt::Key_Down },
    { XKB_KEY_Prior, Qt::Key_PageUp },
    { XKB_KEY_KP_Prior, Qt::Key_PageUp },
    { XKB_KEY_Next, Qt::Key_PageDown },
    { XKB_KEY_KP_Next, Qt::Key_PageDown },
    { XKB_KEY_Shift_L, Qt::Key_Shift },
    { XKB_KEY_Shift_R, Qt::Key_Shift },
    { XKB_KEY_Shift_Lock, Qt::Key_Shift },
    { XKB_KEY_Control_L, Qt::Key_Control },
    { XKB_KEY_Control_R, Qt::Key_Control },
    { XKB_KEY_Meta_L, Qt::Key_Meta },
    { XKB_KEY_Meta_R, Qt::Key_Meta },
    { XKB_KEY_Alt_L, Qt::Key_Alt },
    { XKB_KEY_Alt_R, Qt::Key_Alt },
    { XKB_KEY_ISO_Level3_Shift, Qt::Key_AltGr },
    { XKB_KEY_Mode_switch, Qt::Key_Mode_switch },
    { XKB_KEY_Caps_Lock, Qt::Key_CapsLock },
    { XKB_KEY_Num_Lock, Qt::Key_NumLock },
    { XKB_KEY_Scroll_Lock, Qt::Key_ScrollLock },
    { XKB_KEY_Super_L, Qt::Key_Super_L },
    { XKB_KEY_Super_R, Qt::Key_Super_R },
    { XKB_KEY_Hyper_L, Qt::Key_Hyper_L },
    { XKB_KEY_Hyper_R, Qt::Key_Hyper_R },
    { XKB_KEY_Menu, Qt::Key_Menu },
    { XKB_KEY_Help, Qt::Key_Help },
    { XKB_KEY_KP_Space, Qt::Key_Space },
    { XKB_KEY_KP_Tab, Qt::Key_Tab },
    { XKB_KEY_KP_Multiply, Qt::Key_Asterisk },
    { XKB_KEY_KP_Add, Qt::Key_Plus },
    { XKB_KEY_KP_Separator, Qt::Key_Comma },
    { XKB_KEY_KP_Subtract, Qt::Key_Minus },
    { XKB_KEY_KP_Decimal, Qt::Key_Period },
    { XKB_KEY_KP_Divide, Qt::Key_Slash },
    { XKB_KEY_KP_Equal, Qt::Key_Equal },
    { XKB_KEY_Multi_key, Qt::Key_Multi_key },
    { XKB_KEY_Kanji, Qt::Key_Kanji },
    { XKB_KEY_Muhenkan, Qt::Key_Muhenkan },
    { XKB_KEY_Henkan, Qt::Key_Henkan },
    { XKB_KEY_Romaji, Qt::Key_Romaji },
    { XKB_KEY_Hiragana, Qt::Key_Hiragana },
    { XKB_KEY_Katakana, Qt::Key_Katakana },
    { XKB_KEY_Hiragana_Katakana, Qt::Key_Hiragana_Katakana },
    { XKB_KEY_Zenkaku, Qt::Key_Zenkaku },
    { XKB_KEY_Hankaku, Qt::Key_Hankaku },
    { XKB_KEY_Zenkaku_Hankaku, Qt::Key_Zenkaku_Hankaku },
    { XKB_KEY_Eisu_toggle, Qt::Key_Eisu_toggle },
};

} // namespace

// The first match wins, and 0 means that no step found a key. XKB_KEY_a, for example, is not in
// the table or the ranges, has the character U+0061, and comes out as 0x41, which is Qt::Key_A.
int qtKeyOf(std::uint32_t keysym)
{
    // The table has to come before the character step: xkb gives Delete the character 0x7F, which
    // lies above the blank and would otherwise be returned as a key.
    for (const auto& [sym, key] : kNamed)
        if (sym == keysym)
            return key;
    // Both sides number F1 to F35 without gaps, so the distance from F1 carries over: F5 is 4
    // above XKB_KEY_F1 and becomes Qt::Key_F1 + 4.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F35)
        return Qt::Key_F1 + int(keysym - XKB_KEY_F1);
    // The keypad's four function keys become the ordinary F1 to F4.
    if (keysym >= XKB_KEY_KP_F1 && keysym <= XKB_KEY_KP_F4)
        return Qt::Key_F1 + int(keysym - XKB_KEY_KP_F1);
    // Keypad digits become the same keys as the digits of the main row, so KP_7 gives Qt::Key_7.
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        return Qt::Key_0 + int(keysym - XKB_KEY_KP_0);
    // A character: its capital, as Qt reports letters whatever the Shift.
    const char32_t c = xkb_keysym_to_utf32(keysym);
    // xkb returns 0 for a symbol without a character. Control characters are refused too, and the
    // blank, which sits on the limit, is let through by its symbol.
    if (c <= U' ' && keysym != XKB_KEY_space)
        return 0;
    // Qt's keys for Latin-1 characters equal the code points of the capitals, so the code point
    // can be returned as it is.
    return int(QChar::toUpper(c));
}

// Uses QKeySequence's portable text, which stays the same whatever translation the application has
// installed.
QString keyName(std::uint32_t keysym)
{
    // 0 is replaced by Qt::Key_unknown because QKeySequence takes a key of 0 as no key at all.
    const int key = qtKeyOf(keysym);
    return QKeySequence(key ? key : int(Qt::Key_unknown)).toString();
}

} // namespace wayland
