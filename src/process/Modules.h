#pragma once

// Where the program finds its modules, the shared objects that it loads
// itself: beside the program as installed, or the build's own for a program
// that runs from the build folder. A program outside the build folder never
// loads from it; a copy of the build's program finds the modules in a lib
// folder beside it, as the build has them.

#include <string>

namespace process {

// The running program's own path, or empty where the system tells none.
std::string runningProgram();

// buildModule when the program lies inside buildFolder; otherwise
// fromProgramFolder taken from the program's folder, or where that does not
// exist, lib/ and buildModule's file name there. Empty when the program's
// path is unknown.
std::string modulePath(
    const std::string& buildFolder, const std::string& buildModule, const std::string& fromProgramFolder);

} // namespace process
