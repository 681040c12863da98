#include "platform/gtk/crash_notice.hpp"

#include <string>

namespace hxqd::platform::gtk {
namespace {

// The look of the launcher's own dialogs: a light panel, dark text, a red button with white text.
constexpr char kStyle[] = R"(
.hxqd-crash-notice { background-color: #f4efe6; }
.hxqd-crash-notice label { color: #3b2f22; }
.hxqd-crash-notice .hxqd-crash-title { font-size: 18px; font-weight: bold; }
.hxqd-crash-notice button.hxqd-crash-close {
  background-image: none; background-color: #d9412b; color: #ffffff; border: none; box-shadow: none;
  border-radius: 4px; padding: 8px 40px; min-width: 120px;
}
.hxqd-crash-notice button.hxqd-crash-close label { color: #ffffff; }
)";

void addStyleOnce() {
    static bool added = false;
    if (added) return;
    added = true;
    g_autoptr(GtkCssProvider) provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void onClicked(GtkButton*, gpointer data) { (*static_cast<std::function<void()>*>(data))(); }

}  // namespace

GtkWidget* makeCrashNotice(std::string_view productName, std::function<void()> onClose) {
    addStyleOnce();
    // An event box paints its background (a plain box does not) and takes the clicks meant for
    // the dead page below it.
    GtkWidget* panel = gtk_event_box_new();
    gtk_style_context_add_class(gtk_widget_get_style_context(panel), "hxqd-crash-notice");
    gtk_widget_set_hexpand(panel, TRUE);
    gtk_widget_set_vexpand(panel, TRUE);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
    gtk_widget_set_halign(column, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(column, GTK_ALIGN_CENTER);
    gtk_container_add(GTK_CONTAINER(panel), column);

    const std::string name(productName);
    GtkWidget* title = gtk_label_new(name.c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(title), "hxqd-crash-title");
    GtkWidget* message = gtk_label_new(kCrashNoticeMessage);
    gtk_label_set_line_wrap(GTK_LABEL(message), TRUE);
    gtk_label_set_justify(GTK_LABEL(message), GTK_JUSTIFY_CENTER);
    GtkWidget* close = gtk_button_new_with_label(kCrashNoticeClose);
    gtk_style_context_add_class(gtk_widget_get_style_context(close), "hxqd-crash-close");
    gtk_widget_set_halign(close, GTK_ALIGN_CENTER);
    // The player can also answer with the keyboard: the button takes the focus when it shows.
    g_signal_connect(close, "map", G_CALLBACK(+[](GtkWidget* button, gpointer) { gtk_widget_grab_focus(button); }),
                     nullptr);
    g_signal_connect_data(
        close, "clicked", G_CALLBACK(onClicked), new std::function<void()>(std::move(onClose)),
        [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags(0));

    gtk_box_pack_start(GTK_BOX(column), title, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), message, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), close, FALSE, FALSE, 8);
    return panel;
}

}  // namespace hxqd::platform::gtk
