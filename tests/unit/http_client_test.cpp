// The JSON HTTP client against real servers on 127.0.0.1: accepted and
// refused content types, error statuses, bodies that are no JSON, a dead and
// a silent server, POST, the reply cache and its clearing. Every answer
// arrives on the main run loop, later than the call.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "../common/Sockets.h"
#include "HttpTestSupport.h"
#include "TestSupport.h"
#include "platform/foundation/HTTPClient.h"
#include "platform/foundation/RunLoop.h"

using foundation::HTTPClient;
using foundation::RunLoop;
using testing_support::LocalHttpServer;

namespace {

constexpr double kDeadline = 30;  // seconds for any one wait

struct Answer {
    bool done = false;
    bool onLoopThread = false;
    std::optional<nlohmann::json> reply;
    std::string error;
};

class HTTPClientTest : public testing_support::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        RunLoop::main().useRealClock();
        HTTPClient::clearCache();
    }

    // Sends with a fresh client that the test does not keep, and drives the
    // main loop until the answer comes.
    static std::shared_ptr<Answer> send(const std::string& method, const std::string& url,
                                        const std::function<void(HTTPClient&)>& configure = {}) {
        auto answer = std::make_shared<Answer>();
        auto client = HTTPClient::create();
        if (configure) configure(*client);
        auto success = [answer](const nlohmann::json& reply) {
            answer->onLoopThread = RunLoop::main().isLoopThread();
            answer->reply = reply;
            answer->done = true;
        };
        auto failure = [answer](const foundation::Error& error) {
            answer->onLoopThread = RunLoop::main().isLoopThread();
            answer->error = error.message;
            answer->done = true;
        };
        if (method == "POST")
            client->POST(url, success, failure);
        else
            client->GET(url, success, failure);
        client.reset();
        EXPECT_FALSE(answer->done) << "answered within the call: " << url;
        EXPECT_TRUE(RunLoop::main().run(kDeadline, [&] { return answer->done; }))
            << "no answer for " << url;
        EXPECT_TRUE(answer->onLoopThread);
        return answer;
    }
};

struct ReplyCase {
    const char* name;
    const char* body;
    const char* contentType;
    int status;
    bool addTextHtml;
    const char* reply;  // the JSON expected, or nothing for a failure
    const char* error;  // words the failure says
};

void PrintTo(const ReplyCase& c, std::ostream* out) {
    *out << c.name;
}

class HTTPClientReplyTest : public HTTPClientTest, public testing::WithParamInterface<ReplyCase> {};

TEST_P(HTTPClientReplyTest, DecodesOrSaysWhyNot) {
    const ReplyCase& c = GetParam();
    LocalHttpServer server;
    server.serve("/reply", c.body, c.contentType, c.status);
    server.start();
    auto answer = send("GET", server.url("/reply"), [&](HTTPClient& client) {
        if (c.addTextHtml) client.acceptableContentTypes().insert("text/html");
    });
    if (c.reply) {
        ASSERT_TRUE(answer->reply) << answer->error;
        EXPECT_EQ(*answer->reply, nlohmann::json::parse(c.reply));
    } else {
        ASSERT_FALSE(answer->reply) << answer->reply->dump();
        EXPECT_NE(answer->error.find(c.error), std::string::npos) << answer->error;
    }
}

const std::string kDeep = std::string(200, '[') + std::string(200, ']');

INSTANTIATE_TEST_SUITE_P(
    Cases, HTTPClientReplyTest,
    testing::Values(
        ReplyCase{"json", R"({"status":1,"data":[]})", "application/json", 200, false,
                  R"({"status":1,"data":[]})", nullptr},
        ReplyCase{"jsonWithCharsetInCapitals", R"([1,"二"])", "Application/JSON; charset=UTF-8",
                  200, false, R"([1,"二"])", nullptr},
        ReplyCase{"textJson", "1", "text/json", 200, false, "1", nullptr},
        ReplyCase{"textJavascript", R"({"a":null})", "text/javascript", 200, false, R"({"a":null})",
                  nullptr},
        ReplyCase{"htmlRefusedByDefault", R"({"a":1})", "text/html", 200, false, nullptr,
                  "unaccepted content type \"text/html\""},
        ReplyCase{"htmlAcceptedWhenAdded", R"({"a":1})", "text/html; charset=utf-8", 200, true,
                  R"({"a":1})", nullptr},
        ReplyCase{"plainTextRefused", R"({"a":1})", "text/plain", 200, true, nullptr,
                  "unaccepted content type \"text/plain\""},
        ReplyCase{"notFound", R"({"a":1})", "application/json", 404, false, nullptr,
                  "HTTP status 404"},
        ReplyCase{"serverError", "oops", "text/html", 500, true, nullptr, "HTTP status 500"},
        ReplyCase{"notJson", "<html>hello</html>", "text/html", 200, true, nullptr, "not JSON"},
        ReplyCase{"emptyBody", "", "application/json", 200, false, nullptr, "not JSON"},
        ReplyCase{"truncatedJson", R"({"a":)", "application/json", 200, false, nullptr, "not JSON"},
        ReplyCase{"tooDeep", kDeep.c_str(), "application/json", 200, false, nullptr,
                  "nested deeper than 64"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(HTTPClientTest, ADeadServerIsAFailure) {
    int port = test_sockets::closedLoopbackPort();
    ASSERT_GT(port, 0);
    auto answer = send("GET", "http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_FALSE(answer->reply);
    EXPECT_NE(answer->error.find("connection refused"), std::string::npos) << answer->error;
}

TEST_F(HTTPClientTest, ASilentServerEndsInATimeOutWhileTheLoopRuns) {
    testing_support::SilentPort silent;
    ASSERT_GT(silent.port(), 0);
    // The main loop keeps serving its timers while the transfer waits.
    int ticks = 0;
    std::function<void()> tick = [&] {
        ++ticks;
        RunLoop::main().schedule(0.05, tick);
    };
    RunLoop::main().schedule(0.05, tick);
    auto answer = send("GET", silent.url("/"), [](HTTPClient& client) {
        client.limits().connectTimeoutSeconds = 1;
        client.limits().totalTimeoutSeconds = 1;
    });
    EXPECT_FALSE(answer->reply);
    EXPECT_NE(answer->error.find("timed out after 1 s"), std::string::npos) << answer->error;
    EXPECT_GT(ticks, 3);
}

TEST_F(HTTPClientTest, AnAddressThatIsNoWebAddressIsRefused) {
    auto answer = send("GET", "file:///etc/passwd");
    EXPECT_FALSE(answer->reply);
    EXPECT_NE(answer->error.find("refused scheme"), std::string::npos) << answer->error;
}

TEST_F(HTTPClientTest, AJsonPostWithoutParametersSendsNoBodyAndNoContentType) {
    LocalHttpServer server;
    std::string method, contentType, body;
    server.routes().Post("/token", [&](const httplib::Request& request, httplib::Response& reply) {
        method = request.method;
        contentType = request.get_header_value("Content-Type");
        body = request.body;
        reply.set_content(R"({"token":"t"})", "text/html");
    });
    server.start();
    auto answer = send("POST", server.url("/token?requestApp={}"), [](HTTPClient& client) {
        client.setRequestEncoding(HTTPClient::RequestEncoding::JSON);
        client.acceptableContentTypes().insert("text/html");
    });
    ASSERT_TRUE(answer->reply) << answer->error;
    EXPECT_EQ((*answer->reply)["token"], "t");
    EXPECT_EQ(method, "POST");
    // Nothing to encode: no body, so nothing to give a type to.
    EXPECT_EQ(contentType, "");
    EXPECT_EQ(body, "");
}

TEST_F(HTTPClientTest, RepliesThatMayBeKeptAnswerFromTheCacheUntilCleared) {
    LocalHttpServer server;
    server.serve("/kept", R"({"n":1})", "application/json", 200, "max-age=600");
    server.serve("/unkept", R"({"n":2})", "application/json", 200, "no-store, max-age=600");
    server.serve("/plain", R"({"n":3})", "application/json", 200);
    server.start();
    for (int round = 0; round < 2; ++round) {
        for (const char* path : {"/kept", "/unkept", "/plain"}) {
            auto answer = send("GET", server.url(path));
            ASSERT_TRUE(answer->reply) << path << ": " << answer->error;
        }
    }
    // The kept reply went over the wire once, the others twice each.
    EXPECT_EQ(server.hits(), 5);
    EXPECT_EQ(HTTPClient::cachedReplyCount(), 1u);

    // The clearer stays registered for the process: it holds its counter.
    auto cleared = std::make_shared<int>(0);
    HTTPClient::addCacheClearer([cleared] { ++*cleared; });
    HTTPClient::clearCache();
    EXPECT_EQ(*cleared, 1);
    EXPECT_EQ(HTTPClient::cachedReplyCount(), 0u);
    auto again = send("GET", server.url("/kept"));
    ASSERT_TRUE(again->reply);
    EXPECT_EQ(server.hits(), 6);
}

TEST_F(HTTPClientTest, AFailedReplyIsNotKept) {
    LocalHttpServer server;
    server.serve("/bad", "not json", "application/json", 200, "max-age=600");
    server.start();
    send("GET", server.url("/bad"));
    send("GET", server.url("/bad"));
    EXPECT_EQ(server.hits(), 2);
    EXPECT_EQ(HTTPClient::cachedReplyCount(), 0u);
}

}  // namespace
