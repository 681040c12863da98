#pragma once
// Which folder may hold the single-instance files. Anyone who can enter it could take the lock or
// answer for the running instance, so only a real folder of this user, closed to everyone else,
// will do: the user's runtime folder when it is such a folder, else a folder of the program's own
// in the user's cache folder (made closed, and closed again when it was opened up), else none, and
// the program then runs without single-instance behaviour.

#include <string>

namespace hxqd::single_instance {

// What the file system says about a folder (mode: the permission bits).
struct FolderFacts {
    bool isDirectory = false;
    unsigned owner = 0;
    unsigned mode = 0;
};

enum class FolderVerdict {
    Private,         // a folder of this user with no group or other permission
    NotAFolder,      // missing, a file, or a symbolic link
    OwnedByAnother,  // someone else's: never used, never changed
    OpenToOthers,    // this user's, but group or others may read, write or enter it
};

FolderVerdict judgeFolder(const FolderFacts& facts, unsigned uid);

inline constexpr unsigned kPrivateFolderMode = 0700;

}  // namespace hxqd::single_instance
