#pragma once
// How a webview draws, chosen by what it shows. The front end's own pages (launcher, game window
// page, exit window) are small, mostly still pages: drawn without WebKit's compositing, which
// under software GL cost most of their idle CPU and memory. The game page keeps WebKit's default,
// with its GL (WebGL, accelerated canvas). A front-end page shown over a clear background (the
// transparent launcher and exit windows) is the exception: see applyTransparentPageRendering.

#include <webkit2/webkit2.h>

#include "platform/gtk/page_view.hpp"

namespace hxqd::platform::gtk {

void applyRenderingPolicy(WebKitSettings* settings, PageKind kind);

// For a page drawn over a clear background. Without compositing WebKit blends each repainted part
// of a transparent page over what its view last showed there, so whatever moved away over a clear
// area (a toast sliding out, a focus ring) stayed painted; composited, every frame is whole.
// Clearing the view's area before WebKit draws does not help: the stale pixels are in WebKit's
// own backing store. The price: the launcher's idle CPU with its carousel playing is about four
// times, and its memory about one and a half times, what they are drawn without compositing.
void applyTransparentPageRendering(WebKitSettings* settings);

}  // namespace hxqd::platform::gtk
