#pragma once
// Real HTTP on 127.0.0.1 for the tests: a cpp-httplib server on a port of the
// system's choosing, and a port that accepts connections and never answers.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "../common/LoopbackHttpServer.h"
#include "../common/Sockets.h"

namespace testing_support {

// Routes are added by the test before start(); every request counts a hit.
class LocalHttpServer {
public:
    LocalHttpServer() {
        http_.server().set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++hits_;
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    ~LocalHttpServer() { stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& routes() { return http_.server(); }

    // A route that answers `body` with `contentType` and `status`.
    void serve(const std::string& path, std::string body, std::string contentType, int status = 200,
               std::string cacheControl = {}) {
        routes().Get(path, [=](const httplib::Request&, httplib::Response& response) {
            response.status = status;
            if (!cacheControl.empty()) response.set_header("Cache-Control", cacheControl);
            response.set_content(body, contentType);
        });
    }

    void start() { http_.start(); }
    void stop() { http_.stop(); }
    std::string url(const std::string& path) const { return http_.url(path); }
    int port() const { return http_.port(); }
    int hits() const { return hits_; }

private:
    test_http::LoopbackHttpServer http_;
    std::atomic<int> hits_{0};
};

// A port where the system accepts connections that nobody ever answers.
class SilentPort {
public:
    SilentPort() { fd_ = test_sockets::listenOnLoopback(port_); }
    ~SilentPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = -1;
};

}  // namespace testing_support
