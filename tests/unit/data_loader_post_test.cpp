// The data loader's blocking POST against real servers on 127.0.0.1: the
// body and the caller's headers arrive as given, a large body goes without
// waiting for a "100 Continue", an error status is a reply when the caller
// asks for it, and a server that stays silent ends in an idle time-out long
// before the total one.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <string>
#include <vector>

#include "HttpTestSupport.h"
#include "platform/foundation/DataLoader.h"

using foundation::DataLoader;
using foundation::HTTPRequest;
using testing_support::LocalHttpServer;
using testing_support::SilentPort;

namespace {

// What the server saw of the last POST.
struct Seen {
    std::string body, contentType, cookie, expect;
};

class DataLoaderPost : public ::testing::Test {
protected:
    void SetUp() override {
        DataLoader::prepare();
        server_.routes().Post(
            "/echo", [this](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard<std::mutex> lock(mutex_);
                seen_ = {request.body, request.get_header_value("Content-Type"),
                         request.get_header_value("Cookie"), request.get_header_value("Expect")};
                response.set_content("got " + std::to_string(request.body.size()), "text/plain");
            });
        server_.routes().Post("/error", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("server error", "text/plain");
        });
        server_.start();
    }

    Seen seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }

    HTTPRequest post(const std::string& url, std::string body) {
        HTTPRequest request;
        request.method = "POST";
        request.url = url;
        request.body = std::move(body);
        return request;
    }

    LocalHttpServer server_;
    std::mutex mutex_;
    Seen seen_;
};

TEST_F(DataLoaderPost, BodyAndHeadersArriveAsGivenWithoutWaitingToContinue) {
    struct Case {
        const char* what;
        std::string body;
    };
    // libcurl asks for a "100 Continue" before a body over a megabyte.
    const Case cases[] = {{"small", "a=1&b=2"}, {"large", std::string(3 * 1024 * 1024, 'x')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto request = post(server_.url("/echo"), c.body);
        request.headers = {"Content-Type: application/octet-stream", "Cookie: sid=7; t=a"};
        auto reply = DataLoader::perform(request);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->body, "got " + std::to_string(c.body.size()));
        auto got = seen();
        EXPECT_EQ(got.body, c.body);
        EXPECT_EQ(got.contentType, "application/octet-stream");
        EXPECT_EQ(got.cookie, "sid=7; t=a");
        EXPECT_EQ(got.expect, "");
    }
}

TEST_F(DataLoaderPost, AnEmptyPostHasNoTypeUnlessItsHeadersGiveOne) {
    struct Case {
        const char* what;
        std::vector<std::string> headers;
        std::string contentType;
    };
    const Case cases[] = {{"untyped", {}, ""},
                          {"typed", {"content-type: application/json"}, "application/json"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto request = post(server_.url("/echo"), "");
        request.headers = c.headers;
        auto reply = DataLoader::perform(request);
        ASSERT_TRUE(reply) << reply.error();
        EXPECT_EQ(seen().body, "");
        EXPECT_EQ(seen().contentType, c.contentType);
    }
}

TEST_F(DataLoaderPost, AnErrorStatusIsAReplyOnlyWhenAllowed) {
    auto request = post(server_.url("/error"), "x");
    request.failOnErrorStatus = false;
    auto reply = DataLoader::perform(request);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply->status, 500);
    EXPECT_EQ(reply->body, "server error");

    request.failOnErrorStatus = true;
    auto refused = DataLoader::perform(request);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "HTTP status 500");
}

TEST_F(DataLoaderPost, ASilentServerEndsInTheIdleTimeOut) {
    SilentPort silent;
    // No body: nothing moves once the request has gone.
    auto request = post(silent.url("/upload"), "");
    request.limits.connectTimeoutSeconds = 5;
    request.limits.totalTimeoutSeconds = 120;
    request.limits.idleTimeoutSeconds = 1;
    auto reply = DataLoader::perform(request);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().rfind("timed out after 1 s (idle): ", 0), 0u) << reply.error();
}

}  // namespace
