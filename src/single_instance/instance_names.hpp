#pragma once
// Names of the single-instance objects, derived from the application identifier and scoped to the
// user: the lock (an abstract socket that is bound and never listened on) and the hand-over
// listener (an abstract socket a second launch connects to).

#include <string>
#include <string_view>

namespace hxqd::single_instance {

struct InstanceNames {
    std::string lock;      // "<id>-sim.<uid>"
    std::string listener;  // "<id>-sic/<id>-siw.<uid>"
};

InstanceNames deriveInstanceNames(std::string_view identifier, unsigned uid);

}  // namespace hxqd::single_instance
