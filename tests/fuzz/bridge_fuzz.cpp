// libFuzzer target: any text a page can post must get exactly one reply that is valid JSON,
// without crashing, hanging or leaking, whatever the operation, arguments or page address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/dispatcher.hpp"
#include "bridge/protocol.hpp"
#include "bridge/wire_codec.hpp"

namespace {

using namespace hxqd::bridge;

// Completes every operation at once; alternates success and failure to reach both reply paths.
class InstantShell : public ShellOperations {
public:
    std::vector<std::string> windowLabels() override { return {"login", "webview"}; }
    // The second pair names the same webview as the second requester in LLVMFuzzerTestOneInput,
    // which lists the two labels in the opposite order.
    std::vector<WebviewInfo> webviews() override { return {{"login", "login"}, {"webview_core", "webview"}}; }
    void windowOperation(hxqd::operations::Operation, const std::string& label, const Requester&,
                         Completion done) override {
        finish(label, std::move(done));
    }
    void createWindow(const std::string& label, const WindowOptions&, const Requester&, Completion done) override {
        finish(label, std::move(done));
    }
    void createChildWebview(const std::string&, const std::string& label, const ChildWebviewOptions&,
                            Completion done) override {
        finish(label, std::move(done));
    }
    void setWebviewSize(const std::string& label, Size, Completion done) override { finish(label, std::move(done)); }
    void closeWebview(const std::string& label, Completion done) override { finish(label, std::move(done)); }
    void setWebviewVisible(const std::string& label, bool, Completion done) override { finish(label, std::move(done)); }
    void toggleDevtools(const Requester& from, Completion done) override { finish(from.webviewLabel, std::move(done)); }
    void openWithDefaultHandler(const std::string& url, Completion done) override { finish(url, std::move(done)); }
    void navigateWebview(const Requester& from, const std::string& url, Completion done) override {
        finish(from.webviewLabel + url, std::move(done));
    }

private:
    // Calls `done` before the operation returns, which lets requireSingleJsonReply count replies
    // as soon as handle() is back. The text often comes from the fuzzed message, so it also tests
    // how replies are escaped.
    void finish(const std::string& text, Completion done) {
        flip_ = !flip_;
        done(flip_ ? OperationResult::success(text) : OperationResult::failure("failed: " + text));
    }
    // Starts false, so the first operation succeeds, the second fails, and so on. The shell is
    // static, so the turn carries over between inputs: a crash may need the inputs before it to
    // show again.
    bool flip_ = false;
};

// The slash after the host is part of the match, so an address that merely begins with the same
// host name does not pass.
bool isFrontEnd(std::string_view address) { return address.starts_with("hxqd://localhost/"); }

void requireSingleJsonReply(Dispatcher& dispatcher, const Requester& from, std::string_view page,
                            std::string_view message) {
    // Captured by reference, so a reply must arrive before handle() returns; a later one would
    // write to a variable that is gone.
    int replies = 0;
    dispatcher.handle(from, page, message, [&](std::string reply) {
        ++replies;
        if (!nlohmann::json::accept(reply)) std::abort();
    });
    if (replies != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static InstantShell shell;
    static const hxqd::permissions::PermissionSet permissions("lichuan.localhost", isFrontEnd);
    // Made anew for each input, unlike the shell and the permissions.
    Dispatcher dispatcher(shell, permissions);

    const std::string_view message(reinterpret_cast<const char*>(data), size);
    requireSingleJsonReply(dispatcher, {"login", "login"}, "hxqd://localhost/index.html", message);
    // The same message again, now from an address isFrontEnd turns down, on a dispatcher that has
    // already handled it once.
    requireSingleJsonReply(dispatcher, {"webview", "webview_core"}, "http://127.0.0.1:17801/game", message);

    // Notifications carry whatever the subscriptions hold, as scripts of plain ASCII.
    for (const auto& delivery : dispatcher.notify("login", kWindowResized, {{"width", 1}, {"height", 2}})) {
        // Read as unsigned char because, where plain char is signed, bytes from 0x80 up would be
        // negative and the test would never catch them.
        for (unsigned char c : delivery.script)
            if (c >= 0x80) std::abort();
    }
    (void)dispatcher.hasSubscribers("login", kWindowCloseRequested);
    // Comes last, so that it meets whatever the two messages left behind for this page.
    dispatcher.dropPage("login");
    return 0;
}
