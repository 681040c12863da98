/*
 * Answers page messages by decoding them, checking them against the permissions and routing them
 * to ShellOperations or the subscription registry, and turns window notifications into scripts for
 * the subscribed pages. handle() wraps the reply so that it goes out once, then lets route() pick
 * the operation. A case in route() that acts first reads its fields and calls finish(), so a bad
 * record changes nothing. Argument problems travel as exceptions and become failure replies in
 * handle(). Subscriptions are kept between messages, filed under the sender's webview label.
 */
#include "bridge/dispatcher.hpp"

#include <cmath>
#include <memory>
#include <utility>
#include <variant>

#include "bridge/arguments.hpp"
#include "bridge/protocol.hpp"
#include "bridge/wire_codec.hpp"
#include "operations/operation_table.hpp"
#include "permissions/shell_open_pattern.hpp"

namespace hxqd::bridge {

using nlohmann::json;

namespace {

// Sizes and positions a page may ask for, in pixels. GTK places a child webview by its margins,
// which are 16-bit, and X11 sizes and positions are 16-bit too: nothing larger can be shown.
constexpr double kLargestExtent = 32767;

// Used for names a request introduces: labels of new windows and webviews, and event names. Other
// labels are read with plain string(), which leaves it to the operation to answer for an unknown
// one.
std::string requireLabel(Arguments& args, std::string_view name) {
    auto label = args.string(name);
    if (!isValidLabel(label)) {
        throw ArgumentError("arguments field \"" + std::string(name) +
                            "\" must hold 1 to 128 of the characters a-z, A-Z, 0-9, -, /, : and _");
    }
    return label;
}

// Checks the range on the double, before rounding, so the conversion to int cannot overflow. With
// smallest 1, 0.6 is refused although it would round to 1, and 800.5 becomes 801. The value must
// be finite, because NaN would pass both comparisons.
int pixels(double value, std::string_view name, double smallest) {
    if (value < smallest || value > kLargestExtent) {
        throw ArgumentError("field \"" + std::string(name) + "\" must be a number from " +
                            std::to_string(static_cast<int>(smallest)) + " to " +
                            std::to_string(static_cast<int>(kLargestExtent)));
    }
    return static_cast<int>(std::lround(value));
}

// Options the page left out stay empty, so the shell can tell them from an explicit false or an
// empty text.
WindowOptions readWindowOptions(const json& record) {
    Arguments options(record, "options");
    WindowOptions result;
    result.url = options.optionalString("url");
    if (auto width = options.optionalNumber("width")) result.width = pixels(*width, "width", 1);
    if (auto height = options.optionalNumber("height")) result.height = pixels(*height, "height", 1);
    result.theme = options.optionalString("theme");
    if (result.theme && *result.theme != "dark" && *result.theme != "light")
        throw ArgumentError("options field \"theme\" must be \"dark\" or \"light\"");
    result.title = options.optionalString("title");
    result.center = options.optionalBoolean("center");
    result.resizable = options.optionalBoolean("resizable");
    result.alwaysOnTop = options.optionalBoolean("alwaysOnTop");
    result.shadow = options.optionalBoolean("shadow");
    result.transparent = options.optionalBoolean("transparent");
    result.decorations = options.optionalBoolean("decorations");
    // Must follow the last read: a field read after this would be refused as unknown.
    options.finish();
    return result;
}

// Unlike a window's options, the address and the four extents are required. A request without
// options arrives here as an empty record and fails on url.
ChildWebviewOptions readChildWebviewOptions(const json& record) {
    Arguments options(record, "options");
    ChildWebviewOptions result;
    result.url = options.string("url");
    // The webview is placed by its offset from the window's top left corner: it cannot start left
    // of or above the window, nor further away or larger than the window system can hold.
    const auto extent = [&](std::string_view name, std::string_view meaning) {
        const double value = options.number(name);
        if (value < 0 || value > kLargestExtent) {
            throw ArgumentError("options field \"" + std::string(name) + "\" is out of range: " + std::string(meaning) +
                                " must be from 0 to " + std::to_string(static_cast<int>(kLargestExtent)) + " pixels");
        }
        return value;
    };
    result.x = extent("x", "the offset from the window's left edge");
    result.y = extent("y", "the offset from the window's top edge");
    result.width = extent("width", "the width");
    result.height = extent("height", "the height");
    result.devtools = options.optionalBoolean("devtools").value_or(false);
    options.finish();
    return result;
}

// Calls `reply` once; later calls (a backend answering twice) are ignored.
Completion replyOnce(std::optional<std::uint64_t> id, Dispatcher::Reply reply) {
    // The reply sits behind a shared pointer because a Completion can be copied: handle() and
    // route() each hold one, and a call through either must use up the reply for both.
    auto pending = std::make_shared<Dispatcher::Reply>(std::move(reply));
    return [id, pending](OperationResult result) {
        if (!*pending) return;
        // Emptied before delivering, so a call made while the reply is going out already finds
        // nothing left to send.
        auto deliver = std::move(*pending);
        *pending = nullptr;
        deliver(encodeReply(id, result));
    };
}

}  // namespace

// Refers to parameters and locals of handle(), so it is valid only until route() returns. An
// operation that finishes later may keep its Completion, which owns its id and reply, but not
// these references.
struct Dispatcher::Context {
    const Request& request;
    const Requester& from;
    const permissions::CheckOutcome& check;
};

Dispatcher::Dispatcher(ShellOperations& operations, const permissions::PermissionSet& permissions)
    : operations_(operations), permissions_(permissions) {}

void Dispatcher::handle(const Requester& from, std::string_view pageAddress, std::string_view message, Reply reply) {
    auto decoded = decodeRequest(message);
    if (auto* error = std::get_if<DecodeError>(&decoded)) {
        replyOnce(error->id, std::move(reply))(OperationResult::failure(error->text));
        return;
    }
    const auto& request = std::get<Request>(decoded);
    Completion done = replyOnce(request.id, std::move(reply));

    // Checked before any argument is read, so a page without the permission gets the refusal
    // whatever its arguments hold.
    const auto check = permissions_.check(request.operation, pageAddress, from.view, from.windowLabel);
    if (!check.allowed()) {
        done(OperationResult::failure(*check.refusal));
        return;
    }
    const Context context{request, from, check};
    try {
        // `route` gets its own copy: an operation that throws after taking its completion still
        // leaves this one to report the failure (replyOnce makes sure only one reply goes out).
        route(context, done);
    } catch (const ArgumentError& error) {
        // ArgumentError is itself a std::exception, so this handler must stay ahead of the general
        // one, or argument problems would be reported as a failed command.
        done(OperationResult::failure("Invalid arguments for " + request.operation + ": " + error.what()));
    } catch (const std::exception& error) {
        done(OperationResult::failure("Command " + request.operation + " failed: " + error.what()));
    }
}

void Dispatcher::route(const Context& context, Completion done) {
    using enum operations::Operation;
    // A name missing from the table becomes NotOffered, which has no case below.
    const auto* entry = operations::findOperation(context.request.operation);
    const auto operation = entry != nullptr ? entry->operation : NotOffered;
    Arguments args(context.request.args, "arguments");
    if (operations::isWindowOperation(operation)) {
        auto label = args.string("label");
        args.finish();
        operations_.windowOperation(operation, label, context.from, std::move(done));
        return;
    }
    switch (operation) {
        case WindowList:
            args.finish();
            done(OperationResult::success(operations_.windowLabels()));
            return;
        case WebviewList: {
            args.finish();
            json list = json::array();
            for (const auto& webview : operations_.webviews())
                list.push_back({{"label", webview.label}, {"windowLabel", webview.windowLabel}});
            done(OperationResult::success(std::move(list)));
            return;
        }
        case WebviewCreateWindow: {
            auto label = requireLabel(args, "label");
            // Reading options marks the field as known in the outer record, while the nested
            // record is checked by its own finish().
            auto options = readWindowOptions(args.optionalObject("options"));
            args.finish();
            operations_.createWindow(label, options, context.from, std::move(done));
            return;
        }
        case WebviewCreate: {
            auto windowLabel = args.string("windowLabel");
            auto label = requireLabel(args, "label");
            auto options = readChildWebviewOptions(args.optionalObject("options"));
            args.finish();
            operations_.createChildWebview(windowLabel, label, options, std::move(done));
            return;
        }
        case WebviewSetSize: {
            auto label = args.string("label");
            // A webview may shrink to 0, whereas a new window starts at 1.
            const int width = pixels(args.number("width"), "width", 0);
            const int height = pixels(args.number("height"), "height", 0);
            args.finish();
            operations_.setWebviewSize(label, Size{width, height}, std::move(done));
            return;
        }
        case WebviewClose: {
            auto label = args.string("label");
            args.finish();
            operations_.closeWebview(label, std::move(done));
            return;
        }
        case WebviewNavigate: {
            auto url = args.string("url");
            args.finish();
            operations_.navigateWebview(context.from, url, std::move(done));
            return;
        }
        case WebviewShow:
        case WebviewHide: {
            auto label = args.string("label");
            args.finish();
            operations_.setWebviewVisible(label, operation == WebviewShow, std::move(done));
            return;
        }
        case WebviewToggleDevtools:
            args.finish();
            operations_.toggleDevtools(context.from, std::move(done));
            return;
        case EventListen:
            listen(context.from, args, done);
            return;
        // The removal goes by the sender's own webview label, so one page cannot end another's
        // subscription.
        case EventUnlisten: {
            auto event = args.string("event");
            // The limit is the largest id the registry can hold, so the cast below loses nothing:
            // 4294967296 is refused here instead of turning into 0.
            const auto id = args.unsignedInteger("id", UINT32_MAX);
            args.finish();
            // Ending a subscription that has already ended is not an error.
            subscriptions_.remove(context.from.webviewLabel, event, static_cast<std::uint32_t>(id));
            done(OperationResult::success());
            return;
        }
        case OpenerOpenUrl: {
            auto url = args.string("url");
            args.finish();
            if (context.check.serviceScope && !context.check.serviceScope->allows(url)) {
                done(OperationResult::failure(permissions::notAllowedToOpenUrl(url)));
                return;
            }
            operations_.openWithDefaultHandler(url, std::move(done));
            return;
        }
        case ShellOpen: {
            auto path = args.string("path");
            args.finish();
            // The general pattern applies to every path, and a scope can only narrow it further.
            if (!permissions::shellOpenAllowed(path) ||
                (context.check.serviceScope && !context.check.serviceScope->allows(path))) {
                done(OperationResult::failure("Not allowed to open path " + path));
                return;
            }
            operations_.openWithDefaultHandler(path, std::move(done));
            return;
        }
        default:
            done(OperationResult::failure(permissions::commandNotFound(context.request.operation)));
            return;
    }
}

// Stores a subscription and replies with its id, which the page needs to end it. The target is not
// compared with the existing windows, so a page may subscribe before the window is there.
void Dispatcher::listen(const Requester& from, Arguments& args, Completion& done) {
    auto event = requireLabel(args, "event");
    auto target = args.string("target");
    // Bounded to 2^53 - 1 so that a notification gives the page back exactly the number it sent.
    const auto handler = args.unsignedInteger("handler", kMaxSafeInteger);
    args.finish();
    const auto id =
        subscriptions_.add(from.webviewLabel, std::move(event), std::move(target), handler, kMaxSubscriptionsPerPage);
    if (!id) {
        done(OperationResult::failure("Too many subscriptions: a page may hold " +
                                      std::to_string(kMaxSubscriptionsPerPage)));
        return;
    }
    done(OperationResult::success(*id));
}

// The window label is the subscription's target, not the subscriber's place. The registry takes
// the event first; both are string views, so swapped arguments would still compile.
bool Dispatcher::hasSubscribers(std::string_view windowLabel, std::string_view event) const {
    return subscriptions_.any(event, windowLabel);
}

// Sends nothing itself: the caller evaluates the scripts. A page with two matching subscriptions
// gets two deliveries, each with its own id and handler.
std::vector<Delivery> Dispatcher::notify(std::string_view windowLabel, std::string_view event,
                                         const json& payload) const {
    std::vector<Delivery> deliveries;
    for (const auto& subscription : subscriptions_.matching(event, windowLabel)) {
        const json notification = {{"event", subscription.event},
                                   {"id", subscription.id},
                                   {"handler", subscription.handler},
                                   {"payload", payload}};
        // For id 3 and handler 7 the script reads
        // __hxqdDeliver({"event":"window:resized","handler":7,"id":3,"payload":{"height":600,"width":800}});void
        // 0. The closing void 0 makes the script's value undefined, whatever the function returns.
        deliveries.push_back(
            {subscription.webviewLabel, std::string(kDeliverFunction) + "(" + toScriptJson(notification) + ");void 0"});
    }
    return deliveries;
}

// The next page in the webview has the same label, so subscriptions left behind would count
// against its limit and still be delivered to it.
void Dispatcher::dropPage(std::string_view webviewLabel) { subscriptions_.removePage(webviewLabel); }

}  // namespace hxqd::bridge
