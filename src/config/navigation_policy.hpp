#pragma once
// Where the front end's own webviews may navigate: within the front end's origin, and the launcher
// also to the account portal's login page. Child webviews and pop-ups are not restricted.

#include <string_view>

namespace hxqd::config {

bool frontEndNavigationAllowed(std::string_view address, std::string_view windowLabel);

}  // namespace hxqd::config
