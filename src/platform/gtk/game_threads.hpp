#pragma once
// Shared memory for game pages that ask for it by being cross-origin isolated, as a Chromium
// webview gives them: SharedArrayBuffer, shared WebAssembly memory posted to workers, Atomics.wait
// in workers (what threaded WebAssembly builds need to start at all).
//
// WebKitGTK has no setting for it: JavaScriptCore turns it on for a whole web process, before
// the process runs any script, and WebKit picks which process shows a page (it even keeps one
// started in advance). So the game page runs in one of two web contexts: the main one, whose
// processes never have shared memory, or a context of its own whose every process has it (a
// web-process extension turns it on as the process starts). Both share the one profile. A game
// webview shows an isolated page only in the threaded context and any other page only in the main
// one: a main-frame response of the other kind is not shown, and the view is made again in the
// right context and loads the address there (see PageView). The front end's pages, the portal and
// the launcher's pop-ups live in the main context only.

#include <string>

#include <webkit2/webkit2.h>

namespace hxqd::platform::gtk {

// The folder with the web-process extension, beside the shell module; empty, with the reason in
// `problem`, when it is missing or someone other than root and this user could change it (WebKit
// loads every module in it into the game's processes).
std::string gameThreadsExtensionFolder(std::string& problem);

// Sets a context up as the threaded one: its web processes load the extension, which turns
// shared memory on.
void makeContextThreaded(WebKitWebContext* context, const std::string& extensionFolder);

// Whether a view's pages run in the threaded context.
bool runsGameThreads(WebKitWebView* view);

// Whether a response asks for cross-origin isolation (its opener and embedder policies).
bool responseAsksForIsolation(WebKitURIResponse* response);

}  // namespace hxqd::platform::gtk
