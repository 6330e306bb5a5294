#pragma once

// The program's windows, the settings dialog and the show with the Qt
// toolkit under them, built as a module of their own (tsukimi3-windows.so)
// that the program's start loads once it has decided what opens and has put
// the show's backdrop on the screen: the toolkit's libraries are mapped only
// then, after the show's first frame.

#include "process/BuildId.h"
#include "process/Modules.h"
#include "startup/Dispatch.h"

namespace show {
class Backdrop;
}

namespace startup {

// What the module offers, behind the head that the loader checks
// (process/Modules.h).
struct WindowsModule {
    process::ModuleHead head { process::kBuildId };
    // Opens what open names and runs the event loop; the result is the
    // program's exit status. program is the program's name as started;
    // backdrop, when there is one, stands on the screen until the show
    // takes over from it; closePipe is the reading end of the close
    // signals' pipe (process::closeSignalPipe()), or -1.
    int (*run)(char* program, Dispatch open, show::Backdrop* backdrop, int closePipe) = nullptr;
};

// The name of the module's one exported function, which gives its table.
inline constexpr char kWindowsModuleEntry[] = "tsukimi3_windows_entry";

} // namespace startup
