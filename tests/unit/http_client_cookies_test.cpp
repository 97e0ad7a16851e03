// The HTTP client's requests carry the cookies that the web views hold for
// their address, read from the installed engine's store (the scripted one)
// before the transfer leaves: the search request, a plain GET and both
// network helpers, against a real server on 127.0.0.1 that records the
// headers it gets. The host the cookies belong to gets them; another host
// (localhost, the same server) gets none. A store that answers late holds
// the request back until it answers; one that never answers lets it go
// without cookies after a short wait.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "SearchTestSupport.h"
#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/foundation/HTTPClient.h"
#include "support/NetWork.h"
#include "support/NetWorking.h"

using engine::ScriptedEngine;
using foundation::HTTPClient;
using foundation::RunLoop;

namespace {

const std::string kSiteCookie = "demo_session=s1; theme=dark";

struct Seen {
    std::string method, path, cookie;
    std::optional<std::string> contentType;  // nothing when the header is absent
    bool stray = false;                      // a header that a cookie smuggled in
};

class HTTPClientCookiesTest : public testing_support::SearchScreenTest {
protected:
    void SetUp() override {
        SearchScreenTest::SetUp();
        ScriptedEngine::resetCookies();
        ScriptedEngine::setCookieHeaderForHost("127.0.0.1", kSiteCookie);
        auto record = [this](const httplib::Request& request, httplib::Response& reply) {
            Seen seen{request.method, request.path, request.get_header_value("Cookie"),
                      std::nullopt, request.has_header("X-Smuggled")};
            if (request.has_header("Content-Type"))
                seen.contentType = request.get_header_value("Content-Type");
            {
                std::lock_guard lock(seenMutex_);
                seen_.push_back(std::move(seen));
            }
            reply.set_content(R"({"status":1,"data":[]})", "application/json");
        };
        site.routes().Get("/json", record);
        site.routes().Get("/ajax/searchShenqis", record);
        site.routes().Post("/qrlnstore/api/qiniu/getToken", record);
        site.start();
    }
    void TearDown() override {
        NetWork::shareNetWork()->Block = nullptr;
        ScriptedEngine::setHoldsCookieAnswers(false);
        ScriptedEngine::resetCookies();
        SearchScreenTest::TearDown();
    }

    // The site's server under a host name: the same server answers both.
    std::string at(const std::string& host, const std::string& path) const {
        return "http://" + host + ":" + std::to_string(site.port()) + path;
    }

    std::vector<Seen> seen() {
        std::lock_guard lock(seenMutex_);
        return seen_;
    }

    // Turns the main loop (without moving its clock) until `done` or a
    // deadline.
    static bool pumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 4000; ++i) {
            RunLoop::main().runPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // A GET through a fresh client; true once its answer has come.
    static std::shared_ptr<bool> clientGET(const std::string& url) {
        auto answered = std::make_shared<bool>(false);
        HTTPClient::create()->GET(
            url, [answered](const nlohmann::json&) { *answered = true; },
            [answered](const foundation::Error&) { *answered = true; });
        return answered;
    }

    testing_support::LocalHttpServer site;

private:
    std::mutex seenMutex_;
    std::vector<Seen> seen_;
};

enum class Sender { Search, ClientGET, SharedGET, TokenPOST };

struct CookieCase {
    const char* name;
    Sender sender;
    const char* host;
    std::string cookie;  // what the server gets
};

TEST_F(HTTPClientCookiesTest, EachRequestCarriesTheCookiesOfItsOwnHostOnly) {
    const CookieCase cases[] = {
        {"search", Sender::Search, "127.0.0.1", kSiteCookie},
        {"searchElsewhere", Sender::Search, "localhost", ""},
        {"clientGET", Sender::ClientGET, "127.0.0.1", kSiteCookie},
        {"clientGETElsewhere", Sender::ClientGET, "localhost", ""},
        {"sharedGET", Sender::SharedGET, "127.0.0.1", kSiteCookie},
        {"tokenPOST", Sender::TokenPOST, "127.0.0.1", kSiteCookie},
        {"tokenPOSTElsewhere", Sender::TokenPOST, "localhost", ""},
    };
    auto screen = openSearch();
    ASSERT_TRUE(screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t before = seen().size();
        std::size_t queriesBefore = ScriptedEngine::cookieQueries().size();
        switch (c.sender) {
            case Sender::Search:
                app::config().siteRootURL = at(c.host, "/");
                ASSERT_TRUE(search(*screen, "abc"));
                break;
            case Sender::ClientGET: {
                auto answered = clientGET(at(c.host, "/json"));
                ASSERT_TRUE(pumpUntil([&] { return *answered; }));
                break;
            }
            case Sender::SharedGET: {
                bool answered = false;
                NetWork::shareNetWork()->Block = [&](const NetWork::Result&) { answered = true; };
                NetWork::shareNetWork()->loadDatawithUrl(at(c.host, "/json"));
                ASSERT_TRUE(pumpUntil([&] { return answered; }));
                NetWork::shareNetWork()->Block = nullptr;
                break;
            }
            case Sender::TokenPOST: {
                app::config().uploadTokenAPI = at(c.host, "/qrlnstore/api/");
                bool answered = false;
                auto helper = NetWorking::create();
                helper->QiNBlock = [&](const NetWorking::Result&) { answered = true; };
                helper->loadQ1NiuaDataAcessKey(std::string("ak"), std::string("sk"));
                ASSERT_TRUE(pumpUntil([&] { return answered; }));
                break;
            }
        }
        auto got = seen();
        ASSERT_EQ(got.size(), before + 1);
        EXPECT_EQ(got.back().cookie, c.cookie);
        // The store was asked for the request's own address.
        auto queries = ScriptedEngine::cookieQueries();
        ASSERT_EQ(queries.size(), queriesBefore + 1);
        EXPECT_EQ(queries.back().rfind(at(c.host, got.back().path), 0), 0u) << queries.back();
        // The token request has all its data in the address: no body, so
        // no Content-Type, JSON encoding or not.
        if (c.sender == Sender::TokenPOST) {
            EXPECT_EQ(got.back().method, "POST");
            EXPECT_FALSE(got.back().contentType) << *got.back().contentType;
        }
    }
}

TEST_F(HTTPClientCookiesTest, ALateStoreHoldsTheRequestBackUntilItAnswers) {
    ScriptedEngine::setHoldsCookieAnswers(true);
    auto answered = clientGET(at("127.0.0.1", "/json"));
    RunLoop::main().runPending();
    // Asked, and nothing has left: the transfer starts with the answer.
    ASSERT_EQ(ScriptedEngine::cookieQueries().size(), 1u);
    EXPECT_TRUE(seen().empty());
    EXPECT_FALSE(*answered);
    ScriptedEngine::releaseHeldCookieAnswers();
    ASSERT_TRUE(pumpUntil([&] { return *answered; }));
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].cookie, kSiteCookie);
    // The wait for the store was called off with the answer.
    RunLoop::main().advance(HTTPClient::kCookieWaitSeconds + 1);
    EXPECT_FALSE(logHas("HTTPClient: GET " + at("127.0.0.1", "/json") +
                        ": no cookies after 2 s; "
                        "sent without them"));
}

TEST_F(HTTPClientCookiesTest, AStoreThatNeverAnswersLetsTheRequestGoWithoutCookies) {
    ScriptedEngine::setHoldsCookieAnswers(true);
    auto answered = clientGET(at("127.0.0.1", "/json"));
    RunLoop::main().advance(HTTPClient::kCookieWaitSeconds - 0.5);
    EXPECT_TRUE(seen().empty()) << "left before the wait was over";
    RunLoop::main().advance(0.5);
    ASSERT_TRUE(pumpUntil([&] { return *answered; }));
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].cookie, "");
    EXPECT_TRUE(logHas("HTTPClient: GET " + at("127.0.0.1", "/json") +
                       ": no cookies after 2 s; sent without them"));
    // The late answer changes nothing and sends nothing more.
    ScriptedEngine::releaseHeldCookieAnswers();
    RunLoop::main().runPending();
    EXPECT_EQ(site.hits(), 1);
}

TEST_F(HTTPClientCookiesTest, CookiesWithALineBreakAreLeftOut) {
    ScriptedEngine::setCookieHeaderForHost("127.0.0.1", "a=1\r\nX-Smuggled: 1");
    auto answered = clientGET(at("127.0.0.1", "/json"));
    ASSERT_TRUE(pumpUntil([&] { return *answered; }));
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].cookie, "");
    EXPECT_FALSE(seen()[0].stray);
    EXPECT_TRUE(logHas("HTTPClient: GET " + at("127.0.0.1", "/json") +
                       ": cookies with a line break; sent without them"));
}

}  // namespace
