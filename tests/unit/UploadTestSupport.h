#pragma once
// The picture upload's in-process tests: the application on the scripted
// engine, an album folder of test photos, and a real upload endpoint on
// 127.0.0.1 (the demo's, plus a few that answer oddly) that records every
// request it receives.
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "../common/LoopbackHttpServer.h"
#include "../common/Sockets.h"
#include "../common/TestPhotos.h"
#include "CommandChannelSupport.h"
#include "HttpTestSupport.h"
#include "UploadService.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/PhotoAlbum.h"
#include "web/ImageEditor.h"
#include "web/UploadRequest.h"

namespace testing_support {

class UploadEndpoint {
public:
    struct Hit {
        std::string path, contentType, cookie, body;
    };

    UploadEndpoint() {
        auto& server = http_.server();
        server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
            std::lock_guard lock(mutex_);
            hits_.push_back({request.path, request.get_header_value("Content-Type"),
                             request.get_header_value("Cookie"), request.body});
            return httplib::Server::HandlerResponse::Unhandled;
        });
        demo::UploadService::addRoutes(server);
        server.Post("/error", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("\"server error\"", "application/json");
        });
        server.Post("/latin1", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("\xff\xfe", "text/plain");
        });
        server.Post("/empty", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("", "text/plain");
        });
        server.Post("/nul", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string("{\"k\":\"a\0b\"}", 11), "application/json");
        });
        http_.start();
    }
    ~UploadEndpoint() { http_.stop(); }
    UploadEndpoint(const UploadEndpoint&) = delete;
    UploadEndpoint& operator=(const UploadEndpoint&) = delete;

    std::string url(const std::string& path) const { return http_.url(path); }
    std::vector<Hit> hits() {
        std::lock_guard lock(mutex_);
        return hits_;
    }

private:
    test_http::LoopbackHttpServer http_;
    std::mutex mutex_;
    std::vector<Hit> hits_;
};

// An endpoint that keeps each request's bytes as they came over the wire
// (headers and body) and answers "raw ok" as a JSON string.
class RawEndpoint {
public:
    struct Request {
        std::string head, body;
        std::string header(const std::string& name) const {
            std::string wanted = "\r\n" + name + ": ";
            auto at = head.find(wanted);
            if (at == std::string::npos) return "";
            at += wanted.size();
            return head.substr(at, head.find("\r\n", at) - at);
        }
    };

    RawEndpoint() {
        fd_ = test_sockets::listenOnLoopback(port_, 8);
        if (fd_ >= 0) thread_ = std::thread([this] { serve(); });
    }
    ~RawEndpoint() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    RawEndpoint(const RawEndpoint&) = delete;
    RawEndpoint& operator=(const RawEndpoint&) = delete;
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<Request> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd watched{fd_, POLLIN, 0};
            if (::poll(&watched, 1, 50) <= 0) continue;
            int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::string data;
            char buffer[65536];
            std::size_t headEnd = std::string::npos, wanted = 0;
            for (;;) {
                pollfd in{client, POLLIN, 0};
                if (::poll(&in, 1, 5000) <= 0) break;
                ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                data.append(buffer, static_cast<std::size_t>(n));
                if (headEnd == std::string::npos) {
                    headEnd = data.find("\r\n\r\n");
                    if (headEnd == std::string::npos) continue;
                    Request probe{data.substr(0, headEnd), {}};
                    wanted = std::stoul("0" + probe.header("Content-Length"));
                }
                if (data.size() >= headEnd + 4 + wanted) break;
            }
            if (headEnd != std::string::npos) {
                std::lock_guard lock(mutex_);
                requests_.push_back({data.substr(0, headEnd), data.substr(headEnd + 4)});
            }
            std::string reply =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                "8\r\nConnection: close\r\n\r\n\"raw ok\"";
            ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
};

class UploadTest : public CommandChannelTest {
protected:
    void SetUp() override {
        CommandChannelTest::SetUp();
        album = dataDir + "/album";
        std::filesystem::create_directories(album);
        ui::PhotoAlbum::setDirectory(album);
        ui::ImagePickerController::setCameraDirectory("");
        engine::ScriptedEngine::resetCookies();
        app::uploadRequestLimits() = {};
    }
    void TearDown() override {
        // Uploads still running finish before the application goes (they
        // wait for the main loop at their end, so it keeps turning).
        pumpUntil([] { return app::uploadsUnderWay() == 0; });
        engine::ScriptedEngine::setHoldsCookieAnswers(false);
        engine::ScriptedEngine::resetCookies();
        ui::ImagePickerController::setCameraDirectory("");
        app::uploadRequestLimits() = {};
        CommandChannelTest::TearDown();
    }

    // A photo file in a folder; its path.
    static std::string addPhoto(const std::string& folder, const std::string& name, int width,
                                int height, int exif = 0) {
        std::filesystem::create_directories(folder);
        std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << test_photos::jpegPhoto(width, height, exif);
        return path;
    }

    // The page's upload command; the address encoded once more, as the page
    // must write it. Sizes of 0 are left out.
    bool upload(const std::string& address, int width, int height,
                const std::string& callback = "uploaded", const std::string& name = "photo") {
        nlohmann::json params = {{"uploadCgi", foundation::percentEncode(address)},
                                 {"uploadName", name}};
        if (!callback.empty()) params["callbackWeb"] = callback;
        if (width) params["uploadWidth"] = width;
        if (height) params["uploadHeight"] = height;
        return send(commandURL("app_util_uploadPic", params));
    }

    // Turns the main loop (the clock moving, so animations end) until the
    // condition holds; gives up after `seconds` of real time.
    static bool pumpUntil(const std::function<bool()>& condition, double seconds = 20) {
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(seconds * 1000));
        while (std::chrono::steady_clock::now() < deadline) {
            foundation::RunLoop::main().advance(0.05);
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }
    // Lets the present and dismiss animations end.
    static void settle() { foundation::RunLoop::main().advance(1); }

    // The scripts the start page ran since the test began, upload ones only.
    std::vector<std::string> pageCalls() const {
        std::vector<std::string> calls;
        for (const auto& script : engineOf(*root).evaluatedScripts())
            if (script.rfind("javascript:", 0) == 0) calls.push_back(script);
        return calls;
    }
    bool closed() const {
        auto calls = pageCalls();
        return !calls.empty() && calls.back() == app::kCloseUploadPopupScript;
    }

    std::shared_ptr<ui::ImagePickerController> picker() const { return root->picker_library_; }

    std::string album;
    UploadEndpoint endpoint;
};

}  // namespace testing_support
