#include "platform/posix/private_folder.hpp"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/trusted_path.hpp"

namespace hxqd::platform {
namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr int kOpenFolders = 16;
constexpr int kMaxCreated = 64;  // folders made on the way; more means something keeps removing them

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

std::string makePrivateFolder(const std::string& path) {
    const uid_t user = geteuid();
    struct stat info {};
    // A link's maker can point it elsewhere at any time; nothing is made at its target.
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return path + " is a symbolic link";
    // Each missing folder is made only once everything above it has passed the check.
    PathCheck check = checkTrustedPath(path, user, GroupWrites::Allowed);
    for (int made = 0; check.fault == PathFault::Missing && made < kMaxCreated; ++made) {
        if (mkdir(check.at.c_str(), kFolderMode) != 0 && errno != EEXIST) {
            return "cannot create " + check.at + ": " + std::strerror(errno);
        }
        check = checkTrustedPath(path, user, GroupWrites::Allowed);
    }
    if (check.fault != PathFault::None) return check.at + " is " + describe(check.fault);
    // The folder itself: a real folder of this user (a link could be pointed elsewhere by its maker).
    if (lstat(path.c_str(), &info) != 0) return path + " cannot be examined: " + std::strerror(errno);
    if (S_ISLNK(info.st_mode)) return path + " is a symbolic link";
    if (!S_ISDIR(info.st_mode)) return path + " is not a folder";
    if (info.st_uid != user) return path + " is owned by another user";
    if (chmod(path.c_str(), kFolderMode) != 0) return path + " cannot be made private: " + std::strerror(errno);
    nftw(path.c_str(), tighten, kOpenFolders, FTW_PHYS | FTW_MOUNT);
    return {};
}

}  // namespace hxqd::platform
