#pragma once
// Who may write an entry through its group class: the entry's group, and the users and groups its
// POSIX ACL names. A folder the player's own group may write is what a umask of 002 makes on
// desktops that give each user a group of their own; it is as private as a 0755 one only while that
// group is the player's alone, and no ACL entry lets anyone else write there.

#include <sys/types.h>

#include <string>

#include "platform/posix/trusted_path.hpp"

namespace hxqd::platform {

// Whether `group` is `user`'s primary group with nobody else in it: no other member listed in the
// group database, and no other user whose primary group it is.
bool isSoleGroupOf(gid_t group, uid_t user);

// Judges the group class of the entry at `path` (not a link), whose group is `group` and whose
// mode grants its group class write: PathFault::None when only `user` (or root) can write through
// it, OpenToOthers when anyone else can, Unreadable when its ACL cannot be read.
PathFault judgeGroupWriters(const std::string& path, gid_t group, uid_t user);

}  // namespace hxqd::platform
