// The bare reference the benchmarks measure the program against: one 900 x 700 GTK window holding
// one WebKit webview (web-process sandbox on, every other setting at WebKit's default) that loads
// a blank page from a custom scheme. Once the page has loaded it posts one request to the address
// given as the first argument, which is how the benchmark runner sees that the page is up.
//
//   hxqd-bench-reference http://127.0.0.1:<port>/loaded [--slide | --slide-clear]
//   hxqd-bench-reference --page <address>
//
// With --slide the page instead shows two 330 x 192 pictures in a 330 x 192 box and slides the next
// one in every 3000 ms with a 500 ms ease transition, as the launcher's carousel does, drawn without
// compositing: what the webview itself costs for that motion. With --slide-clear the same page is
// drawn as the launcher draws it: over a clear background in a window with an alpha channel,
// composited.
//
// With --page the window is the game window's size (1440 x 700, with the system frame) and its one
// webview shows the given page as the game window's game view does (media may start without a
// gesture), with nothing around it: what a webview alone costs for the game page. Started with
// JSC_useSharedArrayBuffer=1 in its environment (its web processes inherit it), a
// cross-origin-isolated page there has SharedArrayBuffer and runs threaded WebAssembly.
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
    GInputStream* stream =
        g_memory_input_stream_new_from_data(html->data(), static_cast<gssize>(html->size()), nullptr);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(html->size()), "text/html");
    g_object_unref(stream);
}

// Two pictures drawn once into canvases, then slid past each other like the launcher's banners.
constexpr const char* kSlidingBox = R"(
<style>
  #box { position: absolute; left: 40px; top: 300px; width: 330px; height: 192px; overflow: hidden; }
  #box img { position: absolute; inset: 0; }
</style>
<div id="box"></div>
<script>
  const box = document.getElementById('box');
  const slides = [0, 1].map((n) => {
    const canvas = document.createElement('canvas');
    canvas.width = 330;
    canvas.height = 192;
    const g = canvas.getContext('2d');
    for (let y = 0; y < 192; y += 6) for (let x = 0; x < 330; x += 6) {
      g.fillStyle = `hsl(${(x + y + n * 180) % 360} 70% ${40 + ((x * y) % 30)}%)`;
      g.fillRect(x, y, 6, 6);
    }
    const img = new Image();
    img.src = canvas.toDataURL();
    img.style.transform = `translateX(${n ? 100 : 0}%)`;
    box.append(img);
    return img;
  });
  let active = 0;
  const place = (img, offset, animate) => {
    img.style.transition = animate ? 'transform 500ms ease' : 'none';
    img.style.transform = `translateX(${offset}%)`;
  };
  const move = () => {
    const leaving = slides[active];
    active = 1 - active;
    place(slides[active], 0, true);
    place(leaving, -100, true);
    setTimeout(() => { place(leaving, 100, false); setTimeout(move, 2500); }, 500);
  };
  setTimeout(move, 3000);
</script>)";

// A window of the game window's size whose one webview shows `address`; media may start at once.
int showPage(const char* address) {
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1440, 700);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "website-policies", policies, nullptr));
    gtk_widget_set_size_request(view, 1440, 700);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address);
    gtk_widget_show_all(window);

    gtk_main();
    g_object_unref(policies);
    g_object_unref(context);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool clear = argc == 3 && std::string(argv[2]) == "--slide-clear";
    const bool slide = clear || (argc == 3 && std::string(argv[2]) == "--slide");
    const bool pageOnly = argc == 3 && std::string(argv[1]) == "--page";
    if (argc != 2 && !slide && !pageOnly) {
        std::fprintf(stderr,
                     "usage: %s <address to post to once the page has loaded> [--slide | --slide-clear]\n"
                     "       %s --page <address>\n",
                     argv[0], argv[0]);
        return 2;
    }
    gtk_init(&argc, &argv);
    if (pageOnly) return showPage(argv[2]);

    // A no-cors POST goes out without a preflight: the first request the runner sees is this one.
    static const std::string page =
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>reference</title></head><body>" +
        std::string(slide ? kSlidingBox : "") + "<script>addEventListener('load', () => fetch(" + jsonString(argv[1]) +
        ", {method: 'POST', mode: 'no-cors', body: 'loaded'}));</script></body></html>";

    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_register_uri_scheme(context, "bench", servePage, const_cast<std::string*>(&page), nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 900, 700);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* view = webkit_web_view_new_with_context(context);
    if (clear) {
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
            gtk_widget_set_visual(window, rgba);
        gtk_widget_set_app_paintable(window, TRUE);
        const GdkRGBA transparent{0, 0, 0, 0};
        webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &transparent);
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
    } else if (slide) {
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/");
    gtk_widget_show_all(window);

    gtk_main();
    g_object_unref(context);
    return 0;
}
