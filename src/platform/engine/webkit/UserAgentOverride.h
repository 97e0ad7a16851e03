#pragma once
// One web view's own user agent. WebKit's settings refuse agents containing
// "{", "}", ":" or ";", so the view's settings get a carrier agent (see
// extension/UserAgentCarrier.h) that the web-process extension turns back
// into the wanted User-Agent header, and a document-start user script gives
// pages the same text as navigator.userAgent.
#include <webkit/webkit.h>

#include <string>

namespace engine {

class UserAgentOverride {
public:
    // Both are the view's own; the override holds a reference to each.
    UserAgentOverride(WebKitSettings* settings, WebKitUserContentManager* content);
    ~UserAgentOverride();
    UserAgentOverride(const UserAgentOverride&) = delete;
    UserAgentOverride& operator=(const UserAgentOverride&) = delete;

    // Empty restores WebKit's own agent. Applies to later requests and
    // documents. Returns false (and changes nothing) for an agent that no
    // HTTP header can hold.
    bool apply(const std::string& agent);
    const std::string& agent() const { return agent_; }

    // True when `agent` is a list of products and comments, the only form
    // WebKit's settings take ("{", ":" and ";" are refused, for instance).
    static bool isProductList(const std::string& agent);

    // The script that makes navigator.userAgent give `agent`.
    static std::string navigatorScript(const std::string& agent);

private:
    WebKitSettings* settings_;
    WebKitUserContentManager* content_;
    WebKitUserScript* script_ = nullptr;
    std::string agent_;
};

}  // namespace engine
