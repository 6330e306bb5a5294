/*
 * Derives a module's path from the running program's own location, testing the build folder first
 * and the installed place next.
 */
#include "process/Modules.h"

#include <climits>
#include <unistd.h>

namespace process {

std::string runningProgram()
{
    char path[PATH_MAX];
    // readlink() writes no terminating zero, so the string is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string modulePath(
    const std::string& buildFolder, const std::string& buildModule, const std::string& fromProgramFolder)
{
    const std::string program = runningProgram();
    // The closing slash keeps a neighbour such as /a/build2 from passing as inside /a/build.
    const std::string build = buildFolder + "/";
    if (program.compare(0, build.size(), build) == 0)
        return buildModule;
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return {};
    const std::string folder = program.substr(0, slash + 1);
    std::string installed = folder + fromProgramFolder;
    if (::access(installed.c_str(), F_OK) == 0)
        return installed;
    const std::size_t name = buildModule.rfind('/');
    return folder + "lib/" + buildModule.substr(name == std::string::npos ? 0 : name + 1);
}

} // namespace process
