#include "platform/engine/webkit/WebKitCookies.h"

#include <libsoup/soup.h>
#include <webkit/webkit.h>

#include <memory>

#include "platform/engine/webkit/WebKitProcessContext.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace engine {

namespace {

struct Pending {
    std::string url;
    CookieCallback done;
};

void onCookies(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
    GError* error = nullptr;
    GList* cookies =
        webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
    std::string header;
    if (error) {
        foundation::Log::write("cookies: cannot read those of " +
                               foundation::Log::excerpt(pending->url, 200) + ": " + error->message);
        g_clear_error(&error);
    }
    for (GList* item = cookies; item; item = item->next) {
        auto* cookie = static_cast<SoupCookie*>(item->data);
        if (!header.empty()) header += "; ";
        header += soup_cookie_get_name(cookie);
        header += "=";
        header += soup_cookie_get_value(cookie);
    }
    g_list_free_full(cookies, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
    if (pending->done) pending->done(std::move(header));
}

}  // namespace

void readWebKitCookies(const std::string& url, CookieCallback done) {
    // The manager takes valid absolute addresses only (it would answer
    // nothing at all for another).
    if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) {
        foundation::Log::write("cookies: not an address: " + foundation::Log::excerpt(url, 200));
        foundation::RunLoop::main().post([done = std::move(done)] {
            if (done) done({});
        });
        return;
    }
    WebKitCookieManager* manager =
        webkit_network_session_get_cookie_manager(WebKitProcessContext::networkSession());
    auto* pending = new Pending{url, std::move(done)};
    webkit_cookie_manager_get_cookies(manager, url.c_str(), nullptr, onCookies, pending);
}

}  // namespace engine
