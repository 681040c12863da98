/*
 * Answers WebKit's requests for the custom scheme from the asset table. A request has its origin
 * checked first, then its path looked up, and ends either in an error or in a 200 response
 * streamed from memory.
 */
#include "platform/gtk/asset_scheme.hpp"

#include <gio/gio.h>

#include "assets/asset_server.hpp"
#include "config/front_end_origin.hpp"

namespace hxqd::platform::gtk {
namespace {

void fail(WebKitURISchemeRequest* request, const char* why) {
    g_autoptr(GError) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
    webkit_uri_scheme_request_finish_error(request, error);
}

void serve(WebKitURISchemeRequest* request, gpointer table) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // Only the reserved host is ours; any other host under the scheme is not served.
    if (uri == nullptr || config::originOf(uri) != config::kFrontEndOrigin) {
        fail(request, "not the front end's origin");
        return;
    }
    auto served = assets::serveAsset(*static_cast<const assets::AssetTable*>(table), assets::pathOfAddress(uri));
    if (!served) {
        fail(request, "the front end has no index page");
        return;
    }
    // The body moves to the heap because WebKit may read the stream after this function returns;
    // the GBytes owns it and deletes it with its last reference. Only the body is moved out, so
    // the content type can still be read below.
    auto* body = new std::string(std::move(served->body));
    g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, body);
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
    g_autoptr(WebKitURISchemeResponse) response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, served->contentType.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

void registerAssetScheme(WebKitWebContext* context, const std::string& scheme, const assets::AssetTable& assets) {
    // Only the table's address is passed, with no destroy function, so the table must outlive the
    // context's use of the scheme.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, const_cast<assets::AssetTable*>(&assets),
                                           nullptr);
}

}  // namespace hxqd::platform::gtk
