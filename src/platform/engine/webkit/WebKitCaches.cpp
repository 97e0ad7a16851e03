#include "platform/engine/webkit/WebKitCaches.h"

#include <webkit/webkit.h>

#include "platform/engine/webkit/WebKitProcessContext.h"
#include "platform/foundation/Log.h"

namespace engine {

namespace {

void onCleared(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    if (webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                 &error)) {
        foundation::Log::write("web engine: cached responses removed");
        return;
    }
    foundation::Log::write(std::string("web engine: cannot remove the cached responses: ") +
                           (error ? error->message : "no reason given"));
    if (error) g_error_free(error);
}

}  // namespace

void clearWebKitCachedResponses() {
    WebKitWebsiteDataManager* manager =
        webkit_network_session_get_website_data_manager(WebKitProcessContext::networkSession());
    if (!manager) {
        foundation::Log::write("web engine: no website data manager; no cache to clear");
        return;
    }
    // The session and its manager live for the process, so no reference is
    // needed for the reply.
    auto types = static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_MEMORY_CACHE |
                                                     WEBKIT_WEBSITE_DATA_DISK_CACHE);
    webkit_website_data_manager_clear(manager, types, 0, nullptr, onCleared, nullptr);
}

}  // namespace engine
