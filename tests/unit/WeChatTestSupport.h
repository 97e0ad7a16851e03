#pragma once
// Pieces of the WeChat login and payment tests: a local WeChat API whose
// replies a test chooses, and turns of the main loop until something holds.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../common/LoopbackHttpServer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace testing_support {

// Turns of the main loop (the transfers run on the global queue) until the
// condition holds; gives up after 20 seconds.
inline bool runUntil(const std::function<bool()>& condition, double seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        foundation::RunLoop::main().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

// WeChat's two API paths with the replies the test sets, on 127.0.0.1.
class WeChatApiServer {
public:
    WeChatApiServer() {
        auto& server = http_.server();
        server.Get("/sns/oauth2/access_token", recording(tokenParams_, tokenReply));
        server.Get("/sns/userinfo", recording(profileParams_, profileReply));
        server.Get("/picture", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(picture, "image/png");
        });
        http_.start();
    }
    ~WeChatApiServer() { http_.stop(); }
    std::string url(const std::string& path = "") const { return http_.url(path); }
    std::vector<httplib::Params> tokenParams() {
        std::lock_guard lock(mutex_);
        return tokenParams_;
    }
    std::vector<httplib::Params> profileParams() {
        std::lock_guard lock(mutex_);
        return profileParams_;
    }
    static std::string param(const httplib::Params& params, const std::string& name) {
        auto found = params.find(name);
        return found == params.end() ? "<absent>" : found->second;
    }

    // Set before the requests come.
    std::string tokenReply = R"({"access_token":"TOKEN","expires_in":7200,"openid":"OPENID"})";
    std::string profileReply =
        R"({"openid":"OPENID","nickname":"小明","headimgurl":"http://img.test/h.png","unionid":"UNION"})";
    std::string picture;
    // The HTTP status of the token and profile replies.
    int replyStatus = 200;

private:
    // A handler that records the request with its parameters in `params`
    // and answers `reply` as the test has set it by then.
    httplib::Server::Handler recording(std::vector<httplib::Params>& params,
                                       const std::string& reply) {
        return
            [this, &params, &reply](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex_);
                targets_.push_back(request.target);
                params.push_back(request.params);
                response.status = replyStatus;
                response.set_content(reply, "application/json");
            };
    }

    test_http::LoopbackHttpServer http_;
    std::mutex mutex_;
    std::vector<std::string> targets_;
    std::vector<httplib::Params> tokenParams_, profileParams_;
};

}  // namespace testing_support
