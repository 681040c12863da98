#include "platform/posix/shell_module.hpp"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "config/build_options.hpp"
#include "platform/posix/trusted_path.hpp"

namespace hxqd::platform::posix {
namespace {

namespace fs = std::filesystem;

// Where the module is, or why it must not be loaded (already said on stderr).
struct ModuleChoice {
    fs::path module;
    bool refused = false;
};

// In a build folder the module lies beside the program and is the one built with it: whoever can
// change that folder can change the program too, so only the file itself must be ours. Otherwise
// this is an installed tree, and the module is taken from <libdir>/hxqd only when no other local
// user can change a single entry on its way: a shared folder above the program (a build folder
// made directly in /tmp) must not decide what this process runs.
ModuleChoice findModule() {
    std::error_code error;
    const fs::path programDir = fs::read_symlink("/proc/self/exe", error).parent_path();
    if (error) return {};
    const uid_t user = geteuid();

    const fs::path beside = programDir / build::kShellModuleFile;
    struct stat info {};
    if (lstat(beside.c_str(), &info) == 0) {
        const PathFault fault = judgeEntry(info.st_uid, info.st_mode, user);
        const char* problem = fault != PathFault::None ? describe(fault)
                              : !S_ISREG(info.st_mode) ? "not a regular file"
                                                       : nullptr;
        if (problem != nullptr) {
            std::fprintf(stderr, "hxqd: will not load the shell module %s: it is %s\n", beside.c_str(), problem);
            return {{}, true};
        }
        return {beside, false};
    }

    const fs::path installed =
        (programDir / build::kShellModuleDirFromProgram / build::kShellModuleFile).lexically_normal();
    if (lstat(installed.c_str(), &info) != 0) return {};
    const PathCheck check = checkTrustedPath(installed, user);
    if (check.fault != PathFault::None) {
        std::fprintf(stderr,
                     "hxqd: will not load the shell module %s: %s is %s (the module is loaded only from "
                     "folders that nobody but root and this user can change)\n",
                     installed.c_str(), check.at.c_str(), describe(check.fault));
        return {{}, true};
    }
    if (stat(check.at.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "hxqd: will not load the shell module %s: it is not a regular file\n", installed.c_str());
        return {{}, true};
    }
    return {check.at, false};
}

}  // namespace

int runShellModule(ShellLaunch& launch) {
    const ModuleChoice choice = findModule();
    if (choice.refused) return kShellMissingStatus;
    if (choice.module.empty()) {
        std::fprintf(stderr, "hxqd: cannot find %s beside the program or in %s\n", build::kShellModuleFile,
                     build::kShellModuleDirFromProgram);
        return kShellMissingStatus;
    }
    // Global, as if the program linked it: libraries the toolkit loads later may expect its symbols.
    void* handle = dlopen(choice.module.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "hxqd: cannot load the shell: %s\n", dlerror());
        return kShellMissingStatus;
    }
    auto entry = reinterpret_cast<ShellEntry>(dlsym(handle, kShellEntry));
    if (entry == nullptr) {
        std::fprintf(stderr, "hxqd: %s has no entry %s\n", choice.module.c_str(), kShellEntry);
        return kShellMissingStatus;
    }
    // Never unloaded: the toolkit's threads and exit handlers run its code until the process ends.
    return entry(&launch);
}

}  // namespace hxqd::platform::posix
