#include "platform/engine/webkit/UserAgentOverride.h"

#include <cstdio>

#include "platform/engine/webkit/WebKitProcessContext.h"
#include "platform/engine/webkit/extension/UserAgentCarrier.h"
#include "platform/foundation/Log.h"

namespace engine {

namespace {

// A JavaScript string literal for any UTF-8 text.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else if (c == 0xe2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xa8' || text[i + 2] == '\xa9')) {
            // U+2028 and U+2029 end a line in older JavaScript.
            out += text[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

bool isTokenCharacter(unsigned char c) {
    static const std::string separators = "()<>@,;:\\\"/[]?={} \t";
    return c > 0x20 && c < 0x7f && separators.find(static_cast<char>(c)) == std::string::npos;
}

}  // namespace

bool UserAgentOverride::isProductList(const std::string& agent) {
    // product *( RWS ( product / comment ) ), product = token ["/" token],
    // comment = "(" *( ctext / comment ) ")": what WebKit's settings accept.
    std::size_t i = 0, n = agent.size();
    auto token = [&] {
        std::size_t start = i;
        while (i < n && isTokenCharacter(static_cast<unsigned char>(agent[i]))) ++i;
        return i > start;
    };
    bool first = true;
    while (i < n) {
        if (!first) {
            if (agent[i] != ' ' && agent[i] != '\t') return false;
            while (i < n && (agent[i] == ' ' || agent[i] == '\t')) ++i;
            if (i == n) return true;
        }
        if (agent[i] == '(' && !first) {
            int depth = 0;
            for (; i < n; ++i) {
                unsigned char c = static_cast<unsigned char>(agent[i]);
                if (c == '(') ++depth;
                if (c == ')' && --depth == 0) break;
                if (c < 0x20 || c == 0x7f) return false;
            }
            if (i == n) return false;
            ++i;
        } else {
            if (!token()) return false;
            if (i < n && agent[i] == '/') {
                ++i;
                if (!token()) return false;
            }
        }
        first = false;
    }
    return !first;
}

UserAgentOverride::UserAgentOverride(WebKitSettings* settings, WebKitUserContentManager* content)
    : settings_(WEBKIT_SETTINGS(g_object_ref(settings))),
      content_(WEBKIT_USER_CONTENT_MANAGER(g_object_ref(content))) {}

UserAgentOverride::~UserAgentOverride() {
    if (script_) webkit_user_script_unref(script_);
    g_object_unref(content_);
    g_object_unref(settings_);
}

std::string UserAgentOverride::navigatorScript(const std::string& agent) {
    // On the prototype, so every frame's navigator (and a page that looks up
    // the property descriptor) sees the same value; appVersion follows the
    // agent the way WebKit derives it.
    std::string script = "(function () {\n  var agent = ";
    script += quoted(agent);
    script +=
        ";\n"
        "  var version = agent.indexOf('Mozilla/') === 0 ? agent.substring(8) : agent;\n"
        "  try {\n"
        "    Object.defineProperty(Navigator.prototype, 'userAgent',\n"
        "      { get: function () { return agent; }, configurable: true });\n"
        "    Object.defineProperty(Navigator.prototype, 'appVersion',\n"
        "      { get: function () { return version; }, configurable: true });\n"
        "  } catch (e) {}\n"
        "})();";
    return script;
}

bool UserAgentOverride::apply(const std::string& agent) {
    for (unsigned char c : agent) {
        if (c == '\r' || c == '\n' || c == '\0') {
            foundation::Log::write("WebKitEngine: user agent with a line break or NUL refused");
            return false;
        }
    }
    if (script_) {
        webkit_user_content_manager_remove_script(content_, script_);
        webkit_user_script_unref(script_);
        script_ = nullptr;
    }
    agent_ = agent;
    if (agent.empty()) {
        webkit_settings_set_user_agent(settings_, nullptr);
        return true;
    }
    if (WebKitProcessContext::extensionAvailable()) {
        auto carried = carrier::encode(WebKitProcessContext::engineUserAgent(), agent);
        webkit_settings_set_user_agent(settings_, carried.c_str());
    } else {
        // Nothing would turn a carrier back into the agent: give the agent to
        // the settings where WebKit takes it, else WebKit's own agent (the
        // context said so once), never a carrier.
        webkit_settings_set_user_agent(settings_, isProductList(agent) ? agent.c_str() : nullptr);
    }
    script_ = webkit_user_script_new(navigatorScript(agent).c_str(),
                                     WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script_);
    return true;
}

}  // namespace engine
