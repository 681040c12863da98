#include "platform/gtk/page_geometry_guard.hpp"

namespace hxqd::platform::gtk {
namespace {

struct Settled {
    bool known = false;
    int x = 0, y = 0, width = 0, height = 0;
};

gboolean onConfigure(GtkWidget* widget, GdkEventConfigure*, Settled* settled) {
    GtkWindow* window = GTK_WINDOW(widget);
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(window, &x, &y);
    gtk_window_get_size(window, &width, &height);
    // The main loop's own dispatch (depth 1) brings what the player, the window manager and the
    // shell did; a nested loop in this program is only WebKit waiting for a page's request.
    if (g_main_depth() <= 1 || !settled->known) {
        *settled = Settled{true, x, y, width, height};
        return FALSE;
    }
    if (x != settled->x || y != settled->y) gtk_window_move(window, settled->x, settled->y);
    if ((width != settled->width || height != settled->height) && gtk_window_get_resizable(window)) {
        gtk_window_resize(window, settled->width, settled->height);
    }
    return FALSE;
}

}  // namespace

void keepPagesFromMovingWindow(GtkWindow* window) {
    auto* settled = new Settled;
    g_signal_connect_data(
        window, "configure-event", G_CALLBACK(onConfigure), settled,
        [](gpointer data, GClosure*) { delete static_cast<Settled*>(data); }, GConnectFlags(0));
}

}  // namespace hxqd::platform::gtk
