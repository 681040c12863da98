#pragma once
// What a window shows of the remote page it holds: the page's origin only (scheme, host, port),
// so that no user information, path or query can make the title read like another site.

#include <string>
#include <string_view>

namespace hxqd::config {

// "https://graph.qq.com", "http://127.0.0.1:17808", "[v6]" hosts bracketed; an internationalised
// host in its ASCII form, a default port left out; a very long host keeps its end (the part that
// names the site) behind a leading "…". An address without a host shows its scheme ("about:",
// "data:"); one that cannot be read shows nothing.
std::string titleForAddress(std::string_view address);

// Whether an absolute address carries user information ("http://name@host/", "http://:pw@host/",
// "http://@host/").
bool hasUserInfo(std::string_view address);

}  // namespace hxqd::config
