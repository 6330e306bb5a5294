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
    virtual ~Backdrop() = default;
    // Takes the backdrop off the screens, which the show's windows now
    // cover, and gives the input that it met, in order. Called once.
    virtual std::vector<EarlyInput> withdraw() = 0;
};

} // namespace show
