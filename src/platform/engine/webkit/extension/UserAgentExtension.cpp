// Web-process extension loaded by every web process of the engine. It puts a
// web view's own user agent, which WebKit's settings cannot hold, into the
// User-Agent header of each request the page sends, and tells the view what
// documents the page's frames hold (FrameWatch.h).
#include <webkit/webkit-web-process-extension.h>

#include "platform/engine/webkit/extension/FrameWatch.h"
#include "platform/engine/webkit/extension/UserAgentCarrier.h"

namespace {

gboolean onSendRequest(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    if (!headers) return FALSE;  // not an HTTP request
    const char* sent = soup_message_headers_get_one(headers, "User-Agent");
    if (!sent) return FALSE;
    if (auto agent = engine::carrier::decode(sent)) {
        // Replace, not append: the server must see one User-Agent header.
        soup_message_headers_replace(headers, "User-Agent", agent->c_str());
    } else if (std::string_view(sent).find(engine::carrier::kToken) != std::string_view::npos) {
        g_message("qrlnwebext: malformed user-agent carrier left as is: %s", sent);
    }
    return FALSE;  // let the request go on
}

void onPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "send-request", G_CALLBACK(onSendRequest), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(
    WebKitWebProcessExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
    engine::frame_watch::start(extension);
}
