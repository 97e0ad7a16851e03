#pragma once
// The embedded demo site: a local HTTP server on 127.0.0.1 that serves the
// static pages of demo/site. It binds an ephemeral port, so several demos and
// tests can run side by side, and listens in a background thread until it is
// stopped or destroyed.
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>

namespace demo {

class DemoServer {
public:
    // The site folder that came with the program (empty when it is missing).
    static std::string defaultSiteDirectory();

    explicit DemoServer(std::string siteDirectory = defaultSiteDirectory());
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Further routes (local stand-ins for remote services) are added here
    // before start().
    httplib::Server& server() { return server_; }

    // Binds 127.0.0.1 on a free port and starts serving. False, with the
    // reason in error(), when the site folder is missing or no port binds.
    bool start();
    void stop();
    bool isRunning() const { return port_ > 0; }
    const std::string& error() const { return error_; }

    int port() const { return port_; }
    // "http://127.0.0.1:PORT/": the site's start page.
    std::string rootURL() const;

private:
    std::string siteDirectory_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::string error_;
};

}  // namespace demo
