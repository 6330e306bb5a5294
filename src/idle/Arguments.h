#pragma once

// The host's command line: tsukimi3-idle [--timeout SECONDS]
// [--lock-after SECONDS] [--show PATH], --help and --version. Plain C++, so
// that a table of argument lists tests it.

#include <optional>
#include <string>
#include <vector>

namespace idle {

struct Arguments {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::optional<int> timeoutSeconds; // unset: the desktop's own idle delay, or the default
    std::optional<int> lockAfterSeconds; // unset: the host never asks the session to lock
    std::string show; // empty: the show installed beside the host
    std::string error; // for Action::Error: what was wrong, one line
};

// The longest timeout: its milliseconds still fit the 32 bits that the
// idle protocols carry.
constexpr int kMaxTimeoutSeconds = 2'000'000;

// The arguments after the program's name.
Arguments parseArguments(const std::vector<std::string>& args);

// The text of --help.
std::string usageText();

} // namespace idle
