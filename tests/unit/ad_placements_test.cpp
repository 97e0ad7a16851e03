// The application's advertising placements: the splash over the window at
// launch when the review flag is clear, the banner at the bottom of every
// web container, and the interstitial that every fifth saved picture asks
// for, on the platform's advertising stand-ins and the manual clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandChannelSupport.h"
#include "platform/services/AdBannerView.h"
#include "platform/services/AdInterstitialScreen.h"
#include "platform/services/AdSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"

using namespace testing_support;

namespace {

using services::AdOutcome;
using services::AdSettings;

constexpr double kLoad = AdSettings::kDefaultLoadDelaySeconds;
constexpr double kSplashTime = AdSettings::kDefaultSplashSeconds;

void advance(double seconds) {
    foundation::RunLoop::main().advance(seconds);
}

long callCount(const std::string& call) {
    auto calls = services::CallRecorder::calls();
    return std::count(calls.begin(), calls.end(), call);
}

long callsStartingWith(const std::string& prefix) {
    auto calls = services::CallRecorder::calls();
    return std::count_if(calls.begin(), calls.end(),
                         [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
}

// The centre of a view, in the window's points.
ui::Point centreOf(const ui::View& view) {
    ui::Rect frame = view.convertToRoot(view.bounds());
    return {frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2};
}

class SplashTest : public AppTest {
protected:
    void launchReviewed() {
        foundation::UserDefaults::standard().setObject("vemkoreviewed", "1");
        launch();
    }
    bool coverOnScreen() const {
        return delegate->customSplashView && delegate->customSplashView->superview();
    }
    std::shared_ptr<ui::Button> logo() const {
        return std::dynamic_pointer_cast<ui::Button>(delegate->customSplashView->subviews().at(0));
    }
    std::shared_ptr<ui::View> adContainer() const {
        return delegate->customSplashView->subviews().at(1);
    }
};

TEST_F(SplashTest, OnlyWhenTheReviewFlagIsClear) {
    launch();  // first installation: the flag is set
    EXPECT_FALSE(delegate->splash);
    EXPECT_FALSE(delegate->customSplashView);
    ASSERT_EQ(delegate->window->subviews().size(), 1u);  // the navigation controller's view
    EXPECT_EQ(callsStartingWith("ads.splash."), 0);
    advance(kLoad + kSplashTime);
    EXPECT_EQ(callsStartingWith("ads.splash."), 0);
}

TEST_F(SplashTest, CoverLogoAndContainerAsPlaced) {
    launchReviewed();
    const auto& c = app::config();
    ASSERT_TRUE(delegate->splash);
    EXPECT_EQ(delegate->splash->adUnitTag(), c.splashPlacementId);
    EXPECT_TRUE(delegate->splash->canSplashClick());
    EXPECT_EQ(delegate->splash->delegate(),
              std::static_pointer_cast<services::AdSplashDelegate>(delegate));
    // The delegate answered the publisher question.
    EXPECT_EQ(delegate->splash->publisherId(), c.adPublisherId);

    // The white cover over the whole window, in front of the navigation
    // controller's view.
    auto cover = delegate->customSplashView;
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->superview(), delegate->window);
    EXPECT_EQ(delegate->window->subviews().back(), cover);
    EXPECT_EQ(delegate->window->subviews().front(), navigation()->view());
    EXPECT_EQ(cover->frame(), delegate->window->frame());
    EXPECT_EQ(cover->backgroundColor(), ui::Color::white());

    // The logo, centred, 20 points above the bottom; the container above it,
    // ending one point short of it.
    ASSERT_EQ(cover->subviews().size(), 2u);
    auto button = logo();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->buttonType(), ui::ButtonType::Custom);
    EXPECT_EQ(button->frame(), ui::Rect::make(80, 587, 215, 60));
    ASSERT_TRUE(button->backgroundImage(ui::ControlState::Normal));
    EXPECT_EQ(button->backgroundImage(ui::ControlState::Normal)->resourceName(), "splash_logo.png");
    EXPECT_EQ(adContainer()->frame(), ui::Rect::make(0, 0, 375, 667 - 81));
    EXPECT_EQ(callCount("ads.splash.loadAndDisplayUsingContainerView(" + c.splashPlacementId +
                        ", clickable YES, {0, 0, 375, 586})"),
              1);

    // Other screen sizes keep the rules.
    ui::Application::shared().reset();
    ui::Screen::main().configure(320, 480, 2, 20);
    launchReviewed();
    EXPECT_EQ(logo()->frame(), ui::Rect::make(52.5, 400, 215, 60));
    EXPECT_EQ(adContainer()->frame(), ui::Rect::make(0, 0, 320, 399));
    ui::Screen::main().configure(375, 667, 2, 20);
}

// Each way the splash can end, and what a later callback does then.
TEST_F(SplashTest, TheCoverGoesAtTheFirstOfDismissalFailureOrLogoTap) {
    struct Case {
        const char* what;
        AdOutcome outcome;
        std::function<void()> act;  // after launch
        bool coverAfterAct;
        long removeLogged;  // "RemoveBaiduSplashAd" lines
    };
    auto tapLogo = [this] { ui::Application::shared().tap(centreOf(*logo())); };
    const std::vector<Case> cases = {
        {"still loading", AdOutcome::Load, [] { advance(kLoad / 2); }, true, 0},
        {"presented", AdOutcome::Load, [] { advance(kLoad); }, true, 0},
        {"presented and clicked", AdOutcome::Load,
         [this] {
             advance(kLoad);
             ASSERT_TRUE(delegate->splash->adView());
             // A tap on the advertisement, through the window.
             ui::Application::shared().tap(centreOf(*delegate->splash->adView()));
             EXPECT_EQ(callCount("ads.splash.delegate.splashDidClick"), 1);
         },
         true, 0},
        {"dismissed", AdOutcome::Load, [] { advance(kLoad + kSplashTime); }, false, 0},
        {"failed", AdOutcome::Fail,
         [] {
             advance(kLoad);
             EXPECT_EQ(callCount("ads.splash.delegate.splashFailPresentScreen(0)"), 1);
         },
         false, 0},
        {"logo tapped while loading", AdOutcome::Load, tapLogo, false, 1},
        {"logo tapped while showing", AdOutcome::Load,
         [tapLogo] {
             advance(kLoad);
             tapLogo();
         },
         false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::Application::shared().reset();
        foundation::Log::clear();
        services::CallRecorder::clear();
        AdSettings::setOutcome(c.outcome);
        launchReviewed();
        ASSERT_TRUE(coverOnScreen());
        auto cover = delegate->customSplashView;
        auto splash = delegate->splash;
        c.act();
        EXPECT_EQ(coverOnScreen(), c.coverAfterAct);
        EXPECT_EQ(logCount("RemoveBaiduSplashAd"), c.removeLogged);
        // What comes later removes nothing more; the start page shows.
        advance(kLoad + kSplashTime);
        EXPECT_FALSE(coverOnScreen());
        EXPECT_EQ(logCount("RemoveBaiduSplashAd"), c.removeLogged);
        EXPECT_EQ(delegate->window->subviews(),
                  std::vector<std::shared_ptr<ui::View>>{navigation()->view()});
        // The splash object and the cover are kept.
        EXPECT_EQ(delegate->splash, splash);
        EXPECT_EQ(delegate->customSplashView, cover);
    }
    AdSettings::reset();
}

class BannerTest : public AppTest {
protected:
    std::shared_ptr<app::WebViewController> open(int layout) {
        auto page = app::WebViewController::create();
        page->url = "http://127.0.0.1:9/p";
        page->nTitleType = layout;
        navigation()->pushViewController(page, false);
        foundation::RunLoop::main().runPending();
        return page;
    }
    static std::shared_ptr<services::AdBannerView> bannerOf(app::WebViewController& page) {
        return std::dynamic_pointer_cast<services::AdBannerView>(page.view()->viewWithTag(100));
    }
    static std::size_t indexOf(const ui::View& parent, const std::shared_ptr<ui::View>& child) {
        const auto& subviews = parent.subviews();
        return std::find(subviews.begin(), subviews.end(), child) - subviews.begin();
    }
};

TEST_F(BannerTest, AtTheBottomOfEveryContainerInEachLayout) {
    launch();
    const auto& c = app::config();
    for (int layout : {0, 1, 2, 3, -1}) {
        SCOPED_TRACE(layout);
        auto page = layout == 0 ? delegate->mwebVc : open(layout);
        auto banner = bannerOf(*page);
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->tag(), 100);
        EXPECT_EQ(banner->adUnitTag(), c.bannerPlacementId);
        EXPECT_EQ(banner->adType(), 0);
        EXPECT_EQ(banner->delegate(),
                  std::static_pointer_cast<services::AdBannerViewDelegate>(page));
        // 647 (the application frame's height) - 44 - 48.
        EXPECT_EQ(banner->frame(), ui::Rect::make(0, 555, 375, 48));
        // Behind the page, which covers it until an advertisement displays.
        auto root = page->view();
        EXPECT_EQ(banner->superview(), root);
        EXPECT_LT(indexOf(*root, banner), indexOf(*root, page->webView));
        EXPECT_EQ(page->webView->frame(), ui::Rect::make(0, 0, 375, 603));
        EXPECT_EQ(root->frame().height(), 603);
    }
    EXPECT_EQ(callsStartingWith("ads.banner.start(" + c.bannerPlacementId +
                                ", type 0, {0, 555, 375, 48})"),
              5);
    EXPECT_EQ(callCount("ads.banner.delegate.publisherId -> " + c.adPublisherId), 5);

    // Once an advertisement displays, each page stops where its banner
    // begins: the banner fills the bottom 48 points of the root view.
    advance(kLoad);
    for (const auto& controller : navigation()->viewControllers()) {
        auto page = std::dynamic_pointer_cast<app::WebViewController>(controller);
        SCOPED_TRACE(page->nTitleType);
        EXPECT_EQ(page->webView->frame(), ui::Rect::make(0, 0, 375, 667 - (20 + 44) - 48));
        auto banner = bannerOf(*page);
        EXPECT_EQ(banner->state(), services::AdBannerView::State::Showing);
        EXPECT_EQ(page->webView->frame().maxY(), banner->frame().minY());
        EXPECT_EQ(banner->frame().maxY(), page->view()->frame().height());
    }
}

TEST_F(BannerTest, OneBannerPerContainerThatStaysUntilRemoved) {
    launch();
    auto& root = *delegate->mwebVc;
    auto banner = bannerOf(root);
    root.showBannerAd();  // already holds one
    auto count = [&] {
        long found = 0;
        for (const auto& view : root.view()->subviews()) found += view->tag() == 100;
        return found;
    };
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(bannerOf(root), banner);
    EXPECT_EQ(callsStartingWith("ads.banner.start("), 1);
    root.removeBaiduAd();
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(banner->superview());
    root.removeBaiduAd();  // nothing left to remove
    // Let go before it loaded: nothing comes back, the page keeps its height.
    banner.reset();
    advance(kLoad);
    EXPECT_EQ(root.webView->frame().height(), 603);
}

TEST_F(BannerTest, AFailedBannerLeavesThePageAtFullHeight) {
    AdSettings::setOutcome(AdOutcome::Fail);
    launch();
    auto& root = *delegate->mwebVc;
    advance(kLoad);
    EXPECT_EQ(callCount("ads.banner.delegate.failedDisplayAd(0)"), 1);
    EXPECT_EQ(bannerOf(root)->state(), services::AdBannerView::State::Failed);
    EXPECT_EQ(root.webView->frame(), ui::Rect::make(0, 0, 375, 603));
    AdSettings::reset();
}

class InterstitialTest : public CommandChannelTest {
protected:
    std::shared_ptr<services::AdInterstitialScreen> shownAd() const {
        return std::dynamic_pointer_cast<services::AdInterstitialScreen>(
            root->presentedViewController());
    }
    void closeShownAd() {
        auto screen = shownAd();
        ASSERT_TRUE(screen);
        // The screen has slid in, and a save's HUD in front of it has gone.
        advance(2);
        ui::Application::shared().tap(centreOf(*screen->closeButton()));
        advance(0.4);  // and slid out
        EXPECT_FALSE(root->presentedViewController());
    }
    bool saveCommand() { return send(commandURL("app_share_saveImag", nlohmann::json::object())); }
};

TEST_F(InterstitialTest, EachContainerLoadsItsOwn) {
    const auto& c = app::config();
    ASSERT_TRUE(root->interstitial);
    EXPECT_EQ(root->interstitial->adUnitID(), c.interstitialAdUnitId);
    EXPECT_EQ(root->interstitial->delegate(),
              std::static_pointer_cast<services::AdInterstitialDelegate>(root));
    EXPECT_EQ(root->interstitial->state(), services::AdInterstitial::State::Loading);
    auto page = app::WebViewController::create();
    navigation()->pushViewController(page, false);
    foundation::RunLoop::main().runPending();
    ASSERT_TRUE(page->interstitial);
    EXPECT_NE(page->interstitial, root->interstitial);
    advance(kLoad);
    EXPECT_TRUE(root->interstitial->isReady());
    EXPECT_TRUE(page->interstitial->isReady());
}

TEST_F(InterstitialTest, AskedForBeforeItIsReadyItIsReplacedAndNothingShows) {
    std::vector<std::weak_ptr<services::AdInterstitial>> seen = {root->interstitial};
    for (int ask = 1; ask <= 2; ++ask) {
        SCOPED_TRACE(ask);
        services::CallRecorder::clear();
        root->showGoogleIntersAd();
        EXPECT_FALSE(shownAd());
        ASSERT_TRUE(root->interstitial);
        for (const auto& before : seen) EXPECT_NE(root->interstitial, before.lock());
        seen.push_back(root->interstitial);
        EXPECT_EQ(services::CallRecorder::calls(),
                  (std::vector<std::string>{
                      "ads.interstitial.create(" + app::config().interstitialAdUnitId + ")",
                      "ads.interstitial.loadRequest(default)"}));
    }
    // The replaced ones are gone; only the last one answers.
    advance(kLoad);
    EXPECT_EQ(callCount("ads.interstitial.delegate.interstitialDidReceiveAd"), 1);
    root->showGoogleIntersAd();
    EXPECT_TRUE(shownAd());
}

TEST_F(InterstitialTest, ShownWhenReadyAndReplacedAfterDismissal) {
    advance(kLoad);
    auto first = root->interstitial;
    root->showGoogleIntersAd();
    ASSERT_TRUE(shownAd());
    EXPECT_EQ(root->interstitial, first);
    EXPECT_EQ(shownAd()->view()->superview(), delegate->window);
    closeShownAd();
    // A fresh one loads in its place; once it has, the next request shows it.
    ASSERT_TRUE(root->interstitial);
    EXPECT_NE(root->interstitial, first);
    EXPECT_FALSE(root->interstitial->isReady());
    advance(kLoad);
    auto second = root->interstitial;
    root->showGoogleIntersAd();
    ASSERT_TRUE(shownAd());
    EXPECT_EQ(root->interstitial, second);
    EXPECT_EQ(second->state(), services::AdInterstitial::State::Showing);
}

TEST_F(InterstitialTest, TheFifthAndTheTenthSaveShowIt) {
    advance(kLoad);
    std::vector<int> shownAt;
    for (int save = 1; save <= 12; ++save) {
        EXPECT_FALSE(saveCommand());
        foundation::RunLoop::main().runPending();
        if (shownAd()) {
            shownAt.push_back(save);
            closeShownAd();
            advance(kLoad);  // its successor loads
        }
    }
    EXPECT_EQ(shownAt, (std::vector<int>{5, 10}));
    EXPECT_EQ(callCount("ads.interstitial.delegate.interstitialDidDismissScreen"), 2);
}

// With the advertisements told to fail (--ads fail): the splash's failure
// removes the cover, the banner's leaves the page at full height, and an
// interstitial that never becomes ready is replaced at each request.
TEST_F(AppTest, WhenAdvertisementsFailTheApplicationGoesOnWithout) {
    AdSettings::setOutcome(AdOutcome::Fail);
    foundation::UserDefaults::standard().setObject("vemkoreviewed", "1");
    launch();
    auto& root = *delegate->mwebVc;
    auto first = root.interstitial;
    advance(kLoad);
    for (const char* failure :
         {"ads.splash.delegate.splashFailPresentScreen(0)",
          "ads.banner.delegate.failedDisplayAd(0)",
          "ads.interstitial.delegate.interstitialDidFailToReceiveAd(Request Error: No ad to "
          "show.)"})
        EXPECT_EQ(callCount(failure), 1) << failure;
    EXPECT_FALSE(delegate->customSplashView->superview());
    EXPECT_EQ(root.webView->frame().height(), 603);
    EXPECT_FALSE(root.interstitial->isReady());
    root.showGoogleIntersAd();
    EXPECT_FALSE(root.presentedViewController());
    EXPECT_NE(root.interstitial, first);
    // No advertisement failure is logged.
    for (const auto& line : foundation::Log::lines())
        EXPECT_EQ(line.find("ads:"), std::string::npos) << line;
    AdSettings::reset();
}

}  // namespace
