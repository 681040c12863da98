#pragma once
// Fixed names and limits of the page bridge, shared by the dispatcher, the page scripts and the
// platform backend that wires them up. The wire format is described in PROTOCOL.md beside this file.

#include <cstddef>
#include <string_view>

namespace hxqd::bridge {

// Isolated script world that holds the native message handler and the relay script.
inline constexpr std::string_view kScriptWorld = "hxqd-bridge";
// Name of the script message handler (with reply), registered in kScriptWorld only.
inline constexpr std::string_view kMessageHandler = "hxqd";
// Function of kScriptWorld that takes one notification object; native code evaluates calls to it.
inline constexpr std::string_view kDeliverFunction = "__hxqdDeliver";

// Largest request text accepted, in bytes, and the deepest nesting of its JSON.
inline constexpr std::size_t kMaxMessageBytes = 1024 * 1024;
inline constexpr int kMaxNestingDepth = 32;
// Live subscriptions one page may hold.
inline constexpr std::size_t kMaxSubscriptionsPerPage = 256;

// Window notifications the shell sends (target: the window's label).
inline constexpr std::string_view kWindowResized = "window:resized";                 // {width, height}, physical px
inline constexpr std::string_view kWindowCloseRequested = "window:close-requested";  // null

}  // namespace hxqd::bridge
