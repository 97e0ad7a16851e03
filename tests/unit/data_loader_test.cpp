// The data loader against real servers on 127.0.0.1: bodies, HTTP errors,
// redirects, size limits, a server that never answers, a closed port, and
// addresses that are refused before any transfer. Each outcome arrives on
// the main run loop, later than the call.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../common/Sockets.h"
#include "HttpTestSupport.h"
#include "TestSupport.h"
#include "platform/foundation/DataLoader.h"
#include "platform/foundation/RunLoop.h"

using foundation::DataLoader;
using foundation::LoadLimits;
using foundation::Result;
using foundation::RunLoop;

namespace {

constexpr double kDeadline = 30;  // seconds for any one wait

// Pages for the cases, on a port of the system's choosing.
class PageServer : public testing_support::LocalHttpServer {
public:
    PageServer() {
        auto& server = routes();
        server.Get("/body", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("hello", "text/plain");
        });
        server.Get("/empty", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("", "text/plain");
        });
        server.Get("/status/(\\d+)",
                   [](const httplib::Request& request, httplib::Response& response) {
                       response.status = std::stoi(request.matches[1]);
                       response.set_content("error page", "text/plain");
                   });
        server.Get("/bytes/(\\d+)", [](const httplib::Request& request,
                                       httplib::Response& response) {
            response.set_content(std::string(std::stoul(request.matches[1]), 'x'), "text/plain");
        });
        // No length announced: only counting the bytes shows it is too much.
        server.Get(
            "/chunked/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
                std::size_t total = std::stoul(request.matches[1]);
                response.set_chunked_content_provider(
                    "text/plain",
                    [total, sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                        if (sent >= total) {
                            sink.done();
                            return true;
                        }
                        std::size_t n = std::min<std::size_t>(1000, total - sent);
                        sent += n;
                        return sink.write(std::string(n, 'y').data(), n);
                    });
            });
        // /hops/N redirects N times before the body.
        server.Get("/hops/(\\d+)",
                   [](const httplib::Request& request, httplib::Response& response) {
                       int left = std::stoi(request.matches[1]);
                       if (left == 0)
                           response.set_content("arrived", "text/plain");
                       else
                           response.set_redirect("/hops/" + std::to_string(left - 1));
                   });
        server.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("file:///etc/passwd");
        });
        server.Get("/to-ftp", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("ftp://127.0.0.1/x");
        });
        start();
    }
};

// A port where the system accepts connections that nobody ever answers.
using SilentServer = testing_support::SilentPort;

// What one load reported, and where.
struct Outcome {
    bool done = false;
    bool onLoopThread = false;
    std::optional<Result<std::string>> result;
};

class DataLoaderTest : public testing_support::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        RunLoop::main().useRealClock();
    }

    // Loads and drives the main loop until the outcome arrives.
    static std::shared_ptr<Outcome> load(const std::string& url, LoadLimits limits = {}) {
        auto outcome = std::make_shared<Outcome>();
        DataLoader::load(url, limits, [outcome](Result<std::string> result) {
            outcome->onLoopThread = RunLoop::main().isLoopThread();
            outcome->result.emplace(std::move(result));
            outcome->done = true;
        });
        EXPECT_FALSE(outcome->done) << "answered within the call: " << url;
        EXPECT_TRUE(RunLoop::main().run(kDeadline, [&] { return outcome->done; }))
            << "no answer for " << url;
        return outcome;
    }
};

struct HttpCase {
    const char* name;
    const char* path;
    std::size_t maxBytes;
    const char* body;   // expected body, or nothing for a failure
    const char* error;  // words the failure says
};

void PrintTo(const HttpCase& c, std::ostream* out) {
    *out << c.name;
}

class DataLoaderHttpTest : public DataLoaderTest, public testing::WithParamInterface<HttpCase> {
protected:
    static void SetUpTestSuite() { server = new PageServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static PageServer* server;
};

PageServer* DataLoaderHttpTest::server = nullptr;

TEST_P(DataLoaderHttpTest, EndsAsExpected) {
    const HttpCase& c = GetParam();
    LoadLimits limits;
    limits.maxBytes = c.maxBytes;
    auto outcome = load(server->url(c.path), limits);
    ASSERT_TRUE(outcome->result);
    EXPECT_TRUE(outcome->onLoopThread);
    const auto& result = *outcome->result;
    if (c.body) {
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ(result.value(), c.body);
    } else {
        ASSERT_FALSE(result);
        EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
    }
}

const std::string k1000(1000, 'x');
const std::string k1000Chunked(1000, 'y');

INSTANTIATE_TEST_SUITE_P(
    Cases, DataLoaderHttpTest,
    testing::Values(HttpCase{"body", "/body", 1000, "hello", nullptr},
                    HttpCase{"emptyBody", "/empty", 1000, "", nullptr},
                    HttpCase{"notFound", "/status/404", 1000, nullptr, "HTTP status 404"},
                    HttpCase{"serverError", "/status/500", 1000, nullptr, "HTTP status 500"},
                    HttpCase{"forbidden", "/status/403", 1000, nullptr, "HTTP status 403"},
                    HttpCase{"exactlyTheLimit", "/bytes/1000", 1000, k1000.c_str(), nullptr},
                    HttpCase{"announcedTooLarge", "/bytes/1001", 1000, nullptr, "too large"},
                    HttpCase{"muchTooLarge", "/bytes/5000000", 1000, nullptr, "too large"},
                    HttpCase{"chunkedAtTheLimit", "/chunked/1000", 1000, k1000Chunked.c_str(),
                             nullptr},
                    HttpCase{"chunkedTooLarge", "/chunked/50000", 1000, nullptr, "too large"},
                    HttpCase{"fiveRedirects", "/hops/5", 1000, "arrived", nullptr},
                    HttpCase{"sixRedirects", "/hops/6", 1000, nullptr, "too many redirects"},
                    HttpCase{"redirectToAFile", "/to-file", 1000, nullptr, "refused scheme"},
                    HttpCase{"redirectToFtp", "/to-ftp", 1000, nullptr, "refused scheme"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DataLoaderTest, OnlyWebAddressesAreFetched) {
    PageServer server;
    const std::string port = std::to_string(server.port());
    const std::string refused[] = {
        "file:///etc/passwd",
        "ftp://127.0.0.1:" + port + "/body",
        "gopher://127.0.0.1:" + port + "/body",
        "dict://127.0.0.1:" + port + "/body",
        "javascript:alert(1)",
        "127.0.0.1:" + port + "/body",
        "http:/127.0.0.1:" + port + "/body",
        "httpx://127.0.0.1:" + port + "/body",
        "",
        "not a url",
    };
    for (const auto& url : refused) {
        SCOPED_TRACE(url);
        auto outcome = load(url);
        ASSERT_TRUE(outcome->result);
        EXPECT_FALSE(*outcome->result);
        EXPECT_TRUE(outcome->onLoopThread);
        const std::string& error = outcome->result->error();
        EXPECT_TRUE(error.find("refused scheme") != std::string::npos ||
                    error.find("not a valid address") != std::string::npos)
            << error;
    }
    EXPECT_EQ(server.hits(), 0);
    // The scheme's letter case does not matter.
    auto outcome = load("HTTP://127.0.0.1:" + port + "/body");
    ASSERT_TRUE(outcome->result && *outcome->result) << outcome->result->error();
    EXPECT_EQ(outcome->result->value(), "hello");
}

TEST_F(DataLoaderTest, NulByteInTheAddressIsRefused) {
    std::string url("http://127.0.0.1:1/body");
    url.insert(10, 1, '\0');
    auto outcome = load(url);
    ASSERT_TRUE(outcome->result);
    EXPECT_NE(outcome->result->error().find("NUL"), std::string::npos);
}

TEST_F(DataLoaderTest, ASilentServerEndsInATimeOut) {
    SilentServer silent;
    ASSERT_GT(silent.port(), 0);
    LoadLimits limits;
    limits.connectTimeoutSeconds = 0.5;
    limits.totalTimeoutSeconds = 0.5;
    auto outcome = load("http://127.0.0.1:" + std::to_string(silent.port()) + "/", limits);
    ASSERT_TRUE(outcome->result);
    ASSERT_FALSE(*outcome->result);
    EXPECT_NE(outcome->result->error().find("timed out after 0.5 s"), std::string::npos)
        << outcome->result->error();
}

TEST_F(DataLoaderTest, AClosedPortIsRefused) {
    int port = test_sockets::closedLoopbackPort();
    ASSERT_GT(port, 0);
    auto outcome = load("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(outcome->result);
    ASSERT_FALSE(*outcome->result);
    EXPECT_NE(outcome->result->error().find("connection refused"), std::string::npos)
        << outcome->result->error();
}

TEST_F(DataLoaderTest, ManyLoadsAtOnceEachAnswerOnce) {
    PageServer server;
    constexpr std::size_t kLoads = 20;
    auto answers = std::make_shared<std::vector<std::string>>();
    for (std::size_t i = 0; i < kLoads; ++i)
        DataLoader::load(server.url(i % 2 ? "/body" : "/status/404"), {},
                         [answers](Result<std::string> result) {
                             answers->push_back(result ? result.value() : result.error());
                         });
    ASSERT_TRUE(RunLoop::main().run(kDeadline, [&] { return answers->size() == kLoads; }));
    auto count = [&](const char* answer) {
        return static_cast<std::size_t>(std::count(answers->begin(), answers->end(), answer));
    };
    EXPECT_EQ(count("hello"), kLoads / 2);
    EXPECT_EQ(count("HTTP status 404"), kLoads / 2);
}

}  // namespace
