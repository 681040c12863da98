#pragma once
// Names of the single-instance objects, derived from the application identifier. They are files
// in a folder that only the user can reach (see instance_folder.hpp), so they carry no user id:
// the lock, a file held locked for the running instance's life, and the hand-over listener, a
// socket in a folder of its own (the folder stands for the message window's class, the socket
// for its title).

#include <string>
#include <string_view>

namespace hxqd::single_instance {

struct InstanceNames {
    std::string lock;            // "<id>-sim"
    std::string listenerFolder;  // "<id>-sic"
    std::string listener;        // "<id>-siw", inside listenerFolder
    std::string fallbackFolder;  // "<id>-runtime", made in the user's cache folder when needed
};

InstanceNames deriveInstanceNames(std::string_view identifier);

}  // namespace hxqd::single_instance
