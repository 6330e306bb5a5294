#pragma once

// The program's modules, the shared objects that it loads itself (its
// windows, its audio): where they lie, and the one loader that opens them
// and refuses a module of another build.
//
// A module exports one function, its entry: extern "C", no arguments,
// giving its table, a struct whose first member is a ModuleHead. That much
// is the same in every build; the rest of the table, and the classes and
// containers that pass through it, are read only once the head's build id
// is the loader's own.

#include <cstddef>
#include <string>
#include <type_traits>

namespace process {

// Where a module of the program lies: the build's own file, for a program
// that runs from the build folder, and the installed one, relative to the
// program's folder.
struct ModuleFile {
    std::string buildFolder;
    std::string buildModule; // its file name is the module's
    std::string fromProgramFolder;
};

// The running program's own path, or empty where the system tells none.
std::string runningProgram();

// Where program finds the module: the build's own when program lies inside
// the build folder; otherwise the installed one beside it, or where that is
// not there, the module's file name in a lib folder beside program (a copy
// of the build's program with its modules, laid out as the build has
// them). Empty when program is empty, or when neither file is there.
std::string modulePath(const std::string& program, const ModuleFile& file);

struct ModuleHead {
    const char* buildId; // process::kBuildId of the module's build
};

// Loads the module for the running program and gives the table that its
// entry gives; nullptr, with the reason in why (one line that names the
// file), when it is not there, cannot be loaded, has no such entry or comes
// from another build. The module stays mapped for the life of the process,
// a refused one too: its constructors have run.
const ModuleHead* loadModule(const ModuleFile& file, const char* entry, std::string& why);

template <typename Table> const Table* loadModule(const ModuleFile& file, const char* entry, std::string& why)
{
    static_assert(std::is_standard_layout_v<Table> && offsetof(Table, head) == 0,
        "a module's table begins with its ModuleHead");
    // A standard-layout struct and its first member share their address.
    return reinterpret_cast<const Table*>(loadModule(file, entry, why));
}

} // namespace process

extern "C" {
using Tsukimi3ModuleEntry = const process::ModuleHead* (*)();
}
