/*
 * Stops downloads at two points: isDownloadResponse tells from a response's type and headers
 * whether it would be saved, and a handler on the web context cancels each download that starts.
 * The handler then passes the address and the view to the callback given to refuseDownloads, whose
 * answer it ignores.
 */
#include "platform/gtk/download_guard.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace hxqd::platform::gtk {
namespace {

// The size test must come first: std::equal reads as many characters of `text` as the prefix has.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

struct RefusalHook {
    DownloadRedirect openInBrowser;
    gpointer data;
};

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, RefusalHook* hook) {
    // Cancelled before a destination is chosen: nothing is written anywhere.
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    // Null when no web view started the download; it is then cancelled without asking the
    // callback.
    WebKitWebView* view = webkit_download_get_web_view(download);
    webkit_download_cancel(download);
    if (uri != nullptr && view != nullptr) hook->openInBrowser(view, uri, hook->data);
}

}  // namespace

bool isDownloadResponse(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_mime_type_supported(decision)) return true;
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    if (disposition == nullptr) return false;
    std::string_view value(disposition);
    // For an empty or all-blank value the search gives npos, which std::min turns into the full
    // size, so remove_prefix never goes past the end.
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    return startsWithNoCase(value, "attachment");
}

void refuseDownloads(WebKitWebContext* context, DownloadRedirect openInBrowser, gpointer data) {
    auto* hook = new RefusalHook{openInBrowser, data};  // lives as long as the context
    // The connection owns the hook: GLib runs the lambda when the handler goes.
    g_signal_connect_data(
        context, "download-started", G_CALLBACK(onDownloadStarted), hook,
        [](gpointer held, GClosure*) { delete static_cast<RefusalHook*>(held); }, GConnectFlags(0));
}

}  // namespace hxqd::platform::gtk
