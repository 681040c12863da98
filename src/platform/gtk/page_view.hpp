#pragma once
// One labelled webview of a window: its own user content manager with the page bridge (message
// handler in the bridge's isolated world, scripts injected into front-end pages only), the
// navigation policy of its kind, the downloads it refuses and the pop-ups its pages open.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "common/recent_event_limit.hpp"
#include "shell/navigation_policy.hpp"
#include "platform/gtk/download_guard.hpp"
#include "shell/page_rules.hpp"
#include "shell/platform_delegate.hpp"

namespace hxqd::platform::gtk {

class GamePage;
class GtkPlatformDelegate;

enum class PageKind {
    WindowMain,  // the webview a window is created with: a front-end page, kept on its origin
    Child,       // a webview added to a window later (the game page): navigates freely, but never
                 // to the front end, and its pages are granted nothing
};

class PageView final : public shell::NativeWebview {
public:
    PageView(GtkPlatformDelegate& delegate, PageKind kind, std::string windowLabel, std::string label, bool devtools);
    ~PageView() override;
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    const std::string& label() const { return label_; }
    const std::string& windowLabel() const { return windowLabel_; }
    PageKind kind() const { return kind_; }
    WebKitWebView* webView() const { return view_; }
    GtkWidget* widget() const { return GTK_WIDGET(view_); }
    // Told when the view's widget was made anew (the game page moved to the other web context, see
    // game_threads.hpp): the window puts the new widget where the old one was.
    void onViewReplaced(std::function<void(GtkWidget* old)> replaced) { viewReplaced_ = std::move(replaced); }

    // Loads a page into the view on the shell's own account (allowed past the navigation policy).
    void load(const std::string& address);
    // The page asked to go to `address`; false when its window may not go there.
    bool navigateAtPageRequest(const std::string& address) override;
    // Whether the page now shown is one of the front end's own.
    bool showsFrontEndPage() const;
    // A download of this view's page: true when it was started by the player's click in the game
    // page and has been handed to the system browser.
    bool openDownloadInBrowser(const std::string& address);
    static PageView* of(WebKitWebView* view);
    void makeBackgroundTransparent();
    // The zoom of the view's window (1 unless the window was shrunk to fit its monitor).
    void setZoom(double zoom);
    // Runs a script in the bridge's isolated world of the current page.
    void evaluateInBridgeWorld(const std::string& script) override;
    bool toggleDevtools() override;
    void setVisible(bool visible) override;

private:
    static gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    PageView* self);
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   PageView* self);
    static GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, PageView* self);
    bool decideNavigation(WebKitNavigationAction* action);
    // Whether the document a response brings may be shown: the main frame's only when the
    // window's rules allowed its address.
    bool mayShowDocument(WebKitResponsePolicyDecision* decision);
    void decideResponse(WebKitResponsePolicyDecision* decision);
    static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, PageView* self);
    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, PageView* self);

    void installBridge();
    void makeView(WebKitWebContext* context);
    void releaseView();
    // Whether a game page's main-frame response may be shown in the view's web context; when not,
    // the view is moved to the other context, there to load the address again.
    bool showsInThisContext(WebKitResponsePolicyDecision* decision);
    void moveToContext(WebKitWebContext* context, const std::string& address);
    void replaceView(WebKitWebContext* context, const std::string& address);
    // Loads an address the navigation rules have already accepted.
    void startLoad(const std::string& address);

    GtkPlatformDelegate& delegate_;
    PageKind kind_;
    std::string windowLabel_;
    std::string label_;
    bool devtools_;
    shell::CrashRecovery crashRecovery_;
    // What a crash reloads: the shell's last load, or the last page committed since.
    std::string recoveryAddress_;
    // Only the webview a window is created with is held to its window's navigation rules.
    std::optional<shell::WindowNavigation> navigation_;
    // The page last committed in the view is not one of the front end's: frames of other origins
    // may load inside it.
    bool showsRemotePage_ = false;
    shell::GestureNavigations gestures_;
    WebKitUserContentManager* contentManager_ = nullptr;
    WebKitWebView* view_ = nullptr;   // owned by its container once added; we hold a reference
    std::unique_ptr<GamePage> game_;  // a child webview plays the game page
    std::function<void(GtkWidget* old)> viewReplaced_;
    guint contextMove_ = 0;  // the idle source of a pending move to the other context
    // A page whose responses keep changing kind moves a few times, then stays.
    common::RecentEventLimit contextMoves_ = shell::gameContextMoveLimit();
};

}  // namespace hxqd::platform::gtk
