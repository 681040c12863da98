#include "platform/gtk/unreported_minimise.hpp"

namespace hxqd::platform::gtk {

UnreportedMinimise::~UnreportedMinimise() {
    if (frozenSurface_ == nullptr) return;
    if (!windowDestroyed_) gdk_window_thaw_updates(frozenSurface_);
    g_object_unref(frozenSurface_);
}

void UnreportedMinimise::set(bool minimized) {
    if (minimized_ == minimized) return;
    minimized_ = minimized;
    // WebKit counts a page as seen while its view is mapped in a window that is on a monitor and
    // that GDK does not report minimised; it checks again on every configure of the window. A
    // minimise GDK never hears of is told to the webviews by taking the window's content out of
    // the window (unmapped, its pages are hidden: no drawing, no animation, no timers of theirs
    // that wait for a visible page) until the window is seen again. Meanwhile the window draws
    // nothing: the compositor keeps its last picture, which it shows again on restore, rather
    // than the empty window that the content's absence would draw.
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
    if (minimized) {
        if (surface != nullptr) {
            gdk_window_freeze_updates(surface);
            frozenSurface_ = GDK_WINDOW(g_object_ref(surface));
        }
        gtk_widget_set_child_visible(content_, FALSE);
    } else {
        gtk_widget_set_child_visible(content_, TRUE);
        if (frozenSurface_ != nullptr) {
            gdk_window_thaw_updates(frozenSurface_);
            g_clear_object(&frozenSurface_);
        }
    }
}

}  // namespace hxqd::platform::gtk
