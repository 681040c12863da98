/*
 * Appends fixed suffixes to the identifier, in the order InstanceNames declares its fields.
 */
#include "single_instance/instance_names.hpp"

namespace hxqd::single_instance {

InstanceNames deriveInstanceNames(std::string_view identifier) {
    const std::string id(identifier);
    return {id + "-sim", id + "-sic", id + "-siw", id + "-runtime"};
}

}  // namespace hxqd::single_instance
