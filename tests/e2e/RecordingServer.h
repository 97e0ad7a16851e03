#pragma once
// An HTTP server on 127.0.0.1 with a port of the system's choosing, run in
// its own thread, that records every request it receives. A test adds its
// pages with get() and then calls start().
#include <httplib.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "../common/LoopbackHttpServer.h"
#include "E2eSupport.h"

namespace e2e {

class RecordingServer {
public:
    // What the server received.
    struct Hit {
        std::string path;                 // decoded, without the query
        std::string target;               // path and query as sent
        httplib::Params params;           // the query parameters
        std::vector<std::string> agents;  // every User-Agent header value

        std::string param(const std::string& name) const {
            auto found = params.find(name);
            return found == params.end() ? "" : found->second;
        }
    };

    RecordingServer() {
        // Recorded before the answer goes out, so a finished load has its hit.
        http_.server().set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response&) {
                Hit hit{request.path, request.target, request.params, {}};
                auto range = request.headers.equal_range("User-Agent");
                for (auto it = range.first; it != range.second; ++it)
                    hit.agents.push_back(it->second);
                std::lock_guard lock(mutex_);
                hits_.push_back(std::move(hit));
                return httplib::Server::HandlerResponse::Unhandled;
            });
        // One request per connection: WebKit's idle keep-alive connections
        // would otherwise hold the server's worker threads and delay others.
        http_.server().set_keep_alive_max_count(1);
    }
    ~RecordingServer() { http_.stop(); }
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    // Routes go in before start(): the server's route table is not guarded
    // against a listening thread.
    void get(const std::string& pattern, httplib::Server::Handler handler) {
        http_.server().Get(pattern, std::move(handler));
    }

    // Binds and listens; returns once the server accepts requests.
    void start() { http_.start(); }

    std::string url(const std::string& path) const { return http_.url(path); }
    std::vector<Hit> hits() {
        std::lock_guard lock(mutex_);
        return hits_;
    }
    // Hits whose path, or path and query, is `target`.
    std::vector<Hit> hitsFor(const std::string& target) {
        std::vector<Hit> found;
        for (auto& hit : hits())
            if (hit.path == target || hit.target == target) found.push_back(hit);
        return found;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        hits_.clear();
    }

private:
    test_http::LoopbackHttpServer http_;
    std::mutex mutex_;
    std::vector<Hit> hits_;
};

}  // namespace e2e
