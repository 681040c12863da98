#pragma once
// What a window shows in place of a page that keeps crashing: the product's name, a short message
// and a close button, drawn by GTK itself (opaque, so that a transparent window is seen too), since
// the page that would draw anything is gone.

#include <functional>
#include <string_view>

#include <gtk/gtk.h>

namespace hxqd::platform::gtk {

// The notice's texts, in the front end's language.
inline constexpr char kCrashNoticeMessage[] = "页面出现异常，已停止显示。请关闭窗口后重新打开。";
inline constexpr char kCrashNoticeClose[] = "关闭";

// A new (floating, not yet shown) widget that fills its container; `onClose` runs when the player
// clicks the close button.
GtkWidget* makeCrashNotice(std::string_view productName, std::function<void()> onClose);

}  // namespace hxqd::platform::gtk
