#include "platform/gtk/page_view.hpp"

#include <memory>

#include "bridge/protocol.hpp"
#include "config/build_options.hpp"
#include "config/front_end_origin.hpp"
#include "shell/navigation_policy.hpp"
#include "page_scripts/page_scripts.hpp"
#include "platform/gtk/game_page.hpp"
#include "platform/gtk/default_handler.hpp"
#include "platform/gtk/game_threads.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/gtk_platform_delegate.hpp"
#include "platform/gtk/popup_window.hpp"
#include "platform/gtk/remote_page_limits.hpp"
#include "platform/gtk/rendering_policy.hpp"

namespace hxqd::platform::gtk {
namespace {

const std::string kWorld(bridge::kScriptWorld);
const std::string kHandler(bridge::kMessageHandler);
constexpr char kPageViewKey[] = "hxqd-page-view";

shell::NavigationKind navigationKind(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
            return shell::NavigationKind::Link;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
            return shell::NavigationKind::FormSubmission;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
            return shell::NavigationKind::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD:
            return shell::NavigationKind::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
            return shell::NavigationKind::FormResubmission;
        case WEBKIT_NAVIGATION_TYPE_OTHER:
            break;
    }
    return shell::NavigationKind::Other;
}

}  // namespace

PageView::PageView(GtkPlatformDelegate& delegate, PageKind kind, std::string windowLabel, std::string label,
                   bool devtools)
    : delegate_(delegate),
      kind_(kind),
      windowLabel_(std::move(windowLabel)),
      label_(std::move(label)),
      devtools_(devtools) {
    contentManager_ = webkit_user_content_manager_new();
    installBridge();
    if (kind_ == PageKind::WindowMain) navigation_.emplace(windowLabel_);
    makeView(delegate_.webContext());
}

void PageView::makeView(WebKitWebContext* context) {
    // WebDriver drives the main context only: a threaded game page is not among its pages.
    view_ = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", contentManager_,
        "is-controlled-by-automation", build::kAutomation && webkit_web_context_is_automation_allowed(context),
        "website-policies", kind_ == PageKind::Child ? gamePageWebsitePolicies() : nullptr, nullptr));
    g_object_ref_sink(view_);
    if (kind_ == PageKind::Child) game_ = std::make_unique<GamePage>(view_);

    g_object_set_data(G_OBJECT(view_), kPageViewKey, this);

    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, devtools_ ? TRUE : FALSE);
    // The launcher opens its provider pop-up once the account service has answered, after the
    // click's gesture has run out; remote pages (the game) open windows only on a gesture.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, kind_ == PageKind::WindowMain);
    // A page brought back from the back/forward cache would keep a bridge that ended with its
    // "pagehide" and subscriptions the shell dropped when the next page started: going back
    // loads the page afresh instead.
    webkit_settings_set_enable_page_cache(settings, FALSE);
    applyRenderingPolicy(settings, kind_);
    if (kind_ == PageKind::Child) enableGamePageFeatures(settings);

    // Files dropped on a window are the shell's, not the page's: the page gets no drop at all.
    gtk_drag_dest_unset(GTK_WIDGET(view_));
    // Every view may show a remote page (a window's own view the account portal); only the game
    // page takes its window fullscreen.
    limitRemotePages(view_, kind_ == PageKind::Child ? FullscreenRule::Allowed : FullscreenRule::Refused);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view_, "create", G_CALLBACK(onCreate), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
}

void PageView::releaseView() {
    game_.reset();
    g_object_set_data(G_OBJECT(view_), kPageViewKey, nullptr);
    g_signal_handlers_disconnect_by_data(view_, this);
}

PageView::~PageView() {
    if (contextMove_ != 0) g_source_remove(contextMove_);
    releaseView();
    g_signal_handlers_disconnect_by_data(contentManager_, this);
    webkit_user_content_manager_unregister_script_message_handler_in_world(contentManager_, kHandler.c_str(),
                                                                           kWorld.c_str());
    g_object_unref(view_);
    g_object_unref(contentManager_);
}

void PageView::installBridge() {
    // The handler lives in an isolated world that only our relay script can reach, and the
    // scripts go only into the top frame of front-end pages: frames, pop-ups and remote pages
    // have no way to the native side.
    webkit_user_content_manager_register_script_message_handler_with_reply(contentManager_, kHandler.c_str(),
                                                                           kWorld.c_str());
    const std::string signal = "script-message-with-reply-received::" + kHandler;
    g_signal_connect(contentManager_, signal.c_str(), G_CALLBACK(onScriptMessage), this);

    // The development server's pages ("http://localhost:1420") need the pattern
    // "http://localhost/*"; pages on other ports still get no grant from the permission check.
    const std::string pattern = page_scripts::scriptAllowPattern(config::originWithoutPort(config::pageOrigin()));
    const gchar* allow[] = {pattern.c_str(), nullptr};
    const std::string relay(page_scripts::relayScript());
    g_autoptr(WebKitUserScript) relayScript =
        webkit_user_script_new_for_world(relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld.c_str(), allow, nullptr);
    webkit_user_content_manager_add_script(contentManager_, relayScript);

    const std::string page = page_scripts::pageScript(windowLabel_, label_);
    g_autoptr(WebKitUserScript) pageScript =
        webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(contentManager_, pageScript);
}

PageView* PageView::of(WebKitWebView* view) {
    return static_cast<PageView*>(g_object_get_data(G_OBJECT(view), kPageViewKey));
}

void PageView::load(const std::string& address) {
    const std::string resolved = config::resolvePageAddress(address);
    if (navigation_) navigation_->expectShellLoad(resolved);
    startLoad(resolved);
}

void PageView::startLoad(const std::string& address) {
    recoveryAddress_ = address;
    webkit_web_view_load_uri(view_, address.c_str());
}

bool PageView::showsFrontEndPage() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri != nullptr && config::isFrontEndAddress(uri);
}

bool PageView::navigateAtPageRequest(const std::string& address) {
    if (!navigation_ || !showsFrontEndPage() || !navigation_->acceptPageRequest(address)) return false;
    startLoad(address);
    return true;
}

bool PageView::openDownloadInBrowser(const std::string& address) {
    // Only the game page's own links, clicked by the player, and only to web addresses.
    if (kind_ != PageKind::Child || !gestures_.startedByGesture(address, g_get_monotonic_time())) return false;
    if (!g_str_has_prefix(address.c_str(), "http://") && !g_str_has_prefix(address.c_str(), "https://")) return false;
    std::string problem;  // the page is not told: the player sees the browser open, or not
    openInDefaultHandler(address, problem);
    return true;
}

void PageView::makeBackgroundTransparent() {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
    applyTransparentPageRendering(webkit_web_view_get_settings(view_));
}

void PageView::setZoom(double zoom) {
    // The game page keeps its own zoom (none while it is fullscreen).
    if (game_) {
        game_->setWindowZoom(zoom);
    } else if (webkit_web_view_get_zoom_level(view_) != zoom) {
        webkit_web_view_set_zoom_level(view_, zoom);
    }
}

void PageView::setVisible(bool visible) {
    // A hidden view opts out of gtk_widget_show_all, so showing its window again (window.show)
    // leaves it hidden until it is shown itself.
    GtkWidget* view = widget();
    gtk_widget_set_no_show_all(view, visible ? FALSE : TRUE);
    if (visible) gtk_widget_show(view);
    else gtk_widget_hide(view);
}

void PageView::evaluateInBridgeWorld(const std::string& script) {
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), kWorld.c_str(),
                                        nullptr, nullptr, nullptr, nullptr);
}

bool PageView::toggleDevtools() {
    if (!devtools_) return false;
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
    if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
        webkit_web_inspector_close(inspector);
    } else {
        webkit_web_inspector_show(inspector);
    }
    return true;
}

gboolean PageView::onScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   PageView* self) {
    std::string message;
    if (jsc_value_is_string(value)) {
        g_autofree gchar* text = jsc_value_to_string(value);
        message = text;
    } else {
        g_autofree gchar* json = jsc_value_to_json(value, 0);
        message = json ? json : "";
    }
    const char* uri = webkit_web_view_get_uri(self->view_);
    // Held until the reply has been sent, however late.
    std::shared_ptr<WebKitScriptMessageReply> pending(webkit_script_message_reply_ref(reply),
                                                      webkit_script_message_reply_unref);
    std::shared_ptr<JSCContext> context(static_cast<JSCContext*>(g_object_ref(jsc_value_get_context(value))),
                                        g_object_unref);
    const auto view = self->kind_ == PageKind::Child ? permissions::ViewKind::Child : permissions::ViewKind::WindowOwn;
    self->delegate_.events().pageMessage(bridge::Requester{self->windowLabel_, self->label_, view}, uri ? uri : "",
                                         message, [pending, context](std::string replyText) {
                                             g_autoptr(JSCValue) answer =
                                                 jsc_value_new_string(context.get(), replyText.c_str());
                                             webkit_script_message_reply_return_value(pending.get(), answer);
                                         });
    return TRUE;  // the reply is ours to send
}

gboolean PageView::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  PageView* self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (self->kind_ == PageKind::Child && !self->showsInThisContext(response)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        const bool shown = self->mayShowDocument(response);
        if (shown && !isDownloadResponse(response)) return FALSE;
        if (shown) self->decideResponse(response);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    if (self->decideNavigation(webkit_navigation_policy_decision_get_navigation_action(navigation))) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

bool PageView::decideNavigation(WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri != nullptr) {
        gestures_.navigation(uri, webkit_navigation_action_is_user_gesture(action),
                             webkit_navigation_action_is_redirect(action), g_get_monotonic_time());
    }
    // A child webview shows remote pages only: the front end there, in any of its frames, would
    // be a front-end page in the game page's hands.
    if (kind_ == PageKind::Child) return uri == nullptr || shell::remoteViewMayShow(uri);
    if (!navigation_) return true;
    if (uri == nullptr) return false;
    // Which frame the navigation is for is known only once its response arrives (mayShowDocument).
    const auto kind = navigationKind(webkit_navigation_action_get_navigation_type(action));
    return navigation_->decide(uri, kind, showsRemotePage_) != shell::NavigationVerdict::Refuse;
}

bool PageView::mayShowDocument(WebKitResponsePolicyDecision* decision) {
    if (!navigation_) return true;
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
    if (uri == nullptr) return false;
    if (webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
        return navigation_->allowsMainFrameDocument(uri);
    }
    // A frame of a remote page never holds a front-end page.
    return !(showsRemotePage_ && config::isFrontEndAddress(uri));
}

void PageView::decideResponse(WebKitResponsePolicyDecision* decision) {
    // The page itself is never saved; what the player clicked to download goes to the browser.
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return;
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
    if (uri != nullptr) openDownloadInBrowser(uri);
}

bool PageView::showsInThisContext(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return true;
    const bool isolated = responseAsksForIsolation(webkit_response_policy_decision_get_response(decision));
    const bool threaded = runsGameThreads(view_);
    if (isolated == threaded) return true;
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
    WebKitWebContext* wanted = isolated ? delegate_.gameThreadsContext() : delegate_.webContext();
    if (uri != nullptr && wanted != nullptr && contextMoves_.allow(g_get_monotonic_time())) {
        moveToContext(wanted, uri);
        return false;
    }
    // Without a move: an isolated page is shown without shared memory, but no other page is ever
    // shown in a process that has it.
    return !threaded;
}

void PageView::moveToContext(WebKitWebContext* context, const std::string& address) {
    // Not while WebKit is still deciding on the old view's response: the view goes at the next idle.
    struct Move {
        PageView* page;
        GObjectPtr<WebKitWebContext> context;
        std::string address;
    };
    if (contextMove_ != 0) g_source_remove(contextMove_);
    auto* move = new Move{this, GObjectPtr<WebKitWebContext>(WEBKIT_WEB_CONTEXT(g_object_ref(context))), address};
    contextMove_ = g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* move = static_cast<Move*>(data);
            move->page->contextMove_ = 0;
            move->page->replaceView(move->context.get(), move->address);
            return G_SOURCE_REMOVE;
        },
        move, [](gpointer data) { delete static_cast<Move*>(data); });
}

void PageView::replaceView(WebKitWebContext* context, const std::string& address) {
    WebKitWebView* old = view_;
    releaseView();
    delegate_.events().pageGone(label_);
    makeView(context);
    if (viewReplaced_) viewReplaced_(GTK_WIDGET(old));
    g_object_unref(old);
    startLoad(address);
}

GtkWidget* PageView::onCreate(WebKitWebView* view, WebKitNavigationAction* action, PageView* self) {
    // The front end's own page opens its provider pop-up; anything else needs the player's gesture.
    const bool trustedOpener = self->navigation_ && self->showsFrontEndPage();
    return openPopup(view, action, trustedOpener);
}

void PageView::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, PageView* self) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    // The old page has gone (its unload handlers included): its subscriptions end with it.
    self->delegate_.events().pageGone(self->label_);
    // The committed address passed the navigation rules; what the page later writes into its
    // address bar itself (history.replaceState) does not, and is never loaded again.
    const char* uri = webkit_web_view_get_uri(self->view_);
    if (uri != nullptr && *uri != '\0') self->recoveryAddress_ = uri;
    if (!self->navigation_) return;
    self->navigation_->committed(uri ? uri : "");
    self->showsRemotePage_ = !self->showsFrontEndPage();
    self->delegate_.events().pageShown(self->windowLabel_, self->showsFrontEndPage());
}

void PageView::onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, PageView* self) {
    // A crashed page would leave its window empty (and a transparent one invisible): load it
    // again, but not over and over when it keeps crashing; then the window says so instead.
    self->delegate_.events().pageGone(self->label_);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    if (!self->crashRecovery_.mayReload(g_get_monotonic_time())) {
        self->delegate_.events().pageCannotRecover(self->label_);
        return;
    }
    // Load the last address the navigation rules let through rather than "reload" (a page that
    // died before its first load committed has nothing to reload) or the view's current address
    // (which the page may have rewritten itself).
    if (!self->recoveryAddress_.empty()) self->load(self->recoveryAddress_);
}

}  // namespace hxqd::platform::gtk
