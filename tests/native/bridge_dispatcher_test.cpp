// The dispatcher against a recording fake of the shell's operations: routing, refusals, argument
// checks, subscriptions and notifications.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bridge/dispatcher.hpp"
#include "bridge/protocol.hpp"

namespace hxqd::bridge {
namespace {

using nlohmann::json;

// Feeds JSON request texts to a Dispatcher and checks the reply, the calls that reach the shell
// and the scripts made for subscribers. A request goes to dispatcher.handle, mostly through send
// or sendText; the dispatcher either answers by itself or calls FakeShell, whose completion then
// leads to the reply. Each fake operation that takes a completion is noted in one list, so an
// empty list shows that a request was refused before it reached the shell. Subscriptions are kept
// by the dispatcher and are tested through event.listen, event.unlisten, notify and dropPage.
constexpr const char* kLocalPage = "hxqd://localhost/index.html?gameid=r58kqa2nvw3pe0zt9h00";
// Does not start with the front end's origin, so isFrontEnd below rejects it and its requests
// count as those of a remote page.
constexpr const char* kGamePage = "http://127.0.0.1:17801/game/play?uid=1";

// The operation is the name the fake recorded, which can differ from the one requested:
// webview.hide and webview.show both arrive as setWebviewVisible, told apart by the detail.
struct Call {
    std::string operation;
    json detail;
};

// Records every call; completes at once with `nextResult`, or keeps the completion when
// `holdCompletions` is set.
class FakeShell : public ShellOperations {
public:
    std::vector<Call> calls;
    // Stays in force until a test sets another value, so one assignment covers each later call.
    OperationResult nextResult = OperationResult::success();
    bool holdCompletions = false;
    // Completions wait here until the test calls them; they can be called late, and more than
    // once.
    std::vector<Completion> held;

    // These two lists are fixed and returned directly, without a completion, so asking for them
    // adds nothing to calls.
    std::vector<std::string> windowLabels() override { return {"login", "webview"}; }
    std::vector<WebviewInfo> webviews() override { return {{"login", "login"}, {"webview_core", "webview"}}; }
    // A single method receives the various window operations, and nameOf gives the name to record.
    // The sender is noted by the label of its webview, not of its window.
    void windowOperation(operations::Operation op, const std::string& label, const Requester& from,
                         Completion done) override {
        record(std::string(operations::nameOf(op)), {{"label", label}, {"from", from.webviewLabel}}, std::move(done));
    }
    // Each test asks whether an option was given, not whether it is true. An option the page left
    // out is therefore missing from the record, while "shadow": false is kept as false, and the
    // tests can tell the two apart.
    void createWindow(const std::string& label, const WindowOptions& o, const Requester&, Completion done) override {
        json options = json::object();
        if (o.url) options["url"] = *o.url;
        if (o.width) options["width"] = *o.width;
        if (o.height) options["height"] = *o.height;
        if (o.theme) options["theme"] = *o.theme;
        if (o.title) options["title"] = *o.title;
        if (o.center) options["center"] = *o.center;
        if (o.resizable) options["resizable"] = *o.resizable;
        if (o.alwaysOnTop) options["alwaysOnTop"] = *o.alwaysOnTop;
        if (o.shadow) options["shadow"] = *o.shadow;
        if (o.transparent) options["transparent"] = *o.transparent;
        if (o.decorations) options["decorations"] = *o.decorations;
        record("createWindow", {{"label", label}, {"options", options}}, std::move(done));
    }
    // Unlike a window's options these are plain values that are present in each call, so they are
    // recorded without a check.
    void createChildWebview(const std::string& windowLabel, const std::string& label, const ChildWebviewOptions& o,
                            Completion done) override {
        record("createChildWebview",
               {{"windowLabel", windowLabel},
                {"label", label},
                {"url", o.url},
                {"x", o.x},
                {"y", o.y},
                {"width", o.width},
                {"height", o.height},
                {"devtools", o.devtools}},
               std::move(done));
    }
    // The size arrives here already rounded: a page that asks for a width of 1439.6 is recorded
    // with 1440.
    void setWebviewSize(const std::string& label, Size size, Completion done) override {
        record("setWebviewSize", {{"label", label}, {"width", size.width}, {"height", size.height}}, std::move(done));
    }
    void closeWebview(const std::string& label, Completion done) override {
        record("closeWebview", {{"label", label}}, std::move(done));
    }
    void setWebviewVisible(const std::string& label, bool visible, Completion done) override {
        record("setWebviewVisible", {{"label", label}, {"visible", visible}}, std::move(done));
    }
    void toggleDevtools(const Requester& from, Completion done) override {
        record("toggleDevtools", {{"from", from.webviewLabel}}, std::move(done));
    }
    // Both opener.openUrl and shell.open end here. The latter names its argument "path", but the
    // record has "url" for both.
    void openWithDefaultHandler(const std::string& url, Completion done) override {
        record("openWithDefaultHandler", {{"url", url}}, std::move(done));
    }
    // Carries no target label: the webview to move is the sender's own, so the record has the
    // sender and the address.
    void navigateWebview(const Requester& from, const std::string& url, Completion done) override {
        record("navigateWebview", {{"from", from.webviewLabel}, {"url", url}}, std::move(done));
    }

private:
    // The call is noted before the completion runs, so it is in the list by the time the reply is
    // sent. Without holdCompletions the completion runs inside the shell call, and the reply
    // therefore arrives before dispatcher.handle returns.
    void record(std::string operation, json detail, Completion done) {
        calls.push_back({std::move(operation), std::move(detail)});
        if (holdCompletions) held.push_back(std::move(done));
        else done(nextResult);
    }
};

bool isFrontEnd(std::string_view address) { return address.starts_with("hxqd://localhost/"); }

class DispatcherTest : public ::testing::Test {
protected:
    // The dispatcher is built from the two members above it, so this order of declaration must be
    // kept.
    FakeShell shell;
    permissions::PermissionSet permissions{"lichuan.localhost", isFrontEnd};
    Dispatcher dispatcher{shell, permissions};

    // Sends one request and returns the decoded reply (or null when no reply came).
    json send(const std::string& operation, const json& args, const Requester& from = {"login", "login"},
              const std::string& page = kLocalPage) {
        // Requests made here carry the id 41, which is why expected replies contain that number.
        return sendText(json({{"id", 41}, {"op", operation}, {"args", args}}).dump(), from, page);
    }
    // The callback refers to locals of this function, so the reply must come before handle
    // returns. A test that holds completions back has to call dispatcher.handle itself with
    // variables that live long enough.
    json sendText(const std::string& message, const Requester& from = {"login", "login"},
                  const std::string& page = kLocalPage) {
        json reply = nullptr;
        int replies = 0;
        dispatcher.handle(from, page, message, [&](std::string text) {
            ++replies;
            reply = json::parse(text);
        });
        // Zero replies are accepted here and leave the result null; it is for the caller to check
        // that an answer came.
        EXPECT_LE(replies, 1);
        return reply;
    }
    // A successful reply gives "<no error>", so a test that expected a refusal fails with a
    // readable text. The reply must be an object: value() throws on null.
    static std::string errorOf(const json& reply) { return reply.value("error", std::string("<no error>")); }
};

TEST_F(DispatcherTest, RoutesEachOperationToTheShell) {
    struct Route {
        std::string operation;
        std::string args;  // JSON
        std::string expectedCall;
        std::string expectedDetail;  // JSON
    };
    // Offsets and sizes are treated differently: webview.create passes y on as 0.5, whereas
    // webview.setSize turns 1439.6 into 1440. Whole numbers may be written as 0 or 0.0, since the
    // JSON library compares them by value. The last two routes check that an address reaches the
    // same shell operation under either argument name.
    const Route routes[] = {
        {"window.setFocus", R"({"label":"webview"})", "window.setFocus", R"({"label":"webview","from":"login"})"},
        {"window.show", R"({"label":"exit"})", "window.show", R"({"label":"exit","from":"login"})"},
        {"window.close", R"({"label":"login"})", "window.close", R"({"label":"login","from":"login"})"},
        {"window.destroy", R"({"label":"login"})", "window.destroy", R"({"label":"login","from":"login"})"},
        {"window.minimize", R"({"label":"login"})", "window.minimize", R"({"label":"login","from":"login"})"},
        {"window.startDragging", R"({"label":"login"})", "window.startDragging", R"({"label":"login","from":"login"})"},
        {"window.toggleMaximize", R"({"label":"login"})", "window.toggleMaximize",
         R"({"label":"login","from":"login"})"},
        {"window.isVisible", R"({"label":"login"})", "window.isVisible", R"({"label":"login","from":"login"})"},
        {"webview.createWindow",
         R"({"label":"exit","options":{"width":460,"height":315,"theme":"dark","alwaysOnTop":true,"center":true,
             "shadow":false,"transparent":true,"resizable":false,"decorations":false}})",
         "createWindow",
         R"({"label":"exit","options":{"width":460,"height":315,"theme":"dark","alwaysOnTop":true,"center":true,
             "shadow":false,"transparent":true,"resizable":false,"decorations":false}})"},
        {"webview.createWindow", R"({"label":"webview","options":{"url":"/?src=x","title":"砾川游戏"}})",
         "createWindow", R"({"label":"webview","options":{"url":"/?src=x","title":"砾川游戏"}})"},
        {"webview.createWindow", R"({"label":"exit"})", "createWindow", R"({"label":"exit","options":{}})"},
        {"webview.create",
         R"({"windowLabel":"webview","label":"webview_core","options":{"url":"http://127.0.0.1:17801/game","x":0,
             "y":0.5,"width":1440,"height":700,"devtools":false}})",
         "createChildWebview",
         R"({"windowLabel":"webview","label":"webview_core","url":"http://127.0.0.1:17801/game","x":0.0,"y":0.5,
             "width":1440.0,"height":700.0,"devtools":false})"},
        {"webview.setSize", R"({"label":"webview_core","width":1439.6,"height":700})", "setWebviewSize",
         R"({"label":"webview_core","width":1440,"height":700})"},
        {"webview.close", R"({"label":"webview_core"})", "closeWebview", R"({"label":"webview_core"})"},
        {"webview.hide", R"({"label":"webview_core"})", "setWebviewVisible",
         R"({"label":"webview_core","visible":false})"},
        {"webview.show", R"({"label":"webview_core"})", "setWebviewVisible",
         R"({"label":"webview_core","visible":true})"},
        {"webview.hide", R"({"label":"webview"})", "setWebviewVisible", R"({"label":"webview","visible":false})"},
        {"webview.toggleDevtools", "{}", "toggleDevtools", R"({"from":"login"})"},
        // The page moves only its own webview: it names no label.
        {"webview.navigate", R"({"url":"http://127.0.0.1:17805/lcuser/login.html"})", "navigateWebview",
         R"({"from":"login","url":"http://127.0.0.1:17805/lcuser/login.html"})"},
        {"opener.openUrl", R"({"url":"https://example.com/vip"})", "openWithDefaultHandler",
         R"({"url":"https://example.com/vip"})"},
        {"shell.open", R"({"path":"mailto:service@example.com"})", "openWithDefaultHandler",
         R"({"url":"mailto:service@example.com"})"},
    };
    for (const auto& route : routes) {
        // Cleared for each route, so that the size check below means exactly one call for this
        // request.
        shell.calls.clear();
        const auto reply = send(route.operation, json::parse(route.args));
        // The default success of the fake carries no value, so the result is null but still
        // present in the reply.
        EXPECT_EQ(reply, json({{"id", 41}, {"ok", true}, {"result", nullptr}})) << route.operation;
        ASSERT_EQ(shell.calls.size(), 1u) << route.operation;
        EXPECT_EQ(shell.calls[0].operation, route.expectedCall);
        EXPECT_EQ(shell.calls[0].detail, json::parse(route.expectedDetail)) << route.operation;
    }
}

// The JSON library reads a braced list as an object only when each element is a pair that starts
// with a string, so {"login", "webview"} is an array of two labels.
TEST_F(DispatcherTest, ListsWindowsAndWebviews) {
    EXPECT_EQ(send("window.list", json::object())["result"], json({"login", "webview"}));
    EXPECT_EQ(
        send("webview.list", json::object())["result"],
        json::parse(R"([{"label":"login","windowLabel":"login"},{"label":"webview_core","windowLabel":"webview"}])"));
}

// A value given by the shell becomes the result, and a failure text becomes the error word for
// word, without a prefix from the dispatcher.
TEST_F(DispatcherTest, PassesTheShellsResultsAndFailuresThrough) {
    shell.nextResult = OperationResult::success(true);
    EXPECT_EQ(send("window.isVisible", {{"label", "login"}})["result"], true);
    shell.nextResult = OperationResult::failure("window not found: nope");
    EXPECT_EQ(errorOf(send("window.show", {{"label", "nope"}})), "window not found: nope");
}

// Permission is checked before the arguments. window.list takes no label and event.listen lacks
// its required fields here, yet both get the ACL text and not one about invalid arguments.
TEST_F(DispatcherTest, RefusesRemotePagesWithTheAclText) {
    for (const char* operation : {"window.close", "window.list", "event.listen", "opener.openUrl"}) {
        const auto reply = send(operation, {{"label", "webview"}}, {"webview", "webview_core"}, kGamePage);
        EXPECT_EQ(reply["ok"], false);
        EXPECT_EQ(errorOf(reply), std::string("Command ") + operation + " not allowed by ACL");
    }
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(DispatcherTest, RefusesEveryRequestFromAChildWebviewEvenOnAFrontEndAddress) {
    // The address is the front end's own, so the kind of view is what decides here. A Requester
    // built without the third value, as in the last check, is treated as a window's own webview.
    const Requester child{"webview", "webview_core", permissions::ViewKind::Child};
    for (const char* operation : {"window.list", "window.close", "webview.create", "event.listen", "opener.openUrl"}) {
        const auto reply = send(operation, {{"label", "webview"}}, child, kLocalPage);
        EXPECT_EQ(reply["ok"], false);
        EXPECT_EQ(errorOf(reply), std::string("Command ") + operation + " not allowed by ACL");
    }
    EXPECT_TRUE(shell.calls.empty());
    // The same page in the window's own webview is answered.
    EXPECT_EQ(send("window.list", json::object(), {"webview", "webview"}, kLocalPage)["ok"], true);
}

// There are two different refusals: an operation the dispatcher knows but has not granted gives
// the ACL text, and one it does not offer gives "not found". Moving an operation from one group to
// the other changes the text that pages see.
TEST_F(DispatcherTest, RefusesUngrantedOperationsAndAnswersUnofferedOnesWithNotFound) {
    for (const char* operation : {"window.center", "window.setSize", "window.setTitle", "webview.setPosition"}) {
        EXPECT_EQ(errorOf(send(operation, {{"label", "login"}})),
                  std::string("Command ") + operation + " not allowed by ACL");
    }
    for (const char* operation :
         {"fetch.send", "app.version", "path.join", "menu.new", "tray.new", "image.new", "resources.close",
          "event.emit", "event.emitTo", "opener.revealItemInDir", "webview.position", "webview.size", "window.create",
          "window.availableMonitors", "window.cursorPosition"}) {
        EXPECT_EQ(errorOf(send(operation, json::object())), std::string("Command ") + operation + " not found");
    }
    EXPECT_TRUE(shell.calls.empty());
}

TEST_F(DispatcherTest, AppliesTheOpenerScopeAndTheShellOpenPattern) {
    EXPECT_EQ(errorOf(send("opener.openUrl", {{"url", "file:///etc/passwd"}})),
              "Not allowed to open url file:///etc/passwd");
    EXPECT_EQ(errorOf(send("opener.openUrl", {{"url", "javascript:alert(1)"}})),
              "Not allowed to open url javascript:alert(1)");
    EXPECT_EQ(send("opener.openUrl", {{"url", "tel:10086"}})["ok"], true);
    EXPECT_EQ(errorOf(send("shell.open", {{"path", "https://"}})), "Not allowed to open path https://");
    EXPECT_EQ(errorOf(send("shell.open", {{"path", "https:///etc/passwd"}})),
              "Not allowed to open path https:///etc/passwd");
    EXPECT_EQ(errorOf(send("shell.open", {{"path", "/usr/bin/xterm"}})), "Not allowed to open path /usr/bin/xterm");
    EXPECT_EQ(send("shell.open", {{"path", "https://example.com"}})["ok"], true);
    // Seven requests were sent and two accepted. The assertion also guards the two index accesses
    // below.
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[0].detail["url"], "tel:10086");
    EXPECT_EQ(shell.calls[1].detail["url"], "https://example.com");
}

// Arguments are read strictly: a missing field, a wrong type, a value out of range and an unknown
// field are each refused, never ignored or corrected.
TEST_F(DispatcherTest, RefusesArgumentsItCannotReadWithATextNamingTheProblem) {
    struct BadArguments {
        std::string operation;
        json args;
        std::string expected;
    };
    // The expected text is a fragment that is searched for in the error. The NUL case passes the
    // length 6 explicitly, because a string built from the bare literal would end at "log". The
    // lower bounds differ: a new window needs a width of at least 1, while webview.setSize accepts
    // 0. The upper bound is 32767 for both, so 40000 and 32768 are refused.
    const BadArguments cases[] = {
        {"window.close", json::object(), "field \"label\" is missing"},
        {"window.close", {{"label", 3}}, "field \"label\" must be a string"},
        {"window.close", {{"label", "login"}, {"force", true}}, "field \"force\" is not known"},
        {"window.list", {{"label", "login"}}, "field \"label\" is not known"},
        {"window.close", {{"label", std::string("log\0in", 6)}}, "must not contain NUL"},
        {"webview.createWindow", {{"label", "bad label"}}, "field \"label\" must hold"},
        {"webview.createWindow", {{"label", ""}}, "field \"label\" must hold"},
        {"webview.createWindow",
         {{"label", "x"}, {"options", {{"theme", "blue"}}}},
         "\"theme\" must be \"dark\" or \"light\""},
        {"webview.createWindow",
         {{"label", "x"}, {"options", {{"width", -5}}}},
         "field \"width\" must be a number from 1"},
        {"webview.createWindow", {{"label", "x"}, {"options", {{"width", "900"}}}}, "field \"width\" must be a number"},
        {"webview.createWindow",
         {{"label", "x"}, {"options", {{"fullscreen", true}}}},
         "field \"fullscreen\" is not known"},
        {"webview.createWindow", {{"label", "x"}, {"options", {{"center", "yes"}}}}, "must be true or false"},
        {"webview.createWindow", {{"label", "x"}, {"options", "index.html"}}, "field \"options\" must be an object"},
        {"webview.create",
         {{"windowLabel", "webview"}, {"label", "c"}, {"options", {{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}}}},
         "field \"url\" is missing"},
        {"webview.create",
         {{"windowLabel", "webview"},
          {"label", "c"},
          {"options", {{"url", "u"}, {"x", 0}, {"y", 0}, {"width", -1}, {"height", 1}}}},
         "out of range"},
        {"webview.setSize",
         {{"label", "c"}, {"width", 1e300}, {"height", 1}},
         "field \"width\" must be a number from 0"},
        {"webview.setSize",
         {{"label", "c"}, {"width", 40000}, {"height", 1}},
         "field \"width\" must be a number from 0 to 32767"},
        {"webview.createWindow",
         {{"label", "x"}, {"options", {{"height", 32768}}}},
         "field \"height\" must be a number from 1 to 32767"},
        {"webview.show", json::object(), "field \"label\" is missing"},
        {"webview.hide", {{"label", "webview_core"}, {"animate", true}}, "field \"animate\" is not known"},
        {"webview.setSize", {{"label", "c"}, {"width", 10}}, "field \"height\" is missing"},
        {"event.listen", {{"event", "window:resized"}, {"target", "login"}}, "field \"handler\" is missing"},
        {"event.listen",
         {{"event", "window:resized"}, {"target", "login"}, {"handler", -1}},
         "field \"handler\" must be an integer"},
        {"event.listen",
         {{"event", "window resized"}, {"target", "login"}, {"handler", 1}},
         "field \"event\" must hold"},
        {"event.unlisten", {{"event", "window:resized"}, {"id", 1.5}}, "field \"id\" must be an integer"},
        {"opener.openUrl", {{"url", "https://x"}, {"with", "firefox"}}, "field \"with\" is not known"},
        {"shell.open", json::object(), "field \"path\" is missing"},
    };
    for (const auto& [operation, args, expected] : cases) {
        const auto reply = send(operation, args);
        EXPECT_EQ(reply["ok"], false) << operation << " " << args.dump();
        const auto text = errorOf(reply);
        // The prefix is checked apart from the fragment, so that each refusal names the operation
        // it belongs to.
        EXPECT_TRUE(text.starts_with("Invalid arguments for " + operation + ": ")) << text;
        EXPECT_NE(text.find(expected), std::string::npos) << text;
    }
    // Checked once after the loop: a single call that slipped through in one of the cases would
    // still be in the list.
    EXPECT_TRUE(shell.calls.empty());
}

// A child webview is placed by GTK margins (16-bit, never negative) and sized within what the
// window system holds: anything else is refused with a text that names the field and its range.
TEST_F(DispatcherTest, PlacesChildWebviewsOnlyWhereTheWindowCanHoldThem) {
    struct Placement {
        double x, y, width, height;
        std::string problem;  // empty: accepted
    };
    // The cases sit on both sides of each limit: 32767 is accepted and 32768 refused, an offset of
    // 0 is accepted and -0.5 refused. Fractions are allowed, and so is a size of 0 by 0, which
    // leaves a webview without area.
    const Placement cases[] = {
        {0, 0, 1440, 700, ""},
        {0.4, 12.5, 0, 0, ""},
        {32767, 32767, 32767, 32767, ""},
        {-1, 0, 100, 100,
         "options field \"x\" is out of range: the offset from the window's left edge must be from 0 to 32767 pixels"},
        {0, -0.5, 100, 100,
         "options field \"y\" is out of range: the offset from the window's top edge must be from 0 to 32767 pixels"},
        {-100000, 0, 100, 100, "options field \"x\" is out of range"},
        {32768, 0, 100, 100, "options field \"x\" is out of range"},
        {0, 100000, 100, 100, "options field \"y\" is out of range"},
        {0, 0, 32768, 100, "options field \"width\" is out of range: the width must be from 0 to 32767 pixels"},
        {0, 0, 100, 1e9, "options field \"height\" is out of range: the height must be from 0 to 32767 pixels"},
        {0, 0, -1, 100, "options field \"width\" is out of range"},
    };
    for (const auto& [x, y, width, height, problem] : cases) {
        // Needed in both branches: an accepted case expects exactly one call, a refused one none,
        // and calls from the case before would upset either.
        shell.calls.clear();
        const json options = {
            {"url", "http://127.0.0.1:17801/game"}, {"x", x}, {"y", y}, {"width", width}, {"height", height}};
        const auto reply =
            send("webview.create", {{"windowLabel", "webview"}, {"label", "webview_core"}, {"options", options}});
        const std::string where = options.dump();
        if (problem.empty()) {
            EXPECT_EQ(reply["ok"], true) << where << " " << errorOf(reply);
            ASSERT_EQ(shell.calls.size(), 1u) << where;
            // Compared with the unrounded input, so an x of 0.4 must reach the shell as 0.4.
            EXPECT_EQ(shell.calls[0].detail["x"], x);
            EXPECT_EQ(shell.calls[0].detail["height"], height);
        } else {
            EXPECT_EQ(reply["ok"], false) << where;
            // The problem text may stop early: some cases give the whole sentence, others just the
            // field and "is out of range".
            EXPECT_NE(errorOf(reply).find("Invalid arguments for webview.create: " + problem), std::string::npos)
                << errorOf(reply);
            EXPECT_TRUE(shell.calls.empty()) << where;
        }
    }
}

// A text that is not JSON has no id to return, so the reply's id is null. The second message
// parses, so its id 5 comes back with the error and the page can match the refusal to its request.
TEST_F(DispatcherTest, AnswersMalformedMessagesExactlyOnce) {
    EXPECT_EQ(sendText("garbage")["id"], nullptr);
    EXPECT_EQ(sendText(R"({"id":5,"op":"window.list","args":{},"x":1})"),
              json({{"id", 5}, {"ok", false}, {"error", "Malformed request: unknown field \"x\""}}));
}

TEST_F(DispatcherTest, RepliesWhenTheShellCompletesLaterAndOnlyOnce) {
    shell.holdCompletions = true;
    int replies = 0;
    std::string last;
    // Calls handle directly instead of through sendText, because the completion runs after handle
    // has returned and the counter and text must still exist then.
    dispatcher.handle({"login", "login"}, kLocalPage, R"({"id":9,"op":"window.title","args":{"label":"login"}})",
                      [&](std::string text) {
                          ++replies;
                          last = std::move(text);
                      });
    EXPECT_EQ(replies, 0);
    ASSERT_EQ(shell.held.size(), 1u);
    // The reply is made at this point, with the id 9 remembered from the request.
    shell.held[0](OperationResult::success("砾川游戏"));
    // A second call of the same completion must change nothing: the count stays at 1, and the text
    // still holds the first title.
    shell.held[0](OperationResult::success("again"));
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(json::parse(last), json({{"id", 9}, {"ok", true}, {"result", "砾川游戏"}}));
}

// A subscription is tied to a window and an event name together: after listening for close
// requests on "webview", neither the same event on "login" nor resizing of "webview" has a
// subscriber.
TEST_F(DispatcherTest, SubscriptionsDecideCloseRequestsAndCarryNotifications) {
    EXPECT_FALSE(dispatcher.hasSubscribers("webview", kWindowCloseRequested));
    const auto listen =
        send("event.listen", {{"event", "window:close-requested"}, {"target", "webview"}, {"handler", 12}},
             {"webview", "webview"});
    ASSERT_EQ(listen["ok"], true);
    // This id is given out by the dispatcher and is needed to unsubscribe; it is separate from the
    // handler number 12, which the page chose and gets back with each event.
    const auto id = listen["result"].get<std::uint32_t>();
    EXPECT_TRUE(dispatcher.hasSubscribers("webview", kWindowCloseRequested));
    EXPECT_FALSE(dispatcher.hasSubscribers("login", kWindowCloseRequested));
    EXPECT_FALSE(dispatcher.hasSubscribers("webview", kWindowResized));

    // notify runs nothing itself: it returns one script for each subscriber, with the label of the
    // webview that should run it.
    const auto deliveries = dispatcher.notify("webview", kWindowCloseRequested, nullptr);
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].webviewLabel, "webview");
    // The keys come in alphabetical order because the JSON library keeps an object's keys sorted,
    // so the text can be compared whole. The closing "void 0" makes the script's own value
    // undefined.
    EXPECT_EQ(deliveries[0].script, "__hxqdDeliver({\"event\":\"window:close-requested\",\"handler\":12,\"id\":" +
                                        std::to_string(id) + ",\"payload\":null});void 0");
    EXPECT_TRUE(dispatcher.notify("login", kWindowCloseRequested, nullptr).empty());

    // Another page cannot end this page's subscription.
    EXPECT_EQ(send("event.unlisten", {{"event", "window:close-requested"}, {"id", id}}, {"exit", "exit"})["ok"], true);
    // The request from "exit" was answered with ok although it ended nothing, so this check, and
    // not the reply, shows that the subscription is still there.
    EXPECT_TRUE(dispatcher.hasSubscribers("webview", kWindowCloseRequested));
    EXPECT_EQ(send("event.unlisten", {{"event", "window:close-requested"}, {"id", id}}, {"webview", "webview"})["ok"],
              true);
    EXPECT_FALSE(dispatcher.hasSubscribers("webview", kWindowCloseRequested));
}

// The target is the window being watched, and the sender is the page that gets the event. "exit"
// listens to "webview" here and must receive its resizes, while the subscription on "login" stays
// silent.
TEST_F(DispatcherTest, ResizeNotificationsReachEverySubscriberOfThatWindow) {
    send("event.listen", {{"event", "window:resized"}, {"target", "webview"}, {"handler", 1}}, {"webview", "webview"});
    send("event.listen", {{"event", "window:resized"}, {"target", "webview"}, {"handler", 2}}, {"exit", "exit"});
    send("event.listen", {{"event", "window:resized"}, {"target", "login"}, {"handler", 3}}, {"login", "login"});
    const auto deliveries = dispatcher.notify("webview", kWindowResized, {{"width", 2880}, {"height", 1400}});
    // Two of the three subscriptions match, and the deliveries come in the order in which the
    // pages subscribed.
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].webviewLabel, "webview");
    EXPECT_EQ(deliveries[1].webviewLabel, "exit");
    // Height stands before width, though the payload was written the other way round, since keys
    // are sorted.
    EXPECT_NE(deliveries[0].script.find(R"("payload":{"height":1400,"width":2880})"), std::string::npos);
}

TEST_F(DispatcherTest, APagesSubscriptionsEndWithThePage) {
    send("event.listen", {{"event", "window:close-requested"}, {"target", "webview"}, {"handler", 1}},
         {"webview", "webview"});
    send("event.listen", {{"event", "window:resized"}, {"target", "webview"}, {"handler", 2}}, {"webview", "webview"});
    send("event.listen", {{"event", "window:resized"}, {"target", "webview"}, {"handler", 3}}, {"exit", "exit"});
    // The label names the page that subscribed, not the window it watches. Both subscriptions of
    // "webview" go, handlers 1 and 2, while the one from "exit" stays even though it watches the
    // same window.
    dispatcher.dropPage("webview");
    EXPECT_FALSE(dispatcher.hasSubscribers("webview", kWindowCloseRequested));
    const auto deliveries = dispatcher.notify("webview", kWindowResized, {{"width", 1}, {"height", 1}});
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].webviewLabel, "exit");
}

// The limit is counted for each subscribing page, so one page that has reached it does not stop
// another.
TEST_F(DispatcherTest, LimitsTheSubscriptionsOfOnePage) {
    const json args = {{"event", "window:resized"}, {"target", "login"}, {"handler", 1}};
    // The arguments are the same each time, and each request still counts: equal subscriptions are
    // not merged into one.
    for (std::size_t i = 0; i < kMaxSubscriptionsPerPage; ++i) ASSERT_EQ(send("event.listen", args)["ok"], true);
    // This is the first request beyond the limit. It is refused with an error, and no older
    // subscription is dropped to make room, as far as the reply tells.
    EXPECT_NE(errorOf(send("event.listen", args)).find("Too many subscriptions"), std::string::npos);
    // Other pages are not affected.
    EXPECT_EQ(send("event.listen", args, {"exit", "exit"})["ok"], true);
}

}  // namespace
}  // namespace hxqd::bridge
