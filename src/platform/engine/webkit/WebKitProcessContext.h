#pragma once
// What all web views of the process share: one WebKitWebContext (which loads
// our web-process extension) and one network session whose cookies persist
// in the data directory, so HTTP code outside WebKit can read them.
#include <webkit/webkit.h>

#include <string>

namespace engine {

class WebKitProcessContext {
public:
    // Where cookies and website data are kept. Takes effect only before the
    // first web view is made; without it the session is ephemeral.
    static void setDataDirectory(const std::string& directory);
    // The cookie file (Netscape/Mozilla text format, as libcurl reads it);
    // empty when the session is ephemeral. Only cookies with an expiry date
    // are written to it.
    static std::string cookieFile();

    // The folder of our web-process extension (it puts custom user agents on
    // the wire). Takes effect only before the first web view is made.
    static void setExtensionDirectory(const std::string& directory);
    // True when the extension is there to load; without it requests carry
    // what WebKit's settings accept (see UserAgentOverride).
    static bool extensionAvailable();
    static constexpr const char* kExtensionFile = "libqrlnwebext.so";

    // Made on first use, for the life of the process.
    static WebKitWebContext* webContext();
    static WebKitNetworkSession* networkSession();

    // WebKit's own user agent, as fresh settings give it.
    static const std::string& engineUserAgent();
};

}  // namespace engine
