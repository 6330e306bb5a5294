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
    const settings::DialogReadResult r = settings::readForDialog(bytes, v, 1, 100);

    require(r.complete == (r.stoppedAtLine == 0), "stopping line without a stop");
    require(v.hscroll1 >= 1 && v.hscroll1 <= 100, "speed outside the scroll bar's range");
    require(v.label1.empty() || v.label1 == std::to_string(v.hscroll1), "Label1 differs from HScroll1");
    require(v.option1 != v.option2, "picture order options");
    require(int(v.option3) + int(v.option4) + int(v.option5) == 1, "music options");
    for (const auto& list : { &v.list1, &v.list2 }) {
        for (const std::string& entry : *list)
            require(entry.find_first_of("\r\n") == std::string::npos, "line end inside an entry");
    }
    // Both readers list the same lines; the dialog's stops early at a failure.
    const settings::ShowValues show = settings::readForShow(bytes);
    require(r.complete ? v.list1 == show.pictures : isPrefixOf(v.list1, show.pictures), "pictures differ");
    require(r.complete ? v.list2 == show.music : isPrefixOf(v.list2, show.music), "music differs");
    return 0;
}
