// The advertising stand-ins of the platform: the splash, the banner view and
// the interstitial load after their delay on the run loop's clock, answer
// through their delegates (never from inside a call), fail when told to,
// show a plainly marked test advertisement, and record what they were asked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/services/AdBannerView.h"
#include "platform/services/AdInterstitial.h"
#include "platform/services/AdInterstitialScreen.h"
#include "platform/services/AdSettings.h"
#include "platform/services/AdSplash.h"
#include "platform/services/AdTestView.h"
#include "platform/services/CallRecorder.h"
#include "platform/ui/Renderer.h"

using namespace testing_support;

namespace {

using services::AdOutcome;
using services::AdSettings;

// One delegate for all three clients, writing every callback it gets.
class Journal : public services::AdSplashDelegate,
                public services::AdBannerViewDelegate,
                public services::AdInterstitialDelegate {
public:
    std::string publisher = "0badcafe";
    std::vector<std::string> calls;

    std::string publisherId() override {
        calls.push_back("publisherId");
        return publisher;
    }
    void splashSuccessPresentScreen(services::AdSplash&) override { calls.push_back("presented"); }
    void splashFailPresentScreen(services::AdSplash&, std::int32_t reason) override {
        calls.push_back("failed " + std::to_string(reason));
    }
    void splashDidClick(services::AdSplash&) override { calls.push_back("clicked"); }
    void splashDidDismissScreen(services::AdSplash&) override { calls.push_back("dismissed"); }
    void willDisplayAd(services::AdBannerView&) override { calls.push_back("willDisplay"); }
    void failedDisplayAd(std::int32_t reason) override {
        calls.push_back("failedDisplay " + std::to_string(reason));
    }
    void interstitialDidReceiveAd(services::AdInterstitial&) override {
        calls.push_back("received");
    }
    void interstitialDidFailToReceiveAd(services::AdInterstitial&,
                                        const std::string& error) override {
        calls.push_back("failToReceive " + error);
    }
    void interstitialWillPresentScreen(services::AdInterstitial&) override {
        calls.push_back("willPresent");
    }
    void interstitialWillDismissScreen(services::AdInterstitial&) override {
        calls.push_back("willDismiss");
    }
    void interstitialDidDismissScreen(services::AdInterstitial&) override {
        calls.push_back("didDismiss");
    }
};

class AdClientsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        AdSettings::reset();
        services::CallRecorder::setEcho(false);
        services::CallRecorder::clear();
        journal = std::make_shared<Journal>();
    }
    void TearDown() override {
        AdSettings::reset();
        UiTest::TearDown();
    }
    static void advance(double seconds) { foundation::RunLoop::main().advance(seconds); }
    static constexpr double kLoad = AdSettings::kDefaultLoadDelaySeconds;

    std::shared_ptr<Journal> journal;
    std::vector<std::string> lifeCycle;  // the presenting screen's calls
};

TEST_F(AdClientsTest, SplashLoadsIntoItsContainerThenGoesByItself) {
    struct Case {
        const char* what;
        AdOutcome outcome;
        std::string publisher;
        bool keepContainer;
        std::vector<std::string> afterLoad;  // journal once the load is over
        std::vector<std::string> atEnd;      // after the splash's time as well
    };
    const Case cases[] = {
        {"loads",
         AdOutcome::Load,
         "0badcafe",
         true,
         {"publisherId", "presented"},
         {"publisherId", "presented", "dismissed"}},
        {"told to fail",
         AdOutcome::Fail,
         "0badcafe",
         true,
         {"publisherId", "failed 0"},
         {"publisherId", "failed 0"}},
        {"no publisher",
         AdOutcome::Load,
         "",
         true,
         {"publisherId", "failed 1"},
         {"publisherId", "failed 1"}},
        {"container gone",
         AdOutcome::Load,
         "0badcafe",
         false,
         {"publisherId", "failed 1"},
         {"publisherId", "failed 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AdSettings::setOutcome(c.outcome);
        journal = std::make_shared<Journal>();
        journal->publisher = c.publisher;
        auto splash = services::AdSplash::create();
        splash->setDelegate(journal);
        splash->setAdUnitTag("1234567");
        splash->setCanSplashClick(true);
        auto container = ui::View::create(ui::Rect::make(0, 0, 375, 586));
        splash->loadAndDisplayUsingContainerView(container);
        if (!c.keepContainer) container.reset();

        // Only the publisher question is asked inside the call.
        EXPECT_EQ(journal->calls, std::vector<std::string>{"publisherId"});
        EXPECT_EQ(splash->state(), services::AdSplash::State::Loading);
        advance(kLoad - 0.01);
        EXPECT_EQ(journal->calls.size(), 1u);
        advance(0.01);
        EXPECT_EQ(journal->calls, c.afterLoad);
        const bool shows = c.afterLoad.back() == "presented";
        ASSERT_EQ(splash->adView() != nullptr, shows);
        if (shows) {
            ASSERT_EQ(container->subviews().size(), 1u);
            EXPECT_EQ(container->subviews()[0], splash->adView());
            EXPECT_EQ(splash->adView()->frame(), ui::Rect::make(0, 0, 375, 586));
            EXPECT_EQ(splash->adView()->placement(), "1234567");
        }
        advance(AdSettings::kDefaultSplashSeconds);
        EXPECT_EQ(journal->calls, c.atEnd);
        EXPECT_FALSE(splash->adView());
        if (container) {
            EXPECT_TRUE(container->subviews().empty());
        }
        EXPECT_EQ(splash->state(), services::AdSplash::State::Finished);
    }
}

TEST_F(AdClientsTest, SplashTapsCountOnlyWhenClickableAndShowing) {
    for (bool clickable : {true, false}) {
        SCOPED_TRACE(clickable);
        journal = std::make_shared<Journal>();
        auto splash = services::AdSplash::create();
        splash->setDelegate(journal);
        splash->setAdUnitTag("1234567");
        splash->setCanSplashClick(clickable);
        auto container = ui::View::create(ui::Rect::make(0, 0, 375, 586));
        splash->tapAdvertisement();  // nothing shows yet
        splash->loadAndDisplayUsingContainerView(container);
        advance(kLoad);
        ASSERT_TRUE(splash->adView());
        // The tap goes through the advertisement's own recognizer.
        ASSERT_EQ(splash->adView()->gestureRecognizers().size(), 1u);
        splash->adView()->gestureRecognizers()[0]->recognize();
        std::vector<std::string> expected = {"publisherId", "presented"};
        if (clickable) expected.push_back("clicked");
        EXPECT_EQ(journal->calls, expected);
        // A tap changes nothing of the splash's own time.
        advance(AdSettings::kDefaultSplashSeconds);
        expected.push_back("dismissed");
        EXPECT_EQ(journal->calls, expected);
        splash->tapAdvertisement();
        EXPECT_EQ(journal->calls, expected);
    }
}

TEST_F(AdClientsTest, SplashIgnoresASecondLoadAndDiesQuietly) {
    auto splash = services::AdSplash::create();
    splash->setDelegate(journal);
    splash->setAdUnitTag("1234567");
    auto container = ui::View::create(ui::Rect::make(0, 0, 10, 10));
    splash->loadAndDisplayUsingContainerView(container);
    splash->loadAndDisplayUsingContainerView(container);
    EXPECT_EQ(journal->calls, std::vector<std::string>{"publisherId"});
    EXPECT_EQ(services::CallRecorder::calls(),
              (std::vector<std::string>{
                  "ads.splash.loadAndDisplayUsingContainerView(1234567, clickable NO, {0, 0, 10, "
                  "10})",
                  "ads.splash.delegate.publisherId -> 0badcafe",
                  "ads.splash.loadAndDisplayUsingContainerView(1234567, clickable NO, {0, 0, 10, "
                  "10})"}));
    // Let go while loading: its timer goes with it.
    splash.reset();
    advance(kLoad + AdSettings::kDefaultSplashSeconds);
    EXPECT_EQ(journal->calls, std::vector<std::string>{"publisherId"});
    EXPECT_TRUE(container->subviews().empty());
    EXPECT_EQ(foundation::RunLoop::main().pendingTimers(), 0u);
}

TEST_F(AdClientsTest, BannerShowsTheTestAdvertisementOrFails) {
    struct Case {
        const char* what;
        AdOutcome outcome;
        std::string publisher;
        std::vector<std::string> journal;
        const char* lastCall;
    };
    const Case cases[] = {
        {"loads",
         AdOutcome::Load,
         "0badcafe",
         {"publisherId", "willDisplay"},
         "ads.banner.delegate.willDisplayAd"},
        {"told to fail",
         AdOutcome::Fail,
         "0badcafe",
         {"publisherId", "failedDisplay 0"},
         "ads.banner.delegate.failedDisplayAd(0)"},
        {"no publisher",
         AdOutcome::Load,
         "",
         {"publisherId", "failedDisplay 1"},
         "ads.banner.delegate.failedDisplayAd(1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AdSettings::setOutcome(c.outcome);
        services::CallRecorder::clear();
        journal = std::make_shared<Journal>();
        journal->publisher = c.publisher;
        auto banner = services::AdBannerView::create();
        EXPECT_EQ(banner->frame(), ui::Rect{});
        banner->setTag(100);
        banner->setAdUnitTag("7654321");
        banner->setAdType(0);
        banner->setFrame(ui::Rect::make(0, 555, 375, 48));
        banner->setDelegate(journal);
        banner->start();
        banner->start();  // ignored while it loads
        EXPECT_EQ(journal->calls, std::vector<std::string>{"publisherId"});
        advance(kLoad);
        EXPECT_EQ(journal->calls, c.journal);
        const bool shows = c.outcome == AdOutcome::Load && !c.publisher.empty();
        ASSERT_EQ(banner->adView() != nullptr, shows);
        EXPECT_EQ(banner->subviews().size(), shows ? 1u : 0u);
        if (shows) {
            EXPECT_EQ(banner->adView()->frame(), ui::Rect::make(0, 0, 375, 48));
            banner->setFrame(ui::Rect::make(0, 0, 320, 50));
            EXPECT_EQ(banner->adView()->frame(), ui::Rect::make(0, 0, 320, 50));
        }
        auto calls = services::CallRecorder::calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), "ads.banner.start(7654321, type 0, {0, 555, 375, 48})");
        EXPECT_EQ(calls.back(), c.lastCall);
    }
}

TEST_F(AdClientsTest, InterstitialLoadsOnceAndShowsOnce) {
    auto window = showInWindow(RecordingController::make("root", &lifeCycle));
    auto presenter = window->rootViewController();
    auto ad = services::AdInterstitial::create("ca-app-pub-0000000000000001/0000000001");
    ad->setDelegate(journal);
    // Not loaded, not ready: presenting shows nothing.
    ad->presentFromRootViewController(presenter);
    EXPECT_FALSE(presenter->presentedViewController());
    ad->loadRequest(services::AdRequest::request());
    ad->loadRequest(services::AdRequest::request());  // once only
    EXPECT_FALSE(ad->isReady());
    advance(kLoad);
    EXPECT_TRUE(ad->isReady());
    EXPECT_EQ(journal->calls, std::vector<std::string>{"received"});

    ad->presentFromRootViewController(presenter);
    auto screen = std::dynamic_pointer_cast<services::AdInterstitialScreen>(
        presenter->presentedViewController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(ad->screen(), screen);
    EXPECT_FALSE(ad->isReady());
    EXPECT_TRUE(ad->hasBeenUsed());
    EXPECT_EQ(screen->view()->superview(), window);
    // A second present of a spent interstitial shows nothing more.
    ad->presentFromRootViewController(presenter);
    EXPECT_EQ(presenter->presentedViewController(), screen);

    // The close button, tapped where it shows once the screen is in.
    advance(1);
    auto close = screen->closeButton();
    ASSERT_TRUE(close);
    EXPECT_EQ(close->currentTitle(), "关闭 ✕");
    ui::Rect closeFrame = close->convertToRoot(close->bounds());
    ui::Application::shared().tap({closeFrame.minX() + 5, closeFrame.minY() + 5});
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"received", "willPresent", "willDismiss"}));
    advance(1);  // the screen slides away, then the dismissal is told
    EXPECT_EQ(journal->calls,
              (std::vector<std::string>{"received", "willPresent", "willDismiss", "didDismiss"}));
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_FALSE(screen->view()->superview());
    EXPECT_EQ(ad->state(), services::AdInterstitial::State::Used);
    EXPECT_EQ(services::CallRecorder::calls(),
              (std::vector<std::string>{
                  "ads.interstitial.create(ca-app-pub-0000000000000001/0000000001)",
                  "ads.interstitial.presentFromRootViewController",
                  "ads.interstitial.loadRequest(default)",
                  "ads.interstitial.loadRequest(default)",
                  "ads.interstitial.delegate.interstitialDidReceiveAd",
                  "ads.interstitial.presentFromRootViewController",
                  "ads.interstitial.delegate.interstitialWillPresentScreen",
                  "ads.interstitial.presentFromRootViewController",
                  "ads.interstitial.delegate.interstitialWillDismissScreen",
                  "ads.interstitial.delegate.interstitialDidDismissScreen",
              }));
}

// The interstitial let go while its screen shows (its container gone): the
// close button still takes the screen away.
TEST_F(AdClientsTest, AnOrphanedInterstitialScreenStillCloses) {
    auto window = showInWindow(RecordingController::make("root", &lifeCycle));
    auto presenter = window->rootViewController();
    auto ad = services::AdInterstitial::create("ca-app-pub-1/2");
    ad->setDelegate(journal);
    ad->loadRequest(services::AdRequest::request());
    advance(kLoad);
    ad->presentFromRootViewController(presenter);
    auto screen = std::dynamic_pointer_cast<services::AdInterstitialScreen>(
        presenter->presentedViewController());
    ASSERT_TRUE(screen);
    ad.reset();
    advance(1);
    ui::Rect closeFrame = screen->closeButton()->convertToRoot(screen->closeButton()->bounds());
    ui::Application::shared().tap({closeFrame.minX() + 5, closeFrame.minY() + 5});
    advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_FALSE(screen->view()->superview());
    EXPECT_EQ(journal->calls, (std::vector<std::string>{"received", "willPresent"}));
}

TEST_F(AdClientsTest, InterstitialToldToFailNeverBecomesReady) {
    for (auto [outcome, unit] :
         {std::pair{AdOutcome::Fail, "ca-app-pub-1/2"}, std::pair{AdOutcome::Load, ""}}) {
        SCOPED_TRACE(unit);
        AdSettings::setOutcome(outcome);
        journal = std::make_shared<Journal>();
        auto ad = services::AdInterstitial::create(unit);
        ad->setDelegate(journal);
        ad->loadRequest(services::AdRequest::request());
        EXPECT_TRUE(journal->calls.empty());
        advance(kLoad);
        EXPECT_EQ(journal->calls,
                  std::vector<std::string>{"failToReceive Request Error: No ad to show."});
        EXPECT_FALSE(ad->isReady());
        EXPECT_EQ(ad->state(), services::AdInterstitial::State::Failed);
    }
}

TEST_F(AdClientsTest, TheTestAdvertisementIsPlainlyMarked) {
    auto ad = services::AdTestView::create(ui::Rect::make(0, 0, 375, 48), "横幅 banner", "7654321");
    auto image = testing_support::renderedPicture(*ad, 375, 48);
    auto near = [](graphics::Color a, graphics::Color b) {
        return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 &&
               std::abs(a.blue - b.blue) < 0.02;
    };
    // The panel's colour inside, the marking stripes along the edges, and
    // text in the middle (some pixel of the mark's colour there).
    EXPECT_TRUE(near(image->pixelAt(12, 24), services::AdTestView::kFill));
    int marked = 0, text = 0;
    for (int x = 0; x < 375; ++x) {
        if (near(image->pixelAt(x, 2), services::AdTestView::kMark)) ++marked;
        for (int y = 8; y < 40; ++y)
            if (x > 60 && x < 315 && near(image->pixelAt(x, y), services::AdTestView::kMark))
                ++text;
    }
    EXPECT_GT(marked, 100);
    EXPECT_GT(text, 50);
    nlohmann::ordered_json description;
    ad->writeDescription(description);
    EXPECT_EQ(description["class"], "AdTestView");
    EXPECT_EQ(description["placement"], "7654321");
}

}  // namespace
