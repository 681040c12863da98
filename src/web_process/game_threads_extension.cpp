// Loaded by WebKit into every web process of the game page's threaded context (see
// src/platform/gtk/game_threads.hpp). JavaScriptCore offers SharedArrayBuffer, and lets shared
// memory cross to workers, only when its option is on for the whole process, and the option must
// be set before the process makes its first script engine: that is here, at the extension's start.
//
// The shell sends only cross-origin-isolated game pages to these processes. Should a main frame
// that is not cross-origin isolated ever start here anyway, the process ends before that
// document runs a line of script: shared memory is never in the hands of a page that did not
// ask to be isolated from other origins.

#include <glib.h>
#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kThreadsKey[] = "threads";

bool startsAsIsolatedDocument(WebKitFrame* frame, WebKitScriptWorld* world) {
    // The empty document a new frame starts with has no script of a page's own.
    const char* uri = webkit_frame_get_uri(frame);
    if (uri == nullptr || *uri == '\0' || g_str_has_prefix(uri, "about:")) return true;
    g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
    g_autoptr(JSCValue) isolated = jsc_context_evaluate(context, "self.crossOriginIsolated === true", -1);
    return jsc_value_to_boolean(isolated);
}

// Frames inside an isolated page had to opt in to being embedded by it (its embedder policy), so
// only main frames are checked.
void onWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame) || startsAsIsolatedDocument(frame, world)) return;
    std::fprintf(stderr,
                 "hxqd: a page that is not cross-origin isolated reached a process with shared memory; "
                 "the process ends\n");
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension*,
                                                                               const GVariant* constData) {
    auto* data = const_cast<GVariant*>(constData);
    gboolean threads = FALSE;
    if (data == nullptr || !g_variant_is_of_type(data, G_VARIANT_TYPE_VARDICT) ||
        !g_variant_lookup(data, kThreadsKey, "b", &threads) || !threads) {
        return;
    }
    if (!jsc_options_set_boolean("useSharedArrayBuffer", TRUE)) {
        std::fprintf(stderr, "hxqd: shared memory could not be turned on for the game page\n");
        return;
    }
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(onWindowObjectCleared),
                     nullptr);
}
