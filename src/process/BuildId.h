#pragma once

// The build's id, one text for the program and its modules: what the build
// writes into each of them from the headers of what passes between them,
// the compiler and its options, and Qt's version (cmake/BuildId.cmake). Two
// binaries with the same id agree on every table, class and container that
// crosses; a module with another is refused (process/Modules.h).

namespace process {

extern const char kBuildId[];

} // namespace process
