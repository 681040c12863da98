#pragma once
// Wayland compositors never tell a client that its window was minimized, so GDK never reports it
// there, and WebKit goes on counting the window's pages as seen (drawing, animating, running the
// timers that wait for a visible page). The window counts as minimized from the program's own
// request until it has the keyboard focus again (the player brought it back) or is hidden.
// Meanwhile its content is out of the window and its surface's drawing held.

#include <gtk/gtk.h>

namespace hxqd::platform::gtk {

class UnreportedMinimise {
public:
    // `content`: the window's one child, which holds its webviews.
    UnreportedMinimise(GtkWindow* window, GtkWidget* content) : window_(window), content_(content) {}
    ~UnreportedMinimise();
    UnreportedMinimise(const UnreportedMinimise&) = delete;
    UnreportedMinimise& operator=(const UnreportedMinimise&) = delete;

    bool active() const { return minimized_; }
    void set(bool minimized);
    // The window is being destroyed: its surface is gone with it and is not thawed.
    void windowDestroyed() { windowDestroyed_ = true; }

private:
    GtkWindow* window_;
    GtkWidget* content_;
    bool minimized_ = false;
    bool windowDestroyed_ = false;
    GdkWindow* frozenSurface_ = nullptr;
};

}  // namespace hxqd::platform::gtk
