#pragma once
// Opens an address (http, https, mailto, tel) in the player's own program for its scheme, the way
// the desktop would: the desktop entry that the player's settings make the default. The program
// starts with the player's own file mask, not the shell's private one.

#include <string>

namespace hxqd::platform::gtk {

// Starts the default handler; on failure returns false and says why in `problem`.
bool openInDefaultHandler(const std::string& address, std::string& problem);

}  // namespace hxqd::platform::gtk
