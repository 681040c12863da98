#include "platform/posix/private_folder.hpp"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace hxqd::platform {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr int kOpenFolders = 16;

int tighten(const char* path, const struct stat* info, int type, struct FTW*) {
    if (info->st_uid != geteuid()) return 0;  // not ours to change
    if (type == FTW_D || type == FTW_DP) {
        if ((info->st_mode & 07777) != kFolderMode) chmod(path, kFolderMode);
    } else if (type == FTW_F) {
        if ((info->st_mode & 07777 & ~kFileMode) != 0) chmod(path, info->st_mode & kFileMode);
    }
    return 0;  // FTW_SL and the unreadable are left as they are
}

}  // namespace

bool makePrivateFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
    if (chmod(path.c_str(), kFolderMode) != 0) return false;
    nftw(path.c_str(), tighten, kOpenFolders, FTW_PHYS | FTW_MOUNT);
    return true;
}

void restrictNewFilesToUser() { umask(077); }

}  // namespace hxqd::platform
