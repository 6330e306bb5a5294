// The entry procedure: refuse a second instance, read the argument text and
// open the settings dialog or the show. The windows and the toolkit under
// them are a module loaded here once that is decided; for the show, the
// backdrop of its first frame goes onto the screen before, from the
// settings file and a few requests to the X server, so that the show is
// there at once while the toolkit loads.

#include "backdrop/Backdrop.h"
#include "files/FileStore.h"
#include "process/CloseSignals.h"
#include "process/InstanceLock.h"
#include "process/Modules.h"
#include "settings/SettingsFile.h"
#include "startup/Dispatch.h"
#include "startup/WindowsModule.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The module stays for the life of the process.
const startup::WindowsModule* loadWindows(std::string& why)
{
    const process::ModuleFile file { TSUKIMI3_BUILD_DIR, TSUKIMI3_BUILD_WINDOWS_MODULE,
        TSUKIMI3_WINDOWS_MODULE_FROM_BINDIR };
    return process::loadModule<startup::WindowsModule>(file, startup::kWindowsModuleEntry, why);
}

// The show's background as its load will draw it, from the same file with
// the same reader.
backdrop::Look showLook()
{
    settings::ShowValues values;
    if (auto bytes = files::readWholeFile(files::settingsFilePath()))
        values = settings::readForShow(*bytes);
    return backdrop::lookOf(values);
}

} // namespace

int main(int argc, char** argv)
{
    // A close request from the system waits for the windows from now on.
    const int closePipe = process::closeSignalPipe();

    // Another instance runs: end at once, whatever the argument.
    if (process::anotherInstanceRuns())
        return 0;

    const std::string argument = startup::argumentText(argc, argv);
    const startup::Dispatch open = startup::dispatch(argument);
    if (!open.settingsDialog && !open.show)
        return 0;

    std::unique_ptr<show::Backdrop> backdrop;
    if (open.show)
        backdrop = backdrop::raise(showLook());

    std::string why;
    const startup::WindowsModule* windows = loadWindows(why);
    if (!windows) {
        // Nothing of the show stays on the screen, and the keyboard is free
        // before the reason is told.
        backdrop.reset();
        std::fprintf(stderr, "TSUKIMI3: %s\n", why.c_str());
        return 1;
    }
    return windows->run(argv[0], open, backdrop.get(), closePipe);
}
