#include "single_instance/instance_names.hpp"

namespace hxqd::single_instance {

InstanceNames deriveInstanceNames(std::string_view identifier, unsigned uid) {
    const std::string id(identifier);
    const std::string user = std::to_string(uid);
    // "-sim" names the lock; "-sic" and "-siw" (the hand-over endpoint's class and title
    // suffixes) together name the one listener.
    InstanceNames names;
    names.lock.append(id).append("-sim.").append(user);
    names.listener.append(id).append("-sic/").append(id).append("-siw.").append(user);
    return names;
}

}  // namespace hxqd::single_instance
