#include "DemoServer.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/AppConfig.h"
#include "platform/foundation/Bundle.h"
#include "SearchService.h"
#include "UpdateService.h"
#include "UploadService.h"
#include "WeChatService.h"

namespace demo {

std::string DemoServer::defaultSiteDirectory() {
    return foundation::Bundle(app::kBundleName).dataPath("demo");
}

DemoServer::DemoServer(std::string siteDirectory) : siteDirectory_(std::move(siteDirectory)) {}

DemoServer::~DemoServer() {
    stop();
}

bool DemoServer::start() {
    if (isRunning()) return true;
    std::error_code ec;
    if (!std::filesystem::is_directory(siteDirectory_, ec)) {
        error_ = "demo site folder not found: " + siteDirectory_;
        return false;
    }
    // Pages are UTF-8; say so, since they carry Chinese text.
    server_.set_file_extension_and_mimetype_mapping("html", "text/html; charset=utf-8");
    server_.set_file_extension_and_mimetype_mapping("css", "text/css; charset=utf-8");
    server_.set_file_extension_and_mimetype_mapping("js", "text/javascript; charset=utf-8");
    if (!server_.set_mount_point("/", siteDirectory_)) {
        error_ = "cannot serve " + siteDirectory_;
        return false;
    }
    WeChatService::addRoutes(server_);
    UploadService::addRoutes(server_);
    UpdateService::addRoutes(server_);
    SearchService::addRoutes(server_);
    int port = server_.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        error_ = "cannot bind a port on 127.0.0.1";
        return false;
    }
    port_ = port;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server that has begun listening; wait for that
    // so an early stop cannot leave the thread listening forever.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DemoServer::stop() {
    if (!isRunning()) return;
    server_.stop();
    if (thread_.joinable()) thread_.join();
    port_ = 0;
}

std::string DemoServer::rootURL() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

}  // namespace demo
