#pragma once
// What a page may not do from a webview that can show a remote page (the game page and its
// frames, pop-ups, the account portal in the launcher): print, since WebKit's print dialog is
// modal to every window of the program and a page can ask again as soon as the player cancels it;
// ask for a password in a prompt worded by the page (HTTP authentication), whose answer would go
// to the page's server and could be kept in the desktop's keyring; and take its window fullscreen,
// where nothing names the page's origin any more, except for the game page.

#include <webkit2/webkit2.h>

namespace hxqd::platform::gtk {

enum class FullscreenRule {
    Refused,
    Allowed,  // the game page: its window is set up for it (game_page.*)
};

// Applies the limits to `view` for as long as it lives.
void limitRemotePages(WebKitWebView* view, FullscreenRule fullscreen);

}  // namespace hxqd::platform::gtk
