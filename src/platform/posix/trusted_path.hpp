#pragma once
// A path that no other local user can change: what it names now is what it will name while the
// process runs. Every entry on the way (each folder from / down, each link followed, and the thing
// itself) belongs to root or to the user, and none of them can be written by anyone else. A sticky
// folder (/tmp) is the one exception: others may add their own entries there, but cannot rename or
// replace an entry of ours, and any entry of theirs on the way is refused by its owner anyway.

#include <sys/types.h>

#include <string>

namespace hxqd::platform {

enum class PathFault {
    None,
    Missing,       // an entry on the way does not exist (`at` names the first one)
    ForeignOwner,  // belongs to a user other than root and the user
    OpenToOthers,  // group or others may write it
    NotAFolder,    // something other than a folder or link where the path goes on
    TooManyLinks,  // a loop, or a chain too long to be meant
    Unreadable,    // cannot be examined (permissions, I/O)
    NotAbsolute,   // the path does not start at /
};

// Who besides the owner may write an entry on the path.
enum class GroupWrites {
    Refused,  // code the program runs: nobody else may write anything on the way
    Allowed,  // the player's profile: a group-writable folder is what a umask of 002 gives on
              // desktops where each user has a group of their own, so write through the group
              // class is accepted where only the user can use it: his primary group with no other
              // member, and no ACL entry for anyone else (platform/posix/group_writers.hpp)
};

// The rule for one entry, from its lstat() owner and mode. A link's own mode bits mean nothing
// (who may replace a link is its folder's business), so only its owner counts. With
// GroupWrites::Allowed the mode's group write passes here; checkTrustedPath then asks who that is.
PathFault judgeEntry(uid_t owner, mode_t mode, uid_t user, GroupWrites groupWrites = GroupWrites::Refused);

struct PathCheck {
    PathFault fault = PathFault::None;
    // The resolved path (no links, no "..") when the check passes; else the entry at fault.
    std::string at;
};

// Walks `path` (absolute) from /, following links one entry at a time, and judges every entry.
PathCheck checkTrustedPath(const std::string& path, uid_t user, GroupWrites groupWrites = GroupWrites::Refused);

// A short English phrase for a fault, to follow the entry's path ("… is owned by another user").
const char* describe(PathFault fault);

}  // namespace hxqd::platform
