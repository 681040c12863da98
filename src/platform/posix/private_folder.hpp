#pragma once
// The player's profile (cookies, local storage, the remembered session) is for the player alone:
// its folders are 0700 and its files 0600, whatever an older version or a loose umask left there,
// and it lies where no other local user can swap it for a folder of theirs.

#include <string>

namespace hxqd::platform {

// Makes `path` a private folder of this user: every entry on the way must be one that no other user
// can change (platform/posix/trusted_path.hpp; a folder the user's own group may write is accepted
// while that group is his alone); missing folders are created 0700, the folder itself is made 0700
// and everything already inside it tightened (folders 0700, files 0600; symbolic links neither
// followed nor changed). Nothing is created or changed anywhere that fails the check.
// Returns an empty string when done, else why not ("<entry> is owned by another user").
std::string makePrivateFolder(const std::string& path);

}  // namespace hxqd::platform
