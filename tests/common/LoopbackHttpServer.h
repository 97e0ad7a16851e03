#pragma once
// A cpp-httplib server run in a thread of its own on 127.0.0.1, at a port of
// the system's choosing. Its owner adds routes and handlers to server()
// before start(): the server's route table is not guarded against a
// listening thread.
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace test_http {

class LoopbackHttpServer {
public:
    LoopbackHttpServer() = default;
    ~LoopbackHttpServer() { stop(); }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& server() { return server_; }

    // Binds and listens; returns once the server accepts requests (or after
    // ten seconds, when a test's first request then fails).
    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Stops listening and waits for the server's thread; an owner whose
    // handlers use its own members calls this in its destructor.
    void stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace test_http
