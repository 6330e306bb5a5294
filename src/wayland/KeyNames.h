#pragma once

// The names of keys as the program's other windows give them: the key that
// Qt would report for an xkb key symbol, written as QKeySequence writes it
// ("Shift", "A", "F5", "Return").

#include <QString>
#include <cstdint>

namespace wayland {

// The Qt key (a Qt::Key value) for an xkb key symbol: the modifiers and the
// keys that have a name of their own by their Qt keys, a letter as its
// capital, any other character by its code point; 0 for a symbol that is
// neither (Qt reports Qt::Key_unknown for it).
int qtKeyOf(std::uint32_t keysym);

// The key's name, as QKeySequence writes the key that qtKeyOf() gives
// (Qt::Key_unknown for 0).
QString keyName(std::uint32_t keysym);

} // namespace wayland
