#include "platform/posix/file_mask.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The mask a forked child has after restorePlayerFileMask, as its exit status.
int childMaskAfterRestore() {
    const pid_t child = fork();
    if (child == 0) {
        hxqd::platform::restorePlayerFileMask();
        const mode_t mask = umask(0);
        _exit(static_cast<int>(mask));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FileMask, TheShellCreatesPrivateFilesAndTheProgramsItStartsGetThePlayersMaskBack) {
    const mode_t before = umask(0027);  // the player's own
    hxqd::platform::restrictNewFilesToUser();
    const mode_t shells = umask(077);
    EXPECT_EQ(shells, 077u);
    EXPECT_EQ(childMaskAfterRestore(), 0027);
    // A second narrowing keeps the player's mask, not the shell's.
    hxqd::platform::restrictNewFilesToUser();
    EXPECT_EQ(childMaskAfterRestore(), 0027);
    umask(before);
}

}  // namespace
