#pragma once
// Where the webview a front-end window was created with (launcher, game window, exit window) may
// go. It shows front-end pages that the shell loads itself; its own page may ask the shell to take
// the launcher to the account portal's login page, and from there the portal may move on to its
// other pages and to exactly the return address it was handed, on the platform's web host. Every other
// navigation is refused: it was started by someone else (a pop-up assigning `opener.location`, a
// frame) or leads nowhere a player should be (about:blank in a frameless, transparent window).
// Back, forward and reload stay within the window's own history. Child webviews (the game page) and
// pop-ups are not governed by this; they only never show the front end (`remoteViewMayShow`).
// These rules are the main frame's. WebKit asks about a navigation before saying which frame it is
// for, so while the window shows a remote page a web address the rules refuse may still load as a
// frame inside it (a portal's captcha, an embedded widget); the main frame takes a document only
// when the rules allowed its address. Nothing inside a front-end page, and nothing on the front
// end's origin, is let through this way.

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace hxqd::shell {

enum class NavigationKind { Link, FormSubmission, BackForward, Reload, FormResubmission, Other };

enum class NavigationVerdict {
    Allow,         // the window's rules allow it, for any frame
    SubframeOnly,  // only as a frame inside the remote page shown: the main frame refuses its document
    Refuse,
};

class WindowNavigation {
public:
    explicit WindowNavigation(std::string windowLabel);

    // The shell is about to load `address` into the window itself (its first page, a reload after a
    // crash). It sets no way back from the portal: a reload after a crash may carry an address the
    // page wrote itself.
    void expectShellLoad(std::string_view address);

    // Whether the window's own front-end page may ask the shell to take it to `address`.
    bool pageMayRequest(std::string_view address) const;

    // The window's own front-end page asks the shell to take it to `address`: false when it may
    // not; otherwise the load is expected and, for the portal, its way back is remembered. Only
    // this sets the portal's return address.
    bool acceptPageRequest(std::string_view address);

    // Decides a navigation of the window's webview. Allowing an expected shell load uses it up.
    bool allows(std::string_view address, NavigationKind kind);

    // Decides a navigation of some frame of the window's webview; `showsRemotePage`: the page the
    // window shows now is not one of the front end's.
    NavigationVerdict decide(std::string_view address, NavigationKind kind, bool showsRemotePage);

    // The main frame is about to show the document loaded from `address`: true only when `decide`
    // allowed that address (each allowance serves one document).
    bool allowsMainFrameDocument(std::string_view address);

    // A page has committed in the window: a front-end page ends a portal round trip.
    void committed(std::string_view address);

private:
    bool withinPortalRoundTrip(std::string_view address) const;

    std::string windowLabel_;
    std::optional<std::string> expectedLoad_;
    // Set while the launcher is away on the portal: where the portal may send it back to.
    std::optional<std::string> returnAddress_;
    // Addresses `decide` allowed whose documents have not arrived yet (without fragment), newest
    // last; bounded, since frames allowed by the rules never take theirs from here.
    std::deque<std::string> allowedDocuments_;
};

// Whether a webview that shows remote pages (a child webview, a pop-up) may load `address`, in
// its main frame or any subframe: never anything of the front end's scheme or origin, which would
// make it a front-end page.
bool remoteViewMayShow(std::string_view address);

// An address as WebKit reports it for a navigation: bytes outside printable ASCII percent-encoded.
std::string normalizedAddress(std::string_view address);

// The portal login page's "redirect_url", decoded; empty when the address is not that page or
// carries none.
std::optional<std::string> portalReturnAddress(std::string_view portalLoginAddress);

}  // namespace hxqd::shell
