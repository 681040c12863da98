#include "platform/posix/shell_module.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "config/build_options.hpp"

namespace hxqd::platform::posix {
namespace {

namespace fs = std::filesystem;

// The installed place first, then the build folder's.
fs::path findModule() {
    std::error_code error;
    const fs::path programDir = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error) return {};
    for (const fs::path& candidate : {programDir / build::kShellModuleDirFromProgram / build::kShellModuleFile,
                                      programDir / build::kShellModuleFile}) {
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return {};
}

}  // namespace

int runShellModule(ShellLaunch& launch) {
    const fs::path module = findModule();
    if (module.empty()) {
        std::fprintf(stderr, "hxqd: cannot find %s beside the program or in %s\n", build::kShellModuleFile,
                     build::kShellModuleDirFromProgram);
        return kShellMissingStatus;
    }
    // Global, as if the program linked it: libraries the toolkit loads later may expect its symbols.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "hxqd: cannot load the shell: %s\n", dlerror());
        return kShellMissingStatus;
    }
    auto entry = reinterpret_cast<ShellEntry>(dlsym(handle, kShellEntry));
    if (entry == nullptr) {
        std::fprintf(stderr, "hxqd: %s has no entry %s\n", module.c_str(), kShellEntry);
        return kShellMissingStatus;
    }
    // Never unloaded: the toolkit's threads and exit handlers run its code until the process ends.
    return entry(&launch);
}

}  // namespace hxqd::platform::posix
