/*
 * Joins the command line into one text and turns it into two independent flags; the empty text
 * counts as a request for the settings dialog.
 */
#include "startup/Dispatch.h"

namespace startup {

std::string argumentText(int argc, const char* const* argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

Dispatch dispatch(std::string_view argument)
{
    Dispatch d;
    if (argument == "/C" || argument == "/c" || argument == "")
        d.settingsDialog = true;
    if (argument == "/S" || argument == "/s")
        d.show = true;
    return d;
}

} // namespace startup
