#pragma once
// How a webview draws, chosen by what it shows. The front end's own pages (launcher, game window
// page, exit window) are small, mostly still pages: drawn without WebKit's compositing, which
// under software GL cost most of their idle CPU and memory. The game page keeps WebKit's default,
// with its GL (WebGL, accelerated canvas).

#include <webkit2/webkit2.h>

#include "platform/gtk/page_view.hpp"

namespace hxqd::platform::gtk {

void applyRenderingPolicy(WebKitSettings* settings, PageKind kind);

}  // namespace hxqd::platform::gtk
