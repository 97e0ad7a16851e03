#include "platform/engine/webkit/WebKitProcessContext.h"

#include <filesystem>

#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/StoredJson.h"

namespace engine {

namespace {

constexpr const char* kWebsiteDataFolder = "webkit-data";
constexpr const char* kCacheFolder = "webkit-cache";

struct Shared {
    std::string dataDirectory;
    std::string extensionDirectory;
    bool extensionLoaded = false;
    WebKitWebContext* context = nullptr;
    WebKitNetworkSession* session = nullptr;
};

Shared& shared() {
    static Shared state;
    return state;
}

}  // namespace

void WebKitProcessContext::setDataDirectory(const std::string& directory) {
    auto& state = shared();
    if (state.session) {
        foundation::Log::writef(
            "WebKitEngine: data directory %s set after the first web view; kept %s",
            directory.c_str(), state.dataDirectory.c_str());
        return;
    }
    state.dataDirectory = directory;
}

std::string WebKitProcessContext::cookieFile() {
    const auto& dir = shared().dataDirectory;
    return dir.empty() ? std::string() : (std::filesystem::path(dir) / "cookies.txt").string();
}

WebKitWebContext* WebKitProcessContext::webContext() {
    auto& state = shared();
    if (!state.context) {
        state.context = webkit_web_context_new();
        const std::string& folder = state.extensionDirectory;
        std::error_code error;
        state.extensionLoaded =
            !folder.empty() &&
            std::filesystem::is_regular_file(std::filesystem::path(folder) / kExtensionFile, error);
        if (state.extensionLoaded) {
            // The folder must be readable inside the web process's sandbox,
            // and both calls must precede the first web process.
            webkit_web_context_add_path_to_sandbox(state.context, folder.c_str(), TRUE);
            webkit_web_context_set_web_process_extensions_directory(state.context, folder.c_str());
        } else {
            std::string where = folder.empty() ? "" : " in " + folder;
            foundation::Log::writef(
                "WebKitEngine: no web-process extension (%s not found%s); requests carry "
                "WebKit's own user agent wherever WebKit refuses the one asked for",
                kExtensionFile, where.c_str());
        }
    }
    return state.context;
}

void WebKitProcessContext::setExtensionDirectory(const std::string& directory) {
    auto& state = shared();
    if (state.context) {
        foundation::Log::writef(
            "WebKitEngine: extension directory %s set after the first web view; kept %s",
            directory.c_str(), state.extensionDirectory.c_str());
        return;
    }
    state.extensionDirectory = directory;
}

bool WebKitProcessContext::extensionAvailable() {
    webContext();
    return shared().extensionLoaded;
}

WebKitNetworkSession* WebKitProcessContext::networkSession() {
    auto& state = shared();
    if (state.session) return state.session;
    if (state.dataDirectory.empty()) {
        foundation::Log::write("WebKitEngine: no data directory; cookies are not kept");
        state.session = webkit_network_session_new_ephemeral();
        return state.session;
    }
    // Cookies and the cache hold the user's sessions: only the user may read
    // them. The folders are made private before WebKit fills them.
    std::filesystem::path root(state.dataDirectory);
    // WebKit's own folders inside it must be folders of ours: through a link
    // planted there, WebKit would keep the sessions wherever it points.
    for (const auto& folder : {root / kWebsiteDataFolder, root / kCacheFolder}) {
        auto ours = foundation::setAsideUnlessOwnDirectory(folder.string());
        if (ours) continue;
        foundation::Log::write("WebKitEngine: " + ours.error() +
                               "; nothing is kept on disk in this run");
        state.session = webkit_network_session_new_ephemeral();
        return state.session;
    }
    for (const auto& folder : {root, root / kWebsiteDataFolder, root / kCacheFolder})
        if (auto made = foundation::makePrivateDirectory(folder.string()); !made)
            foundation::Log::write("WebKitEngine: " + made.error());
    // WebKit's text cookie storage rewrites the file in place (fopen "w" or
    // "a") and creates it with the process's umask only when it is missing:
    // a file that already exists with mode 0600 keeps it. It opens the file
    // by name, so that must be a file of ours: through a link or a second
    // name the cookies would land in another file.
    const std::string cookies = cookieFile();
    auto own = foundation::setAsideUnlessOwnFile(cookies);
    if (own) own = foundation::makePrivateFile(cookies, 0600);
    state.session = webkit_network_session_new((root / kWebsiteDataFolder).c_str(),
                                               (root / kCacheFolder).c_str());
    if (!own) {
        foundation::Log::write("WebKitEngine: " + own.error() +
                               "; cookies are not stored in it in this run");
        return state.session;
    }
    webkit_cookie_manager_set_persistent_storage(
        webkit_network_session_get_cookie_manager(state.session), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);
    // Taking the file over must leave it private.
    if (auto checked = foundation::narrowPermissions(cookies, 0600); !checked)
        foundation::Log::write("WebKitEngine: " + checked.error());
    return state.session;
}

const std::string& WebKitProcessContext::engineUserAgent() {
    static const std::string agent = [] {
        // Fresh settings know the agent; no web view or web process is needed.
        WebKitSettings* settings = webkit_settings_new();
        const char* own = webkit_settings_get_user_agent(settings);
        std::string value = own ? own : "";
        g_object_unref(settings);
        return value;
    }();
    return agent;
}

}  // namespace engine
