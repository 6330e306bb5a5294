#pragma once

// What stands on the screens before the show window does: the show's
// background, put up by the program's start before the window toolkit is
// loaded, so that the show is on the screen at once. The show window takes
// over from it once its own windows stand on the screen, and is handed the
// input that met the backdrop meanwhile, to judge as its own.

#include <vector>

namespace show {

struct EarlyInput {
    enum class Kind { Key, Click, Move };
    Kind kind = Kind::Move;
    int x = 0, y = 0; // the pointer, in pixels of the whole display (a key's: where it was)
    bool operator==(const EarlyInput&) const = default;
};

class Backdrop {
public:
    // Takes the backdrop off the screens where the show never came (it
    // could not start), unless withdraw() has; on return the keyboard is
    // free and the focus where it was before.
    virtual ~Backdrop() = default;
    // Takes the backdrop off the screens, which the show's windows now
    // cover, and gives the input that it met, in order. Called once. The
    // keyboard goes to the windows under the pointer, the show's, until
    // the show holds it itself: the show takes its hold right after.
    virtual std::vector<EarlyInput> withdraw() = 0;
};

} // namespace show
