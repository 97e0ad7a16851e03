#include <gtest/gtest.h>

#include <regex>

#include "AppTestSupport.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

using namespace testing_support;

class LaunchTest : public AppTest {};

TEST_F(LaunchTest, ServicesStartInOrderAndTheAgentComesFirst) {
    launch();
    const auto calls = services::CallRecorder::calls();
    const auto& c = app::config();
    const std::vector<std::string> expected = {
        "push.startWithAppkey(" + c.serviceAppKey + ", {})",
        "push.registerForRemoteNotifications()",
        "push.setAutoAlert(NO)",
        "push.setLogEnabled(YES)",
        "analytics.startWithAppkey(" + c.serviceAppKey + ", 1, \"\")",
        "wechat.registerApp(" + c.weChatAppId + ")",
        "update.checkWithAppkey(" + c.serviceAppKey + ", \"\")",
        "share.setAppKey(" + c.serviceAppKey + ")",
        "share.wechat.setWXAppId(" + c.weChatAppId + ", " + c.weChatAppSecret + ", " +
            c.siteRootURL + ")",
        "share.qq.setQQAppId(" + c.qqAppId + ", " + c.qqAppKey + ", " + c.siteRootURL + ")",
        "payment.setAppURLScheme(" + c.paymentReturnScheme + ")",
        // The root container's view loading: the interstitial, then the
        // banner (behind the web view, at the bottom of the root view), then
        // the payment client.
        "ads.interstitial.create(" + c.interstitialAdUnitId + ")",
        "ads.interstitial.loadRequest(default)",
        "ads.banner.start(" + c.bannerPlacementId + ", type 0, {0, 555, 375, 48})",
        "ads.banner.delegate.publisherId -> " + c.adPublisherId,
        "payment.setAppId(" + c.paymentAppId + ", null)",
    };
    EXPECT_EQ(calls, expected);

    // The root container's web view was made after the agent was registered.
    auto& root = *delegate->mwebVc;
    EXPECT_EQ(root.webView->userAgent(), app::gUserAgent);
    EXPECT_EQ(engineOf(root).customUserAgent(), app::gUserAgent);
}

// The real engine answers scripts on a later turn of the run loop. Launch
// must not depend on such an answer: it runs whole, in order, before the
// first activation, even when the loop never turns.
TEST_F(LaunchTest, RunsWholeBeforeTheFirstActivationOnAnEngineThatAnswersLater) {
    struct Snapshot {
        bool windowKey = false;
        std::vector<std::string> calls;
        std::vector<std::string> log;
    };
    struct ObservedDelegate : app::AppDelegate {
        std::vector<Snapshot> activations;
        void applicationDidBecomeActive(ui::Application& application) override {
            activations.push_back({window && window->isKeyWindow(), services::CallRecorder::calls(),
                                   foundation::Log::lines()});
            app::AppDelegate::applicationDidBecomeActive(application);
        }
    };
    // Reviewed, so the splash shows and its place in the order can be seen.
    foundation::UserDefaults::standard().setObject("vemkoreviewed", "1");
    engine::ScriptedEngine::setAnswersScriptsLater(true);

    // When the engine is asked for its own agent (step 2), no service has
    // started yet and there is no window (steps 3 to 11).
    std::optional<std::size_t> callsWhenAgentAsked;
    std::shared_ptr<ObservedDelegate> observed = std::make_shared<ObservedDelegate>();
    engine::setWebEngineFactory([] { return std::make_unique<engine::ScriptedEngine>(); },
                                [&] {
                                    if (!callsWhenAgentAsked) {
                                        callsWhenAgentAsked =
                                            services::CallRecorder::calls().size();
                                        EXPECT_FALSE(observed->window);
                                    }
                                    return std::string("Engine/1.0");
                                });

    delegate = observed;
    ui::Application::shared().setDelegate(delegate);
    ui::Application::shared().launch();  // the loop does not turn

    ASSERT_EQ(callsWhenAgentAsked, std::optional<std::size_t>(0));
    EXPECT_EQ(app::gUserAgent.rfind("Engine/1.0{clientTag:qrln-iphone};{token:", 0), 0u);

    ASSERT_EQ(observed->activations.size(), 1u);
    const auto& atActivation = observed->activations[0];
    EXPECT_TRUE(atActivation.windowKey);
    // Every service started, and the root container loaded its view, before
    // the activation.
    ASSERT_FALSE(atActivation.calls.empty());
    EXPECT_EQ(atActivation.calls.front().rfind("push.startWithAppkey(", 0), 0u);
    EXPECT_EQ(atActivation.calls, services::CallRecorder::calls());
    EXPECT_NE(std::find(atActivation.calls.begin(), atActivation.calls.end(),
                        "payment.setAppURLScheme(" + app::config().paymentReturnScheme + ")"),
              atActivation.calls.end());
    // The splash (step 12) came before the activation, once.
    EXPECT_EQ(std::count_if(atActivation.calls.begin(), atActivation.calls.end(),
                            [](const std::string& call) {
                                return call.rfind("ads.splash.loadAndDisplayUsingContainerView(",
                                                  0) == 0;
                            }),
              1);
    EXPECT_EQ(delegate->mwebVc->webView->userAgent(), app::gUserAgent);
}

// The review decision is taken once, at the start of the launch: an update
// reply that clears the flag during the run does not bring the splash in.
TEST_F(LaunchTest, TheSplashFollowsTheDecisionTakenAtTheStart) {
    foundation::UserDefaults::standard().removeObject("vemkoreviewed");
    bool cleared = false;
    engine::setWebEngineFactory([] { return std::make_unique<engine::ScriptedEngine>(); },
                                [&] {
                                    // As an update reply would, between
                                    // step 1 and step 12.
                                    app::gInReview = false;
                                    cleared = true;
                                    return std::string("Engine/1.0");
                                });
    launch();
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(delegate->splash);
    EXPECT_FALSE(delegate->customSplashView);
}

TEST_F(LaunchTest, WindowAndRootContainer) {
    launch();
    auto& window = *delegate->window;
    EXPECT_EQ(window.frame(), ui::Screen::main().bounds());
    EXPECT_EQ(window.backgroundColor(), ui::Color::white());
    EXPECT_TRUE(window.isKeyWindow());
    auto nav = navigation();
    ASSERT_TRUE(nav);
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->topViewController(), delegate->mwebVc);
    auto& root = *delegate->mwebVc;
    EXPECT_EQ(root.url, app::config().siteRootURL);
    EXPECT_EQ(root.strTitle, "Quorlin神器");
    EXPECT_EQ(root.nTitleType, 0);
    EXPECT_FALSE(root.mblongclickSave);
    EXPECT_EQ(engineOf(root).loadedURLs(), std::vector<std::string>{app::config().siteRootURL});
}

TEST_F(LaunchTest, ReviewFlagDecidesTheSplash) {
    struct Case {
        std::optional<std::string> stored;
        bool inReview;
    };
    const Case cases[] = {
        {std::nullopt, true}, {"1", false}, {"0", true}, {"", true}, {"11", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(absent)"));
        foundation::Log::clear();
        app::resetGlobals();
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setStorageDirectory(dataDir);
        if (c.stored)
            defaults.setObject("vemkoreviewed", *c.stored);
        else
            defaults.removeObject("vemkoreviewed");
        launch();
        EXPECT_EQ(app::gInReview, c.inReview);
        EXPECT_EQ(delegate->splash != nullptr, !c.inReview);
        EXPECT_EQ(delegate->customSplashView &&
                      delegate->customSplashView->superview() == delegate->window,
                  !c.inReview);
        ui::Application::shared().reset();
    }
}

TEST_F(LaunchTest, ReviewFlagStoredAsNumberDoesNotCount) {
    foundation::UserDefaults::standard().setObject("vemkoreviewed", 1);
    launch();
    EXPECT_TRUE(app::gInReview);
}

TEST_F(LaunchTest, UserAgentIsTheEnginesOwnFollowedByOneSuffix) {
    engine::ScriptedEngine::setEngineUserAgent("Mozilla/5.0 (X11; Linux) AppleWebKit/605.1.15");
    launch();
    const std::regex form(
        R"(Mozilla/5\.0 \(X11; Linux\) AppleWebKit/605\.1\.15\{clientTag:qrln-iphone\};\{token:([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\};\{app_version:1\.0\})");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(app::gUserAgent, match, form)) << app::gUserAgent;
    EXPECT_EQ(match[1], app::gDeviceUUID);
    EXPECT_EQ(foundation::UserDefaults::standard().stringForKey("UserAgent"), app::gUserAgent);
    EXPECT_EQ(foundation::UserDefaults::standard().storedValues().count("UserAgent"), 0u);
    std::string first = app::gUserAgent;

    // A restart: a new process with the same data directory builds the same
    // string again from the engine's own agent.
    ui::Application::shared().reset();
    app::resetGlobals();
    foundation::UserDefaults::standard().setStorageDirectory(dataDir);
    launch();
    EXPECT_EQ(app::gUserAgent, first);
}

class PushTest : public AppTest {};

TEST_F(PushTest, PayloadsWithoutAUsableUrlOpenNothing) {
    launch();
    const ui::Dictionary payloads[] = {
        {{"title", "T"}},
        {{"url", ""}, {"title", "T"}},
        {{"url", 5}},
        ui::Dictionary::array(),
    };
    for (const auto& payload : payloads) {
        services::CallRecorder::clear();
        ui::Application::shared().receiveRemoteNotification(payload);
        EXPECT_EQ(navigation()->viewControllers().size(), 1u) << payload.dump();
        // Every payload reaches the push client all the same.
        EXPECT_EQ(
            services::CallRecorder::calls(),
            std::vector<std::string>{"push.didReceiveRemoteNotification(" + payload.dump() + ")"});
    }
}

// A pushed page is loaded with the device token in its agent: only web
// pages open; script and local-file addresses are logged and dropped.
TEST_F(PushTest, OnlyWebAddressesOpen) {
    launch();
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"http://127.0.0.1:9/a", true},
        {"HTTPS://example.com/b", true},
        {"javascript:alert(document.cookie)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"file:///etc/passwd", false},
        {"qrlncall://app_util_copy?x", false},
        {"http:/no-host", false},
        {"/relative/path", false},
        {"about:blank", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        foundation::Log::clear();
        auto before = navigation()->viewControllers().size();
        ui::Application::shared().receiveRemoteNotification({{"url", c.url}, {"title", "T"}});
        auto stack = navigation()->viewControllers();
        ASSERT_EQ(stack.size(), before + (c.opens ? 1 : 0));
        if (c.opens) {
            EXPECT_EQ(std::dynamic_pointer_cast<app::WebViewController>(stack.back())->url, c.url);
        } else {
            EXPECT_EQ(logCount("push: not opening \"" + std::string(c.url) +
                               "\": only http and https pages are opened"),
                      1);
        }
    }
}

TEST_F(PushTest, ARefusedHugeAddressIsLoggedCut) {
    launch();
    foundation::Log::clear();
    const std::string huge = "javascript:" + std::string(1 << 20, 'x');
    ui::Application::shared().receiveRemoteNotification({{"url", huge}});
    auto lines = foundation::Log::lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(lines[0].size(), 500u);
    EXPECT_NE(lines[0].find("(1048587 bytes)"), std::string::npos) << lines[0];
}

TEST_F(PushTest, PageOpensOnTopWithoutAnimationAndLayoutTwo) {
    launch();
    // A page window is already showing.
    auto other = app::WebViewController::create();
    other->url = "http://127.0.0.1:9/other";
    other->nTitleType = 1;
    navigation()->pushViewController(other, false);

    ui::Application::shared().receiveRemoteNotification({{"url", "http://127.0.0.1:9/news"}});
    auto stack = navigation()->viewControllers();
    ASSERT_EQ(stack.size(), 3u);
    auto page = std::dynamic_pointer_cast<app::WebViewController>(stack.back());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, "http://127.0.0.1:9/news");
    EXPECT_EQ(page->strTitle, "");
    EXPECT_EQ(page->nTitleType, 2);
    EXPECT_FALSE(page->mblongclickSave);
    EXPECT_FALSE(navigation()->isTransitioning());
    EXPECT_EQ(page->navigationItem().leftBarButtonItems().size(), 1u);
    EXPECT_EQ(page->navigationItem().rightBarButtonItems().size(), 1u);
    EXPECT_EQ(engineOf(*page).loadedURLs(), std::vector<std::string>{"http://127.0.0.1:9/news"});
}

TEST_F(PushTest, TitleComesFromThePayload) {
    launch();
    ui::Application::shared().receiveRemoteNotification(
        {{"url", "http://127.0.0.1:9/a"}, {"title", "T"}});
    auto page =
        std::dynamic_pointer_cast<app::WebViewController>(navigation()->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->navigationItem().title(), std::optional<std::string>("T"));
}

class RoutingTest : public AppTest {};

TEST_F(RoutingTest, PaymentSchemeToThePaymentClientEverythingElseToTheShareClient) {
    launch();
    auto& application = ui::Application::shared();
    services::CallRecorder::clear();
    EXPECT_TRUE(application.handleIncomingURL("qrlnpay://result?x=1"));
    EXPECT_EQ(services::CallRecorder::calls(),
              std::vector<std::string>{"payment.handleOpenURL(qrlnpay://result?x=1)"});

    struct Case {
        std::string url;
        std::string shareUnderWay;
        bool answer;
        // The share client passes the WeChat client's own answers on to it
        // (taken only when it has a delegate, which nothing has made here).
        bool passedToWeChat = false;
    };
    const Case cases[] = {
        {app::config().weChatAppId + "://oauth?code=1", "", false, true},
        {app::config().weChatAppId + "://oauth?code=1", "wxsession", false, true},
        {app::config().weChatAppId + "://platformId=wechat", "wxsession", true},
        {"tencent" + app::config().qqAppId + "://response", "qq", true},
        {"other://x", "qq", false},
    };
    for (const auto& c : cases) {
        services::CallRecorder::clear();
        services::ShareClient::setShareUnderWay(c.shareUnderWay);
        EXPECT_EQ(application.handleIncomingURL(c.url), c.answer) << c.url;
        std::vector<std::string> calls{"share.handleOpenURL(" + c.url + ")"};
        if (c.passedToWeChat) calls.push_back("wechat.handleOpenURL(" + c.url + ")");
        EXPECT_EQ(services::CallRecorder::calls(), calls);
    }
}

TEST_F(RoutingTest, AllThreeEntriesRouteAlike) {
    launch();
    auto& application = ui::Application::shared();
    auto url = *foundation::URL::parse("qrlnpay://done");
    services::CallRecorder::clear();
    EXPECT_TRUE(delegate->applicationOpenURL(application, url, ui::Dictionary::object()));
    EXPECT_TRUE(delegate->applicationOpenURL(application, url, "src", ui::Dictionary::object()));
    EXPECT_TRUE(delegate->applicationHandleOpenURL(application, url));
    EXPECT_EQ(services::CallRecorder::calls(),
              std::vector<std::string>(3, "payment.handleOpenURL(qrlnpay://done)"));
}

class StatusBarTest : public AppTest {};

TEST_F(StatusBarTest, TapInsideTheBarAtAnyXScrollsTheVisiblePageOnce) {
    launch();
    auto& root = *delegate->mwebVc;
    const ui::Point inside[] = {{0, 0}, {187, 10}, {374.5, 19.5}};
    int expectedScrolls = 0;
    for (auto point : inside) {
        foundation::Log::clear();
        ui::Application::shared().tap(point);
        ++expectedScrolls;
        EXPECT_EQ(logCount("StatusBar tapped"), 1) << point.x << "," << point.y;
        EXPECT_EQ(engineOf(root).scrollCount(), expectedScrolls);
        EXPECT_TRUE(engineOf(root).lastScrollAnimated());
    }
    foundation::Log::clear();
    ui::Application::shared().tap({100, 20});  // just below the bar
    EXPECT_EQ(logCount("StatusBar tapped"), 0);
    EXPECT_EQ(engineOf(root).scrollCount(), expectedScrolls);
}

TEST_F(StatusBarTest, OnlyTheTopContainerScrolls) {
    launch();
    auto second = app::WebViewController::create();
    second->url = "http://127.0.0.1:9/2";
    second->nTitleType = 1;
    navigation()->pushViewController(second, false);
    ui::Application::shared().tap({50, 5});
    EXPECT_EQ(engineOf(*second).scrollCount(), 1);
    EXPECT_EQ(engineOf(*delegate->mwebVc).scrollCount(), 0);

    second->handleBack();
    foundation::RunLoop::main().advance(1);
    ui::Application::shared().tap({50, 5});
    EXPECT_EQ(engineOf(*delegate->mwebVc).scrollCount(), 1);
}
