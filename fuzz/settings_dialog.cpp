// The dialog's reader on any bytes: no crash, and the controls it leaves
// are always a state the dialog can show.

#include "settings/SettingsFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

template <typename List> bool isPrefixOf(const List& part, const List& whole)
{
    if (part.size() > whole.size())
        return false;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (part[i] != whole[i])
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    settings::DialogValues v;
    const settings::DialogReadResult r = settings::readForDialog(bytes, v);

    require(r.complete == (r.stoppedAtLine == 0), "stopping line without a stop");
    require(v.opSpeed >= settings::kSpeedMin && v.opSpeed <= settings::kSpeedMax,
        "speed outside the scroll bar's range");
    require(v.hasOpSpeed || v.opSpeed == 50, "speed changed without a speed line");
    require(v.opRmusic >= 0 && v.opRmusic <= 2, "music mode");
    for (const auto& list : { &v.pictures, &v.music }) {
        for (const std::string& entry : *list)
            require(entry.find_first_of("\r\n") == std::string::npos, "line end inside an entry");
    }
    // Both readers list the same lines; the dialog's stops early at a failure.
    const settings::ShowValues show = settings::readForShow(bytes);
    require(
        r.complete ? v.pictures == show.pictures : isPrefixOf(v.pictures, show.pictures), "pictures differ");
    require(r.complete ? v.music == show.music : isPrefixOf(v.music, show.music), "music differs");
    return 0;
}
