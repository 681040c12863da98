#pragma once
// Which permissions the files this process creates get. The shell and WebKit's helper processes
// (which write the profile themselves, whenever they like) create files for the player alone; the
// programs the shell starts for the player (the browser a link opens in) get the player's own mask
// back, so that what they save is shared as the player chose.

namespace hxqd::platform {

// From now on, what this process and the helpers it starts create is readable by its user only.
// The mask in force before is kept for restorePlayerFileMask.
void restrictNewFilesToUser();

// Puts back the mask the player started the program with. Meant for a child process between fork
// and exec (async-signal-safe); a no-op before restrictNewFilesToUser.
void restorePlayerFileMask();

}  // namespace hxqd::platform
