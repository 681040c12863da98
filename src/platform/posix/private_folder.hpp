#pragma once
// The player's profile (cookies, local storage, the remembered session) is for the player alone:
// its folders are 0700 and its files 0600, whatever an older version or a loose umask left there.

#include <string>

namespace hxqd::platform {

// Creates `path` (and missing parents) so that the folder is 0700, then tightens everything
// already inside it: folders to 0700, files to 0600. Symbolic links are neither followed nor
// changed. False when the folder cannot be created or is not a folder of this user.
bool makePrivateFolder(const std::string& path);

// From now on, what this process and the processes it starts create is readable by its user only.
void restrictNewFilesToUser();

}  // namespace hxqd::platform
