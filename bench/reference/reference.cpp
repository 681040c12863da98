// The bare reference the benchmarks measure the program against: one 900 x 700 GTK window holding
// one WebKit webview (web-process sandbox on, every other setting at WebKit's default) that loads
// a blank page from a custom scheme. Once the page has loaded it posts one request to the address
// given as the only argument, which is how the benchmark runner sees that the page is up.
//
//   hxqd-bench-reference http://127.0.0.1:<port>/loaded
//
// It ends when its window is closed or on SIGTERM.

#include <cstdio>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out.push_back(c);
    }
    return out + "\"";
}

void servePage(WebKitURISchemeRequest* request, gpointer page) {
    const auto* html = static_cast<const std::string*>(page);
    GInputStream* stream = g_memory_input_stream_new_from_data(html->data(), static_cast<gssize>(html->size()), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(html->size()), "text/html");
    g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <address to post to once the page has loaded>\n", argv[0]);
        return 2;
    }
    gtk_init(&argc, &argv);

    // A no-cors POST goes out without a preflight: the first request the runner sees is this one.
    static const std::string page =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>reference</title></head><body>"
        "<script>addEventListener('load', () => fetch(" + jsonString(argv[1]) +
        ", {method: 'POST', mode: 'no-cors', body: 'loaded'}));</script></body></html>";

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_register_uri_scheme(context, "bench", servePage, const_cast<std::string*>(&page), nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 900, 700);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/");
    gtk_widget_show_all(window);

    gtk_main();
    g_object_unref(context);
    return 0;
}
