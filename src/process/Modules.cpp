/*
 * Works out a module's file from the running executable's path, maps it with dlopen and compares
 * build ids before the caller gets its table. Each stage feeds the next: program path, module
 * path, handle, entry, head. A stage that fails fills why and returns nullptr.
 */
#include "process/Modules.h"

#include "process/BuildId.h"

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace process {

namespace {

bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

std::string fileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return path.substr(slash == std::string::npos ? 0 : slash + 1);
}

} // namespace

std::string runningProgram()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink() writes no terminating null, so the returned length bounds the string.
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::string modulePath(const std::string& program, const ModuleFile& file)
{
    // The slash stops sibling folders matching: /a/build must not claim /a/build2/prog. A match
    // returns unchecked, so a missing file surfaces as dlopen's error.
    const std::string build = file.buildFolder + "/";
    if (program.compare(0, build.size(), build) == 0)
        return file.buildModule;
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return {};
    const std::string folder = program.substr(0, slash + 1);
    for (std::string path : { folder + file.fromProgramFolder, folder + "lib/" + fileName(file.buildModule) })
        if (exists(path))
            return path;
    return {};
}

const ModuleHead* loadModule(const ModuleFile& file, const char* entry, std::string& why)
{
    const std::string program = runningProgram();
    const std::string path = modulePath(program, file);
    if (path.empty()) {
        why = fileName(file.buildModule) + " is not beside " + (program.empty() ? "the program" : program);
        return nullptr;
    }
    // RTLD_NOW makes unresolved functions fail here, not at a later call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() clears its message when read, so it is called once and kept.
        const char* error = ::dlerror();
        why = error ? error : path + " cannot be loaded";
        return nullptr;
    }
    const auto function = reinterpret_cast<Tsukimi3ModuleEntry>(::dlsym(handle, entry));
    const ModuleHead* head = function ? function() : nullptr;
    if (!head || !head->buildId) {
        why = path + " is not a module of this program (it has no " + entry + ")";
        return nullptr;
    }
    // Compares text, since each binary has its own array at its own address.
    if (std::strcmp(head->buildId, kBuildId) != 0) {
        why = path + " is from another build of the program (build " + head->buildId + ", the program's "
            + kBuildId + "): install the program and its modules together";
        return nullptr;
    }
    return head;
}

} // namespace process
