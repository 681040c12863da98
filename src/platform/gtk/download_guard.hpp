#pragma once
// Remote pages never write files through the program: every download is refused before anything
// reaches the disk. A download that the player started with a click in the game page (a game's
// "download the client" link) is opened in the system browser instead, where downloading is the
// player's own business.

#include <string>

#include <webkit2/webkit2.h>

namespace hxqd::platform::gtk {

// True when a response would be saved rather than shown (an attachment, a type the webview cannot
// show); the caller refuses it.
bool isDownloadResponse(WebKitResponsePolicyDecision* decision);

// Cancels every download of the context as soon as it starts; `openInBrowser` is asked whether
// the download's webview wants its address opened in the system browser instead.
using DownloadRedirect = bool (*)(WebKitWebView* view, const std::string& address, gpointer data);
void refuseDownloads(WebKitWebContext* context, DownloadRedirect openInBrowser, gpointer data);

}  // namespace hxqd::platform::gtk
