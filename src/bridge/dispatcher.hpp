#pragma once
// Dispatcher: the native end of the page bridge. The platform backend hands it every message a
// page's relay posts, with the labels of the page's window and webview (known from the content
// manager the message came through, never from the page) and the page's current main-frame
// address. It decodes the request, checks it against the PermissionSet, runs it through
// ShellOperations and replies exactly once. It also keeps the pages' event subscriptions and
// turns window notifications into the scripts the backend must evaluate.
//
// For its users, the shell (src/shell) and the backend's webviews (src/platform/gtk):
// - Register the script message handler `kMessageHandler` with reply in the isolated world
//   `kScriptWorld` (bridge/protocol.hpp). Inject page_scripts::relayScript() into that world and
//   page_scripts::pageScript(window, webview) into the main world, both at document start, top
//   frame only, only on front-end pages (page_scripts::scriptAllowPattern).
// - On a message: pass its string value as `message` to handle() (a non-string value: pass its
//   JSON text; handle() refuses it). Return the reply text to the page as a string value
//   (webkit_script_message_reply_return_value); the relay parses it.
// - Deliveries: evaluate `script` in `kScriptWorld` of the webview named by `webviewLabel`.
// - A window's close request: if hasSubscribers(window, kWindowCloseRequested), keep it open and
//   send notify(window, kWindowCloseRequested, nullptr); otherwise close it. On an inner-size
//   change send notify(window, kWindowResized, {{"width", w}, {"height", h}}) in physical px.
// - Call dropPage(webview) when a webview starts loading a new page and when it is destroyed,
//   so that the old page's subscriptions end.
// Everything runs on the main thread; the class is not thread-safe.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/arguments.hpp"
#include "bridge/shell_operations.hpp"
#include "bridge/subscriptions.hpp"
#include "permissions/permission_set.hpp"

namespace hxqd::bridge {

// A script to evaluate in the bridge's isolated world of one webview.
struct Delivery {
    std::string webviewLabel;
    std::string script;
};

class Dispatcher {
public:
    // Receives the reply text (JSON, see PROTOCOL.md) for the page; called exactly once per message.
    using Reply = std::function<void(std::string replyText)>;

    Dispatcher(ShellOperations& operations, const permissions::PermissionSet& permissions);

    void handle(const Requester& from, std::string_view pageAddress, std::string_view message, Reply reply);

    bool hasSubscribers(std::string_view windowLabel, std::string_view event) const;
    std::vector<Delivery> notify(std::string_view windowLabel, std::string_view event,
                                 const nlohmann::json& payload) const;
    void dropPage(std::string_view webviewLabel);

private:
    struct Context;
    void route(const Context& context, Completion done);
    void listen(const Requester& from, Arguments& args, Completion& done);

    ShellOperations& operations_;
    const permissions::PermissionSet& permissions_;
    SubscriptionRegistry subscriptions_;
};

}  // namespace hxqd::bridge
