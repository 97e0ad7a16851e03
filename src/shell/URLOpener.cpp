#include "shell/URLOpener.h"

#include <gio/gio.h>

#include <algorithm>
#include <list>
#include <utility>

#include "platform/foundation/Log.h"
#include "support/WebAddress.h"

namespace shell {

namespace {

// The addresses whose launch is under way (main thread only), each carried
// by its request and found again by the reply; held here rather than by the
// request alone, so that one still pending when the program ends is no leak.
std::list<std::string>& pendingLaunches() {
    static std::list<std::string> pending;
    return pending;
}

void launched(GObject*, GAsyncResult* result, gpointer data) {
    auto& pending = pendingLaunches();
    auto it = std::find_if(pending.begin(), pending.end(),
                           [data](const std::string& url) { return &url == data; });
    std::string url = it == pending.end() ? std::string("an address") : *it;
    if (it != pending.end()) pending.erase(it);
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri_finish(result, &error)) {
        foundation::Log::write("open URL: the desktop opened " + foundation::Log::excerpt(url));
        return;
    }
    foundation::Log::write("open URL: the desktop cannot open " + foundation::Log::excerpt(url) +
                           ": " + (error && error->message ? error->message : "no reason given"));
    g_clear_error(&error);
}

}  // namespace

bool opensOnDesktop(const std::string& url) {
    return app::isWebAddress(url);
}

void launchOnDesktop(const std::string& url) {
    std::string& carried = pendingLaunches().emplace_back(url);
    g_app_info_launch_default_for_uri_async(url.c_str(), nullptr, nullptr, launched, &carried);
}

std::function<bool(const std::string&)> makeURLOpener(URLOpening mode, URLLauncher launcher) {
    if (!launcher) launcher = launchOnDesktop;
    return [mode, launcher = std::move(launcher)](const std::string& url) {
        std::string shown = foundation::Log::excerpt(url);
        if (!opensOnDesktop(url)) {
            foundation::Log::write("open URL: refused " + shown +
                                   ": only http and https addresses are opened here");
            return false;
        }
        if (mode == URLOpening::Log) {
            foundation::Log::write("open URL: " + shown + " (only logged: --open-urls log)");
            return false;
        }
        foundation::Log::write("open URL: handing " + shown + " to the desktop");
        launcher(url);
        return true;
    };
}

}  // namespace shell
