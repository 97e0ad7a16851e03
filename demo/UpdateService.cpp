#include "UpdateService.h"

#include <mutex>

#include "app/AppConfig.h"

namespace demo {

namespace {

std::mutex gMutex;
std::string* gOffered = nullptr;  // guarded by gMutex; null: the app's own

// An attribute's value written so that the document stays XML.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

void UpdateService::setOfferedVersion(std::string version) {
    std::lock_guard lock(gMutex);
    if (!gOffered) gOffered = new std::string();
    *gOffered = std::move(version);
}

std::string UpdateService::offeredVersion() {
    std::lock_guard lock(gMutex);
    return gOffered ? *gOffered : app::AppConfig{}.bundleVersion;
}

std::string UpdateService::descriptor(const std::string& host) {
    // The text's lines are separated by "&amp;" as written, which the
    // application splits on.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<quorlin>\n"
           "  <update>\n"
           "    <version value=\"" +
           escaped(offeredVersion()) +
           "\"/>\n"
           "    <minversion value=\"" +
           std::string(kMinimumVersion) +
           "\"/>\n"
           "    <url value=\"http://" +
           escaped(host) +
           "/about.html\"/>\n"
           "    <title>有新版本可以用了</title>\n"
           "    <text>搜索更快，结果更准&amp;修复了分享到朋友圈的问题&amp;新的启动画面</text>\n"
           "    <button1 value=\"马上去更新\"/>\n"
           "  </update>\n"
           "</quorlin>\n";
}

void UpdateService::addRoutes(httplib::Server& server) {
    server.Get(kPath, [](const httplib::Request& request, httplib::Response& response) {
        std::string host = request.get_header_value("Host");
        if (host.empty()) host = "127.0.0.1";
        response.set_content(descriptor(host), "text/xml; charset=utf-8");
    });
}

}  // namespace demo
