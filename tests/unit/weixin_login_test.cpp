// The WeChat login, in-process on the scripted engine with the WeChat
// stand-in and a real local WeChat API on 127.0.0.1: the completion for each
// answer of WeChat, the token and profile replies as WeChat's API may give
// them, a server that never answers, the page call and its reload, the
// refusal for pages of other sites, for a main-frame load under way and for
// frames of other sites, and the login state: fresh for each login, and only
// the answer that carries it, once, is taken.
#include <gtest/gtest.h>

#include <set>

#include "../common/Sockets.h"
#include "CommandChannelSupport.h"
#include "WeChatTestSupport.h"
#include "platform/services/VendorSheet.h"
#include "share/WeixinShareHandler.h"
#include "web/JavaScriptText.h"

using namespace testing_support;

namespace {

using app::WeixinShareHandler;
using services::WeChatChoice;
using services::WeChatClient;

class WeixinLoginTest : public CommandChannelTest {
protected:
    void SetUp() override {
        CommandChannelTest::SetUp();
        // Transfers that earlier tests left under way finish first: the
        // global queue's threads are few.
        foundation::GlobalQueue::defaultPriority().waitIdle();
        WeixinShareHandler::resetShared();
        WeixinShareHandler::setFetchLimits({10, 20, 1024 * 1024});
        app::config().weChatAPI = api.url();
        engine::ScriptedEngine::setAnswersScriptsLater(false);
    }
    void TearDown() override {
        // Transfers still under way finish before the next test's servers.
        foundation::GlobalQueue::defaultPriority().waitIdle();
        foundation::RunLoop::main().runPending();
        WeixinShareHandler::resetShared();
        CommandChannelTest::TearDown();
    }

    // The page scripts that start with "javascript:getLogin(".
    std::vector<std::string> loginScripts() const {
        std::vector<std::string> found;
        for (const auto& script : engineOf(*root).evaluatedScripts())
            if (script.rfind("javascript:getLogin(", 0) == 0) found.push_back(script);
        return found;
    }
    // Taps the confirm or refuse button of WeChat's authorisation screen.
    void tapAuthorisationScreen(bool approve) {
        auto screens = viewsOnScreen("WeChatAuthorizationScreen");
        ASSERT_EQ(screens.size(), 1u);
        auto sheet = std::dynamic_pointer_cast<services::VendorSheet>(screens[0]);
        ASSERT_TRUE(sheet);
        auto button = std::dynamic_pointer_cast<ui::Control>(approve ? sheet->confirmButton()
                                                                     : sheet->refuseButton());
        ASSERT_TRUE(button);
        button->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
    }
    // The state of the last login request sent to WeChat.
    static std::string lastLoginState() {
        const std::string start = "wechat.sendReq(auth scope snsapi_userinfo state ";
        std::string state;
        for (const auto& call : services::CallRecorder::calls())
            if (call.rfind(start, 0) == 0 && call.back() == ')')
                state = call.substr(start.size(), call.size() - start.size() - 1);
        return state;
    }
    // WeChat's answer to a login as its return URL brings it.
    static std::string loginAnswer(const std::string& code, const std::string& state) {
        return app::config().weChatAppId + "://oauth?errCode=0&code=" + code + "&state=" + state;
    }
    bool loggedStartingWith(const std::string& start) const {
        for (const auto& line : foundation::Log::lines())
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }

    WeChatApiServer api;
};

TEST_F(WeixinLoginTest, CompletionForEachAnswerOfWeChat) {
    struct Case {
        const char* what;
        std::int32_t errCode;
        bool completionStored;
        int expectedCalls;
        bool expectProfile;
        std::size_t tokenRequests;
    };
    const Case cases[] = {
        {"granted: the profile", 0, true, 1, true, 1},
        {"refused: null", -4, true, 1, false, 0},
        {"cancelled: null", -2, true, 1, false, 0},
        {"no completion stored: nothing", 0, false, 0, false, 0},
    };
    std::size_t requestsBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto handler = WeixinShareHandler::sharedHandler();
        int calls = 0;
        std::optional<nlohmann::json> received;
        handler->logincallback = nullptr;
        if (c.completionStored)
            handler->logincallback = [&](const std::optional<nlohmann::json>& profile) {
                ++calls;
                received = profile;
            };
        handler->getWeixinInfowithErrCode(c.errCode, std::string("CODE"));
        if (c.expectedCalls) {
            ASSERT_TRUE(runUntil([&] { return calls > 0; }))
                << testing::PrintToString(foundation::Log::lines());
        }
        foundation::GlobalQueue::defaultPriority().waitIdle();
        foundation::RunLoop::main().runPending();
        EXPECT_EQ(calls, c.expectedCalls);
        EXPECT_EQ(received.has_value(), c.expectProfile);
        if (c.expectProfile) {
            EXPECT_EQ((*received)["unionid"], "UNION");
        }
        EXPECT_EQ(api.tokenParams().size(), requestsBefore + c.tokenRequests);
        requestsBefore = api.tokenParams().size();
    }
    // The token request carries the compiled-in identifiers and the code.
    auto token = api.tokenParams().at(0);
    EXPECT_EQ(WeChatApiServer::param(token, "appid"), app::config().weChatAppId);
    EXPECT_EQ(WeChatApiServer::param(token, "secret"), app::config().weChatAppSecret);
    EXPECT_EQ(WeChatApiServer::param(token, "code"), "CODE");
    EXPECT_EQ(WeChatApiServer::param(token, "grant_type"), "authorization_code");
    auto profile = api.profileParams().at(0);
    EXPECT_EQ(WeChatApiServer::param(profile, "access_token"), "TOKEN");
    EXPECT_EQ(WeChatApiServer::param(profile, "openid"), "OPENID");
}

TEST_F(WeixinLoginTest, TokenAndProfileRepliesAsWeChatMayGiveThem) {
    struct Case {
        const char* what;
        std::string tokenReply;
        std::string profileReply;
        std::string tokenSent, openidSent;  // what the profile request carried
        bool profileGiven;
    };
    const Case cases[] = {
        {"no access_token: the profile request still goes, with the null text",
         R"({"openid":"O1"})", R"({"unionid":"U"})", "(null)", "O1", true},
        {"token reply no JSON: both values null", "<html>busy</html>", R"({"unionid":"U"})",
         "(null)", "(null)", true},
        {"WeChat's error object: still a profile request", R"({"errcode":40029})",
         R"({"errcode":40001})", "(null)", "(null)", true},
        {"profile reply no JSON: the completion gets null", R"({"access_token":"T","openid":"O"})",
         "not json {", "T", "O", false},
        {"profile reply a JSON array: no profile", R"({"access_token":"T","openid":"O"})", "[1,2]",
         "T", "O", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        api.tokenReply = c.tokenReply;
        api.profileReply = c.profileReply;
        auto before = api.profileParams().size();
        bool called = false;
        std::optional<nlohmann::json> received;
        auto handler = WeixinShareHandler::sharedHandler();
        handler->logincallback = [&](const std::optional<nlohmann::json>& profile) {
            called = true;
            received = profile;
        };
        handler->getWeixinInfowithErrCode(0, std::string("C"));
        ASSERT_TRUE(runUntil([&] { return called; }));
        ASSERT_EQ(api.profileParams().size(), before + 1);
        auto sent = api.profileParams().back();
        EXPECT_EQ(WeChatApiServer::param(sent, "access_token"), c.tokenSent);
        EXPECT_EQ(WeChatApiServer::param(sent, "openid"), c.openidSent);
        EXPECT_EQ(received.has_value(), c.profileGiven);
    }
}

TEST_F(WeixinLoginTest, AnErrorStatusStillBringsItsReply) {
    // The replies' bodies are read whatever the status, as for any other
    // reply: a token error still leads to the profile request, and a
    // profile that comes with an error status still reaches the login.
    for (int status : {400, 404, 500}) {
        SCOPED_TRACE(status);
        api.replyStatus = status;
        auto before = api.profileParams().size();
        std::optional<std::optional<nlohmann::json>> received;
        auto handler = WeixinShareHandler::sharedHandler();
        handler->logincallback = [&](const std::optional<nlohmann::json>& profile) {
            received = profile;
        };
        handler->getWeixinInfowithErrCode(0, std::string("C"));
        ASSERT_TRUE(runUntil([&] { return received.has_value(); }));
        ASSERT_EQ(api.profileParams().size(), before + 1);
        EXPECT_EQ(WeChatApiServer::param(api.profileParams().back(), "access_token"), "TOKEN");
        ASSERT_TRUE(received->has_value());
        EXPECT_EQ((**received)["unionid"], "UNION");
    }
}

TEST_F(WeixinLoginTest, ADeadServerEndsInTheFailurePathAfterTheTimeOuts) {
    // A server that takes connections and never answers.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 16), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    app::config().weChatAPI = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    WeixinShareHandler::setFetchLimits({1, 1, 1024});

    auto handler = WeixinShareHandler::sharedHandler();
    int calls = 0;
    handler->logincallback = [&](const std::optional<nlohmann::json>&) { ++calls; };
    foundation::Log::clear();
    handler->getWeixinInfowithErrCode(0, std::string("C"));
    ASSERT_TRUE(runUntil(
        [&] { return loggedStartingWith("WeChat login: the token request failed: timed out"); }));
    handler->getUserInfoWithTokenId("T", "O");
    ASSERT_TRUE(runUntil(
        [&] { return loggedStartingWith("WeChat login: the profile request failed: timed out"); }));
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(calls, 0);
    // The same against a port where nothing listens.
    app::config().weChatAPI =
        "http://127.0.0.1:" + std::to_string(test_sockets::closedLoopbackPort());
    handler->getWeixinInfowithErrCode(0, std::string("C"));
    ASSERT_TRUE(runUntil([&] {
        return loggedStartingWith("WeChat login: the token request failed: connection refused");
    }));
    EXPECT_EQ(calls, 0);
    ::close(fd);
}

TEST_F(WeixinLoginTest, ThePageGetsTheProfileThenReloads) {
    api.profileReply =
        R"({"unionid":"U-1","nickname":"阿\"Q\"\\","headimgurl":"http://img.test/a.png"})";
    WeChatClient::setAuthorizationChoice(WeChatChoice::Approve);
    int reloads = engineOf(*root).reloadCount();
    EXPECT_FALSE(send("qrlncall://app_share_login"));
    EXPECT_EQ(services::CallRecorder::calls().back(),
              "wechat.sendReq(auth scope snsapi_userinfo state " + lastLoginState() + ")");
    ASSERT_TRUE(runUntil([&] { return !loginScripts().empty(); }));
    EXPECT_EQ(loginScripts(),
              std::vector<std::string>{
                  R"(javascript:getLogin("U-1","阿\"Q\"\\","http://img.test/a.png"))"});
    EXPECT_EQ(engineOf(*root).reloadCount(), reloads + 1);
    EXPECT_TRUE(logHas("用户的昵称 = 阿\"Q\"\\"));
    EXPECT_TRUE(logHas("unionid = U-1"));
    EXPECT_TRUE(logHas("headimgurl = http://img.test/a.png"));
    // The answer came back through the application's return-URL route.
    auto calls = services::CallRecorder::calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind(
                   "share.handleOpenURL(" + app::config().weChatAppId + "://oauth?errCode=0&code=",
                   0) == 0;
    })) << testing::PrintToString(calls);
}

TEST_F(WeixinLoginTest, NoPageCallAndNoReloadWithoutAProfile) {
    struct Case {
        const char* what;
        WeChatChoice choice;
        std::string profileReply;
        std::string logLine;  // a line that shows the login has ended
    };
    const Case cases[] = {
        {"denied", WeChatChoice::Deny, "{}", "WeChat login: refused (errCode -4)"},
        {"profile no JSON", WeChatChoice::Approve, "<html>",
         "WeChat login: the profile reply is no JSON: <html>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        foundation::Log::clear();
        api.profileReply = c.profileReply;
        WeChatClient::setAuthorizationChoice(c.choice);
        int reloads = engineOf(*root).reloadCount();
        EXPECT_FALSE(send("qrlncall://app_share_login"));
        ASSERT_TRUE(runUntil([&] { return logHas(c.logLine); }));
        foundation::GlobalQueue::defaultPriority().waitIdle();
        foundation::RunLoop::main().runPending();
        EXPECT_TRUE(loginScripts().empty());
        EXPECT_EQ(engineOf(*root).reloadCount(), reloads);
    }
}

TEST_F(WeixinLoginTest, PagesOfOtherSitesGetNoLogin) {
    WeChatClient::setAuthorizationChoice(WeChatChoice::Ask);
    for (const std::string page : {"http://other.test/login.html", "http://127.0.0.2:9/",
                                   "about:blank", "data:text/html,x"}) {
        SCOPED_TRACE(page);
        root->webView->loadRequest({page, "GET"});
        services::CallRecorder::clear();
        foundation::Log::clear();
        EXPECT_FALSE(send("qrlncall://app_share_login"));
        EXPECT_TRUE(services::CallRecorder::calls().empty());
        EXPECT_EQ(countOnScreen("WeChatAuthorizationScreen"), 0u);
        EXPECT_TRUE(loggedStartingWith("app_share_login: refused for the page \"" + page + "\""))
            << testing::PrintToString(foundation::Log::lines());
    }
    // The site's own page asks WeChat, whose screen waits for a tap.
    root->webView->loadRequest({app::config().siteRootURL + "account.html", "GET"});
    EXPECT_FALSE(send("qrlncall://app_share_login"));
    EXPECT_EQ(countOnScreen("WeChatAuthorizationScreen"), 1u);
}

TEST_F(WeixinLoginTest, TheAuthorisationScreenAnswersWithTheTappedButton) {
    WeChatClient::setAuthorizationChoice(WeChatChoice::Ask);
    for (bool approve : {false, true}) {
        SCOPED_TRACE(approve ? "approve" : "refuse");
        int reloads = engineOf(*root).reloadCount();
        EXPECT_FALSE(send("qrlncall://app_share_login"));
        tapAuthorisationScreen(approve);
        EXPECT_EQ(countOnScreen("WeChatAuthorizationScreen"), 0u);
        if (approve) {
            ASSERT_TRUE(runUntil([&] { return !loginScripts().empty(); }));
            EXPECT_EQ(engineOf(*root).reloadCount(), reloads + 1);
        } else {
            ASSERT_TRUE(runUntil([&] { return logHas("WeChat login: refused (errCode -4)"); }));
            EXPECT_TRUE(loginScripts().empty());
            EXPECT_EQ(engineOf(*root).reloadCount(), reloads);
        }
    }
}

TEST_F(WeixinLoginTest, WeChatsOwnRequestsShowAnAlert) {
    WeixinShareHandler::sharedHandler();
    const std::string id = app::config().weChatAppId;
    struct Case {
        std::string url;
        std::string title;
        std::string message;
    };
    const Case cases[] = {
        {id + "://request?kind=launch", "从微信启动", "这是从微信启动的消息"},
        {id + "://request?kind=content", "微信请求App提供内容",
         "微信请求App提供内容，App要调用sendResp:GetMessageFromWXResp返回给微信"},
        {id + "://request?kind=show&title=T&description=D&extInfo=E&thumbLength=12",
         "微信请求App显示内容", "标题：T \n内容：D \n附带信息：E \n缩略图:12 bytes\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_TRUE(ui::Application::shared().handleIncomingURL(c.url));
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->title(), c.title);
        EXPECT_EQ(alerts[0]->message(), c.message);
        EXPECT_EQ(alerts[0]->buttonTitles(), std::vector<std::string>{"OK"});
        alerts[0]->removeFromSuperview();
    }
    EXPECT_FALSE(ui::Application::shared().handleIncomingURL(id + "://request?kind=unknown"));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST_F(WeixinLoginTest, OnlyTheAnswerToTheLoginUnderWayIsTaken) {
    // WeChat's answers come back as URLs that any program may open: each
    // step hands one to the application as the system would.
    WeChatClient::setAuthorizationChoice(WeChatChoice::Ask);
    WeixinShareHandler::sharedHandler();
    auto answer = [&](const std::string& url) {
        foundation::Log::clear();
        EXPECT_TRUE(ui::Application::shared().handleIncomingURL(url));
        foundation::GlobalQueue::defaultPriority().waitIdle();
        foundation::RunLoop::main().runPending();
    };

    // No login ever asked for: a code is not exchanged.
    answer(loginAnswer("FORGED", "123"));
    EXPECT_TRUE(loggedStartingWith("WeChat login: an answer with no login waiting, dropped"));
    EXPECT_TRUE(api.tokenParams().empty());

    // A login the user refused waits for nothing more.
    EXPECT_FALSE(send("qrlncall://app_share_login"));
    const std::string refusedState = lastLoginState();
    tapAuthorisationScreen(false);
    ASSERT_TRUE(runUntil([&] { return logHas("WeChat login: refused (errCode -4)"); }));
    for (const std::string& state : {refusedState, std::string("123")}) {
        SCOPED_TRACE(state);
        answer(loginAnswer("FORGED", state));
        EXPECT_TRUE(loggedStartingWith("WeChat login: an answer with no login waiting, dropped"));
    }
    EXPECT_TRUE(api.tokenParams().empty());

    // While a login waits, an answer with another state is dropped and the
    // login goes on waiting; its own answer is taken, once.
    EXPECT_FALSE(send("qrlncall://app_share_login"));
    const std::string state = lastLoginState();
    EXPECT_NE(state, refusedState);
    for (const std::string& other : {std::string("123"), std::string(""), refusedState,
                                     state.substr(0, state.size() - 1), state + "0"}) {
        SCOPED_TRACE(other);
        answer(loginAnswer("FORGED", other));
        EXPECT_TRUE(loggedStartingWith(
            "WeChat login: an answer with another state than the login's, dropped"));
    }
    EXPECT_TRUE(api.tokenParams().empty());
    answer(loginAnswer("GOOD", state));
    ASSERT_TRUE(runUntil([&] { return !loginScripts().empty(); }));
    ASSERT_EQ(api.tokenParams().size(), 1u);
    EXPECT_EQ(WeChatApiServer::param(api.tokenParams()[0], "code"), "GOOD");
    answer(loginAnswer("GOOD", state));
    EXPECT_TRUE(loggedStartingWith("WeChat login: an answer with no login waiting, dropped"));
    EXPECT_EQ(api.tokenParams().size(), 1u);
    EXPECT_EQ(loginScripts().size(), 1u);
    tapAuthorisationScreen(true);  // the first login's screen is still up
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(api.tokenParams().size(), 1u);
}

TEST_F(WeixinLoginTest, EachLoginSendsAFreshRandomState) {
    WeChatClient::setAuthorizationChoice(WeChatChoice::Deny);
    std::set<std::string> states;
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(send("qrlncall://app_share_login"));
        std::string state = lastLoginState();
        EXPECT_EQ(state.size(), 32u);
        EXPECT_EQ(state.find_first_not_of("0123456789abcdef"), std::string::npos) << state;
        states.insert(state);
    }
    EXPECT_EQ(states.size(), 8u);
}

TEST_F(WeixinLoginTest, OnlyTheSitesCommittedDocumentWithFramesOfTheSiteGetsALogin) {
    using Frames = std::vector<engine::FrameDocument>;
    const std::string site = app::config().siteRootURL;  // http://127.0.0.1:9/
    const std::string other = "http://other.test/login.html";
    const Frames none;
    const Frames ownFrames = {{"http://127.0.0.1:9", site + "frame.html"},
                              {"http://127.0.0.1:9", "about:blank"}};
    const Frames foreignFrame = {{"http://127.0.0.1:9", site + "f.html"},
                                 {"http://other.test", other}};
    const Frames dataFrame = {{"null", "data:text/html,x"}};
    const Frames silentFrame = {{"http://127.0.0.1:9", ""}, {"", ""}};
    const Frames silentForeignFrame = {{"https://ads.other.test", "https://ads.other.test/x"}};
    struct Case {
        const char* what;
        std::string committed;
        std::optional<std::string> loading;  // a main-frame load under way
        Frames reported;                     // subframes that have reported
        std::optional<Frames> surveyed;      // the survey's answer; nothing: it fails
        std::string refusal;                 // the log line's end; empty: the login starts
    };
    const Case cases[] = {
        {"another site's page while a load toward the site waits", other, site + "slow", none, none,
         "the WeChat login is only for pages of the site " + site},
        {"the site's page while a load of another page waits", site + "a.html", other, none, none,
         "the load of \"" + other + "\" is under way"},
        {"the site's page while a load of its own waits", site + "a.html", site + "b.html", none,
         none, "the load of \"" + site + "b.html\" is under way"},
        {"a frame of another site", site, std::nullopt, foreignFrame, foreignFrame,
         "it holds the frame \"" + other + "\" of http://other.test, not of the site " + site},
        {"a data: frame", site, std::nullopt, dataFrame, dataFrame,
         "it holds the frame \"data:text/html,x\" of null, not of the site " + site},
        {"a frame that only the survey finds", site, std::nullopt, none, silentFrame,
         "it holds a frame whose document cannot be told (\"\")"},
        {"a frame of another site that only the survey finds", site, std::nullopt, none,
         silentForeignFrame,
         "it holds the frame \"https://ads.other.test/x\" of https://ads.other.test, not of the "
         "site " +
             site},
        {"a page that cannot be surveyed", site, std::nullopt, none, std::nullopt,
         "its frames cannot be told"},
        {"frames of the site: the login starts", site + "account.html", std::nullopt, ownFrames,
         ownFrames, ""},
    };
    WeChatClient::setAuthorizationChoice(WeChatChoice::Ask);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& engine = engineOf(*root);
        root->webView->loadRequest({c.committed, "GET"});
        if (c.loading) engine.beginMainFrameLoad(*c.loading);
        engine.setSubframeDocuments(c.reported);
        engine.setSurveyAnswer(c.surveyed);
        services::CallRecorder::clear();
        foundation::Log::clear();
        EXPECT_FALSE(send("qrlncall://app_share_login"));
        if (c.refusal.empty()) {
            EXPECT_EQ(countOnScreen("WeChatAuthorizationScreen"), 1u);
        } else {
            EXPECT_TRUE(services::CallRecorder::calls().empty());
            EXPECT_EQ(countOnScreen("WeChatAuthorizationScreen"), 0u);
            EXPECT_TRUE(logHas("app_share_login: refused for the page \"" + c.committed +
                               "\": " + c.refusal))
                << testing::PrintToString(foundation::Log::lines());
        }
        if (c.loading) engine.commitMainFrameLoad();
        for (const auto& screen : viewsOnScreen("WeChatAuthorizationScreen"))
            screen->removeFromSuperview();
    }
}

TEST_F(WeixinLoginTest, TheProfileGoesOnlyToTheSitesDocumentOnScreenWhenItComes) {
    const std::string site = app::config().siteRootURL;
    struct Case {
        const char* what;
        std::function<void(engine::ScriptedEngine&)> meanwhile;  // while WeChat asks the user
        std::string refusal;
    };
    const Case cases[] = {
        {"another site's page committed",
         [](engine::ScriptedEngine& e) {
             e.loadRequest({"http://other.test/", "GET"});
         },
         "app_share_login: profile not given for the page \"http://other.test/\": the WeChat "
         "login is only for pages of the site " +
             site},
        {"a load under way", [&](engine::ScriptedEngine& e) { e.beginMainFrameLoad(site + "x"); },
         "app_share_login: profile not given for the page \"" + site + "\": the load of \"" + site +
             "x\" is under way"},
        {"still the site's page", [](engine::ScriptedEngine&) {}, ""},
    };
    WeChatClient::setAuthorizationChoice(WeChatChoice::Ask);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& engine = engineOf(*root);
        root->webView->loadRequest({site, "GET"});
        auto scriptsBefore = loginScripts().size();
        EXPECT_FALSE(send("qrlncall://app_share_login"));
        c.meanwhile(engine);
        foundation::Log::clear();
        tapAuthorisationScreen(true);
        ASSERT_TRUE(runUntil([&] { return logHas("unionid = UNION") || logHas(c.refusal); }))
            << testing::PrintToString(foundation::Log::lines());
        if (c.refusal.empty()) {
            EXPECT_EQ(loginScripts().size(), scriptsBefore + 1);
        } else {
            EXPECT_TRUE(logHas(c.refusal));
            EXPECT_EQ(loginScripts().size(), scriptsBefore);
        }
        engine.commitMainFrameLoad();
    }
}

}  // namespace
