// The process's audio output: the audio module's, loaded on first use, or
// brought up ahead on a thread of its own so that the GUI thread does not
// wait for SDL's device and the synthesiser's soundfont.

#include "audio/AudioOutput.h"

#include "audio/AudioModule.h"
#include "audio/SdlAudioOutput.h"
#include "process/Modules.h"

#include <cstdio>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace audio {

namespace {

// No module: no audio output, as when SDL finds no device.
class MissingOutput final : public AudioOutput {
public:
    bool ready() override { return false; }
    bool hasSynthesizer() const override { return false; }
    Piece load(Kind, const QByteArray&, double) override { return {}; }
    void unload(int) override { }
    std::uint64_t start(int) override { return 0; }
    void halt() override { }
    void awaitEnd(std::uint64_t) override { }
    void setFinishedHandler(FinishedHandler) override { }
};

// The module beside the program as installed (lib/<triplet>/tsukimi3 from
// bin), or the build's own for a program that runs from the build folder.
// It stays for the life of the process: SDL's audio thread and the routine
// that shuts it down run code of the module until the end.
const AudioModule* loadModule()
{
    const process::ModuleFile file { TSUKIMI3_BUILD_DIR, TSUKIMI3_BUILD_AUDIO_MODULE,
        TSUKIMI3_AUDIO_MODULE_FROM_BINDIR };
    std::string why;
    const AudioModule* module = process::loadModule<AudioModule>(file, kAudioModuleEntry, why);
    if (!module)
        std::fprintf(stderr, "TSUKIMI3: no audio output: %s\n", why.c_str());
    return module;
}

struct Loaded {
    ~Loaded()
    {
        if (preparing.joinable())
            preparing.join();
    }
    std::once_flag once;
    const AudioModule* module = nullptr;
    AudioOutput* output = nullptr;
    std::thread preparing;
    std::latch decided { 1 }; // the thread brought the output up, or found none
};

Loaded& loaded()
{
    static Loaded state;
    return state;
}

AudioOutput* g_output = nullptr;

// The module's output, loaded on the first call from any thread.
AudioOutput& moduleOutput()
{
    Loaded& state = loaded();
    std::call_once(state.once, [&state] {
        state.module = loadModule();
        state.output = state.module ? state.module->output() : nullptr;
    });
    static MissingOutput missing;
    return state.output ? *state.output : missing;
}

} // namespace

AudioOutput& audioOutput()
{
    if (g_output)
        return *g_output;
    Loaded& state = loaded();
    if (state.preparing.joinable())
        state.decided.wait();
    return moduleOutput();
}

void useAudioOutput(AudioOutput* output)
{
    g_output = output;
}

void prepareAudioOutput()
{
    Loaded& state = loaded();
    if (g_output || state.preparing.joinable())
        return;
    // The output is there, or not, once SDL's device is open and the
    // synthesiser has chosen its soundfont; the soundfont then loads while
    // the GUI thread goes on (a piece that plays before it has loaded
    // sounds once it has).
    state.preparing = std::thread([&state] {
        AudioOutput& output = moduleOutput();
        const AudioModule* module = state.module;
        if (module)
            module->readyAhead();
        else
            output.ready();
        state.decided.count_down();
        if (module)
            module->loadSoundFont();
    });
}

int soundFontLoads()
{
    const AudioModule* module = loaded().module;
    return module ? module->soundFontLoads() : 0;
}

QString soundFontInUse()
{
    const AudioModule* module = loaded().module;
    return module ? module->soundFontInUse() : QString();
}

} // namespace audio
