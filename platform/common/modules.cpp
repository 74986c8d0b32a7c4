// Modules: parts of the program in shared objects of their own, opened when a command first
// needs them (platform.h).
#include <dlfcn.h>

#include <filesystem>

#include "platform/cp850.h"
#include "platform/platform.h"

// The modules' folder as seen from the installed program's folder (set by the build).
#ifndef VORT_MODULES_FROM_PROGRAM
#define VORT_MODULES_FROM_PROGRAM "../lib/vort"
#endif

namespace platform {

std::vector<std::string> ModulePlaces(const std::string& programPath, std::string_view name) {
    const std::filesystem::path folder(DirectoryPart(programPath));
    const std::string file = std::string(name) + ".so";
    const auto place = [&](std::string_view under) { return (folder / under / file).lexically_normal().string(); };
    return {place(VORT_MODULES_FROM_PROGRAM), place("lib/vort")};
}

ModuleEntry OpenModuleFile(const std::string& path, const std::string& entryName, std::string& why) {
    // RTLD_NOW: a module whose libraries are missing is refused here, with the loader's reason,
    // not later in the middle of a command. The handle is kept: a module is never closed.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        why = reason ? reason : path;
        return nullptr;
    }
    void* entry = ::dlsym(handle, entryName.c_str());
    if (!entry) {
        why = path + ": " + entryName + "?";
        return nullptr;
    }
    return reinterpret_cast<ModuleEntry>(
        entry);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives a function's address as data
}

ModuleEntry OpenModule(std::string_view name, std::string& why) {
    const std::string entryName = std::string(name) + "_entry";
    std::string reasons;
    for (const std::string& place : ModulePlaces(ProgramPath(), name)) {
        std::error_code error;
        if (!std::filesystem::exists(place, error)) {
            reasons += (reasons.empty() ? "" : "; ") + place + std::string(": não encontrado"_cp850);
            continue;
        }
        std::string reason;
        if (ModuleEntry entry = OpenModuleFile(place, entryName, reason)) return entry;
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    why = reasons;
    return nullptr;
}

}  // namespace platform
