/*
 * Turns the argument list into an Arguments value in one pass from left to right. The first
 * --help, --version or faulty argument ends the pass, so nothing after it is looked at. A fault
 * comes back as a value with Action::Error and one line of text; failed() starts from a fresh
 * Arguments, so no option read earlier travels with it.
 */
#include "idle/Arguments.h"

#include <charconv>
#include <string_view>

namespace idle {

namespace {

Arguments failed(std::string why)
{
    Arguments result;
    result.action = Arguments::Action::Error;
    result.error = std::move(why);
    return result;
}

// A whole number of seconds from 1 to kMaxTimeoutSeconds; no sign, no blanks.
std::optional<int> seconds(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and takes no '+', but it does read a '-', so "-5" parses and is
    // refused only by the range. "30s" parses as 30 and fails because stop is not at the end; a
    // number too large for int comes back as an error.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 1 || value > kMaxTimeoutSeconds)
        return std::nullopt;
    return value;
}

} // namespace

Arguments parseArguments(const std::vector<std::string>& args)
{
    Arguments result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            result.action = Arguments::Action::Help;
            return result;
        }
        if (arg == "--version") {
            result.action = Arguments::Action::Version;
            return result;
        }
        // --timeout N, --lock-after N and --show P, or with the value after '='.
        std::string_view option = arg.substr(0, arg.find('='));
        // Names are compared whole: "--timeouts" and "--help=x" are both unknown options.
        if (option != "--timeout" && option != "--lock-after" && option != "--show")
            return failed(arg.starts_with("-") ? "unknown option " + std::string(arg)
                                               : "unexpected argument " + std::string(arg));
        std::string value;
        // A shorter option means that an '=' was found: "--timeout=60" gives "--timeout" and "60".
        // Only the first '=' splits, so a path may hold others.
        if (option.size() < arg.size()) {
            value = arg.substr(option.size() + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is the value whatever it looks like: "--timeout --help" fails on
            // the value '--help'. Stepping i keeps the loop from reading it again as an option.
            value = args[++i];
        } else {
            return failed(std::string(option) + " needs a value");
        }
        if (option == "--timeout" || option == "--lock-after") {
            const std::optional<int> time = seconds(value);
            if (!time)
                return failed(std::string(option) + " takes a whole number of seconds from 1 to "
                    + std::to_string(kMaxTimeoutSeconds) + ", not '" + value + "'");
            (option == "--timeout" ? result.timeoutSeconds : result.lockAfterSeconds) = time;
        } else {
            if (value.empty())
                return failed("--show needs a path");
            result.show = value;
        }
    }
    return result;
}

std::string usageText()
{
    return "Usage: tsukimi3-idle [--timeout SECONDS] [--lock-after SECONDS] [--show PATH]\n"
           "Starts the slide show (PATH /s) once the session has been idle for SECONDS,\n"
           "waits for it to end, and waits again. The show ends when the session locks.\n"
           "\n"
           "  --timeout SECONDS  idle time before the show; the default is half of\n"
           "                     GNOME's idle delay (at least 30) on GNOME, 300 otherwise\n"
           "  --lock-after SECONDS\n"
           "                     once the show has run that long, ask the session to\n"
           "                     lock; the default is never\n"
           "  --show PATH        the show program; the default is the TSUKIMI3.SCR\n"
           "                     installed beside tsukimi3-idle\n"
           "  --help             this text\n"
           "  --version          the version\n";
}

} // namespace idle
