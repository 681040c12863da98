#include "platform/gtk/frame_measure.hpp"

#include "platform/gtk/display.hpp"

namespace hxqd::platform::gtk {
namespace {

// A frame as window managers usually draw it (a title bar, thin borders), for a window that is not
// on the screen yet when no frame has been measured; corrected once the window is shown.
constexpr windowing::FrameExtents kUsualFrame{1, 1, 30, 1};
// The last frame measured on this display: every window of the program gets the same one.
std::optional<windowing::FrameExtents> measuredFrame;

// The height of the title bar GTK draws inside a window (Wayland): every internal child of the
// window besides its content.
int clientSideTitleHeight(GtkWindow* window, GtkWidget* content) {
    struct Search {
        GtkWidget* content;
        int height;
    } search{content, 0};
    gtk_container_forall(
        GTK_CONTAINER(window),
        [](GtkWidget* child, gpointer data) {
            auto* search = static_cast<Search*>(data);
            if (child == search->content || !gtk_widget_get_visible(child)) return;
            int minimum = 0, natural = 0;
            gtk_widget_get_preferred_height(child, &minimum, &natural);
            search->height += natural;
        },
        &search);
    return search.height;
}

}  // namespace

std::optional<windowing::FrameExtents> measureFrame(GtkWindow* window, GtkWidget* content) {
    if (!gtk_window_get_decorated(window)) return windowing::FrameExtents{};
    GtkWidget* widget = GTK_WIDGET(window);
    if (displayIsWayland()) {
        // GTK draws the frame inside the window's surface: the title bar, and round it the shadow,
        // which the compositor places with the rest (weston puts a surface wider than the output
        // at its left edge, so a window whose shadow did not fit had its close button off the screen).
        if (!gtk_widget_get_realized(widget)) return measuredFrame.value_or(kUsualFrame);
        // Both allocations come from the same layout pass: the window's is the whole surface.
        GtkAllocation whole, inner;
        gtk_widget_get_allocation(widget, &whole);
        gtk_widget_get_allocation(content, &inner);
        windowing::FrameExtents frame{inner.x - whole.x, whole.x + whole.width - inner.x - inner.width,
                                      inner.y - whole.y, whole.y + whole.height - inner.y - inner.height};
        if (frame.left < 0 || frame.right < 0 || frame.top < 0 || frame.bottom < 0 || whole.width <= 1) {
            frame = {0, 0, clientSideTitleHeight(window, content), 0};
        }
        measuredFrame = frame;
        return frame;
    }
    GdkWindow* surface = gtk_widget_get_window(widget);
    if (surface == nullptr || !gtk_widget_get_mapped(widget)) return measuredFrame.value_or(kUsualFrame);
    // Mapped, the window manager has put its frame round it (none without a window manager).
    GdkRectangle outer;
    gdk_window_get_frame_extents(surface, &outer);
    int x = 0, y = 0;
    gdk_window_get_origin(surface, &x, &y);
    const int width = gdk_window_get_width(surface), height = gdk_window_get_height(surface);
    const windowing::FrameExtents frame{x - outer.x, outer.x + outer.width - x - width, y - outer.y,
                                        outer.y + outer.height - y - height};
    if (frame.left < 0 || frame.right < 0 || frame.top < 0 || frame.bottom < 0) return std::nullopt;
    measuredFrame = frame;
    return frame;
}

}  // namespace hxqd::platform::gtk
