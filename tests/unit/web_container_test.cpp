#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AppTestSupport.h"
#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "screens/SettingViewController.h"
#include "web/PageScripts.h"

using namespace testing_support;

class WebContainerTest : public AppTest {
protected:
    // A container of the given layout pushed over the start page.
    std::shared_ptr<app::WebViewController> open(int layout, const std::string& title = "Page") {
        auto page = app::WebViewController::create();
        page->url = "http://127.0.0.1:9/page";
        page->strTitle = title;
        page->nTitleType = layout;
        navigation()->pushViewController(page, false);
        return page;
    }
    static std::shared_ptr<ui::Button> buttonOf(const std::shared_ptr<ui::BarButtonItem>& item) {
        return std::dynamic_pointer_cast<ui::Button>(item->customView());
    }
    static void tap(const std::shared_ptr<ui::BarButtonItem>& item) {
        auto button = buttonOf(item);
        ASSERT_TRUE(button);
        button->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
    }
    // Exactly the given bar action since the log was cleared, and none of the
    // others (no action at all when null). The share button opens the
    // content sheet, the menu button the popover menu, the settings button
    // pushes the settings screen; the others log a line.
    void expectOnlyAction(const app::WebViewController& page, const char* action) {
        auto is = [action](const char* name) { return action && std::string(action) == name; };
        for (const char* line : kActionLines) EXPECT_EQ(logCount(line), is(line) ? 1 : 0) << line;
        bool share = is(kShare);
        EXPECT_EQ(page.mbShowingShareTileSheet, share);
        if (share) {
            EXPECT_EQ(page.nShareFromWhere, 0);
        }
        auto popover = page.popoverController();
        EXPECT_EQ(popover && popover->isPopoverVisible(), is(kMenu));
        bool settingsOnTop = std::dynamic_pointer_cast<app::SettingViewController>(
                                 navigation()->topViewController()) != nullptr;
        EXPECT_EQ(settingsOnTop, is(kSettings));
    }
    static constexpr const char* kShare = "shareBtnClicked";
    static constexpr const char* kMenu = "showPopover";
    static constexpr const char* kSettings = "setBtnClicked";
    static constexpr const char* kActionLines[] = {"搜索按键被点击"};
};

TEST_F(WebContainerTest, NavigationBarLayouts) {
    launch();
    struct Expect {
        std::string picture;
        double width;
    };
    struct Case {
        int layout;
        std::vector<Expect> left, right;
    };
    const Case cases[] = {
        {0, {}, {{"top_more.png", 30}, {"top_search.png", 30}}},
        {1, {{"back.png", 47}}, {}},
        {2, {{"back.png", 47}}, {{"share.png", 30}}},
        {3, {}, {{"set.png", 30}}},
        {-1, {}, {{"set.png", 30}}},
        {100, {}, {{"set.png", 30}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        auto page = open(c.layout);
        auto& item = page->navigationItem();
        EXPECT_TRUE(item.hidesBackButton());
        EXPECT_EQ(item.title(), std::optional<std::string>("Page"));
        auto check = [](const std::vector<std::shared_ptr<ui::BarButtonItem>>& items,
                        const std::vector<Expect>& want) {
            ASSERT_EQ(items.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i) {
                auto button = buttonOf(items[i]);
                ASSERT_TRUE(button);
                EXPECT_EQ(button->buttonType(), ui::ButtonType::Custom);
                EXPECT_EQ(button->frame(), ui::Rect::make(0, 0, want[i].width, 30));
                auto picture = graphics::Image::named(want[i].picture);
                ASSERT_TRUE(picture) << want[i].picture;
                EXPECT_EQ(button->backgroundImage(ui::ControlState::Normal), picture);
                EXPECT_EQ(button->targetCount(ui::ControlEvent::TouchUpInside), 1u);
            }
        };
        check(item.leftBarButtonItems(), c.left);
        check(item.rightBarButtonItems(), c.right);
        // No standard back button on the bar, whatever the layout.
        EXPECT_FALSE(navigation()->navigationBar()->backButton() &&
                     !navigation()->navigationBar()->backButton()->isHidden() &&
                     navigation()->navigationBar()->backButton()->superview());
    }
}

TEST_F(WebContainerTest, BarButtonsActOnTap) {
    launch();
    enum class Side { Left, Right };
    struct Case {
        int layout;
        Side side;
        size_t index;
        const char* action;  // the stand-in line it logs; none for the back button
    };
    const Case cases[] = {
        {1, Side::Left, 0, nullptr},
        {2, Side::Left, 0, nullptr},
        {2, Side::Right, 0, "shareBtnClicked"},
        {3, Side::Right, 0, "setBtnClicked"},
        {-1, Side::Right, 0, "setBtnClicked"},
        {100, Side::Right, 0, "setBtnClicked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "layout " << c.layout << " " << (c.side == Side::Left ? "left" : "right")
                     << " " << c.index);
        auto page = open(c.layout);
        foundation::RunLoop::main().runPending();
        auto& item = page->navigationItem();
        const auto& items =
            c.side == Side::Left ? item.leftBarButtonItems() : item.rightBarButtonItems();
        ASSERT_LT(c.index, items.size());
        foundation::Log::clear();
        tap(items[c.index]);
        foundation::RunLoop::main().advance(1);
        expectOnlyAction(*page, c.action);
        if (c.action && std::string(c.action) == kSettings) {
            // The settings screen comes over the page.
            EXPECT_EQ(navigation()->viewControllers().size(), 3u);
            EXPECT_TRUE(page->navigationItem().hidesBackButton());
            navigation()->popViewController(false);
            foundation::RunLoop::main().advance(1);
        }
        if (c.action) {
            // An action that is not the back button leaves the page where it is.
            EXPECT_EQ(navigation()->viewControllers().size(), 2u);
            EXPECT_EQ(navigation()->topViewController(), page);
            navigation()->popViewController(false);
            foundation::RunLoop::main().advance(1);
        }
        // The back button pops the page; every case ends on the start page.
        ASSERT_EQ(navigation()->viewControllers().size(), 1u);
        EXPECT_EQ(navigation()->topViewController(), delegate->mwebVc);
    }
}

TEST_F(WebContainerTest, StartPageButtonsCallTheirActions) {
    launch();
    struct Case {
        size_t index;
        const char* action;
        size_t screens;  // on the stack afterwards
    };
    // Tapped one at a time, so that two swapped actions are told apart. The
    // search button pushes the search screen.
    const Case cases[] = {{0, "showPopover", 1}, {1, "搜索按键被点击", 2}};
    auto& item = delegate->mwebVc->navigationItem();
    ASSERT_EQ(item.rightBarButtonItems().size(), 2u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        foundation::Log::clear();
        tap(item.rightBarButtonItems()[c.index]);
        foundation::RunLoop::main().advance(1);
        expectOnlyAction(*delegate->mwebVc, c.action);
        EXPECT_EQ(navigation()->viewControllers().size(), c.screens);
        if (navigation()->viewControllers().size() > 1) navigation()->popViewController(false);
        if (auto popover = delegate->mwebVc->popoverController()) popover->dismissPopover(false);
    }
}

TEST_F(WebContainerTest, NavigationBarStyle) {
    launch();
    auto bar = navigation()->navigationBar();
    EXPECT_FALSE(bar->isTranslucent());
    auto background = bar->backgroundImage();
    ASSERT_TRUE(background);
    auto pixel = background->pixelAt(0, 0);
    EXPECT_NEAR(pixel.red * 255, 252, 0.5);
    EXPECT_NEAR(pixel.green * 255, 204, 0.5);
    EXPECT_NEAR(pixel.blue * 255, 25, 0.5);
    EXPECT_EQ(bar->titleTextAttributes().font.pointSize, 20);
    EXPECT_EQ(bar->titleTextAttributes().foregroundColor, ui::Color::black());
}

TEST_F(WebContainerTest, ViewTreeAndGeometry) {
    launch();
    auto& root = *delegate->mwebVc;
    auto rootView = root.view();
    // Under an opaque bar the container's view starts below it.
    EXPECT_EQ(rootView->frame(), ui::Rect::make(0, 64, 375, 603));
    ASSERT_GE(rootView->subviews().size(), 2u);
    auto subviews = rootView->subviews();
    EXPECT_EQ(subviews[subviews.size() - 2], root.webView);
    EXPECT_EQ(subviews.back(), root.progressView());
    EXPECT_EQ(root.webView->frame(), ui::Rect::make(0, 0, 375, 667 - (20 + 44)));

    auto bar = root.progressView();
    EXPECT_EQ(bar->frame(), ui::Rect::make(-10, 0, 395, 10));
    EXPECT_EQ(bar->transform(), ui::AffineTransform::scale(1, 1.5));
    EXPECT_EQ(bar->progressViewStyle(), ui::ProgressViewStyle::Bar);
    EXPECT_EQ(bar->progressTintColor(), ui::Color::rgb255(43, 178, 255, 1));
    EXPECT_EQ(bar->trackTintColor(), ui::Color::white());

    EXPECT_EQ(root.currentScrollView(), root.webView->scrollView());
    EXPECT_TRUE(root.webView->scrollView()->scrollsToTop());
    auto header = root.webView->scrollView()->viewWithTag(998);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->superview(), root.webView->scrollView());
    EXPECT_EQ(root.environment, 1);
    EXPECT_EQ(root.appKey, app::config().feedbackAppKey);
    EXPECT_FALSE(root.mbShowingShareTileSheet);
}

TEST_F(WebContainerTest, ProgressBarFadesInFollowsAndFadesOut) {
    launch();
    auto& root = *delegate->mwebVc;
    auto bar = root.progressView();
    auto& engine = engineOf(root);
    auto& application = ui::Application::shared();
    ui::Animator::shared().clearRecords();

    engine.startLoad();  // the proxy reports 0
    EXPECT_TRUE(application.isNetworkActivityIndicatorVisible());
    EXPECT_EQ(bar->progress(), 0);
    auto records = ui::Animator::shared().recordsFor(bar.get());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_DOUBLE_EQ(records[0].duration, 0.27);
    EXPECT_DOUBLE_EQ(records[0].delay, 0);
    EXPECT_EQ(records[0].toAlpha, 1);

    struct Step {
        double report;
        float progress;
    };
    for (auto step : {Step{0.1, 0.1f}, Step{0.5, 0.5f}}) {
        engine.progress(step.report);
        EXPECT_FLOAT_EQ(bar->progress(), step.progress);
    }
    EXPECT_EQ(ui::Animator::shared().recordsFor(bar.get()).size(), 1u);

    engine.finishLoad();  // the proxy reports 1
    EXPECT_FALSE(application.isNetworkActivityIndicatorVisible());
    EXPECT_EQ(bar->progress(), 1);
    records = ui::Animator::shared().recordsFor(bar.get());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_DOUBLE_EQ(records[1].duration, 0.27);
    EXPECT_NEAR(records[1].delay, 0.5, 1e-6);  // 1 - 0.5 shown before
    EXPECT_EQ(records[1].toAlpha, 0);

    // A second report of 1 fades with no delay.
    root.webViewProgressUpdateProgress(*root.progressProxy(), 1);
    records = ui::Animator::shared().recordsFor(bar.get());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_DOUBLE_EQ(records[2].delay, 0);
}

// A load that is stopped, or that the engine interrupts (a file it does not
// show), ends the bar as a finished one does; the next load starts it again.
TEST_F(WebContainerTest, StoppedLoadFadesTheBarOutAndTheNextStartsItAgain) {
    launch();
    auto& root = *delegate->mwebVc;
    auto bar = root.progressView();
    auto& engine = engineOf(root);
    auto& application = ui::Application::shared();
    for (const char* end : {"interrupted", "stopped"}) {
        SCOPED_TRACE(end);
        ui::Animator::shared().clearRecords();
        engine.startLoad();
        engine.progress(0.25);
        if (std::string(end) == "stopped")
            root.webView->stopLoading();
        else
            engine.stopLoad();
        EXPECT_FALSE(application.isNetworkActivityIndicatorVisible());
        EXPECT_EQ(bar->progress(), 1);
        auto records = ui::Animator::shared().recordsFor(bar.get());
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1].toAlpha, 0);
        EXPECT_NEAR(records[1].delay, 0.75, 1e-6);  // 1 - 0.25 shown before

        engine.startLoad();
        EXPECT_TRUE(application.isNetworkActivityIndicatorVisible());
        EXPECT_EQ(bar->progress(), 0);
        records = ui::Animator::shared().recordsFor(bar.get());
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[2].toAlpha, 1);
        engine.finishLoad();
        EXPECT_FALSE(application.isNetworkActivityIndicatorVisible());
    }
}

TEST_F(WebContainerTest, EveryFinishedLoadInjectsTheScriptAndLogsAddressAndTitle) {
    launch();
    struct Case {
        bool longPress;
        const char* script;
    };
    for (auto c : {Case{false, app::kNoCalloutScript}, Case{true, app::kTouchTrackingScript}}) {
        auto page = open(1);
        page->mblongclickSave = c.longPress;
        auto& engine = engineOf(*page);
        engine.setScriptResult("document.title", "标题");
        engine.setScriptResult("document.location.href", "http://127.0.0.1:9/page");
        for (int load = 0; load < 2; ++load) {  // a reload finishes again
            foundation::Log::clear();
            size_t before = engine.evaluatedScripts().size();
            engine.finishLoad();
            auto scripts = std::vector<std::string>(engine.evaluatedScripts().begin() + before,
                                                    engine.evaluatedScripts().end());
            EXPECT_EQ(scripts, (std::vector<std::string>{c.script, "document.title",
                                                         "document.location.href"}));
            // Each line once per finished load, the address before the title.
            EXPECT_EQ(logCount("currentURL: http://127.0.0.1:9/page"), 1);
            EXPECT_EQ(logCount("title: 标题"), 1);
            EXPECT_EQ(logCount("finishedLoading"), 1);
            auto lines = foundation::Log::lines();
            auto url = std::find(lines.begin(), lines.end(), "currentURL: http://127.0.0.1:9/page");
            auto title = std::find(lines.begin(), lines.end(), "title: 标题");
            ASSERT_NE(url, lines.end());
            ASSERT_NE(title, lines.end());
            EXPECT_LT(url, title);
        }
    }
}

TEST_F(WebContainerTest, FailedLoadInjectsNothing) {
    launch();
    auto& engine = engineOf(*delegate->mwebVc);
    size_t before = engine.evaluatedScripts().size();
    foundation::Log::clear();
    engine.failLoad("offline");
    EXPECT_EQ(engine.evaluatedScripts().size(), before);
    EXPECT_EQ(logCount("finishedLoading"), 0);
}

TEST_F(WebContainerTest, PullToRefreshReloads) {
    launch();
    auto& root = *delegate->mwebVc;
    auto header = std::dynamic_pointer_cast<app::DragReloadHeader>(
        root.webView->scrollView()->viewWithTag(998));
    ASSERT_TRUE(header);
    ASSERT_TRUE(header->delegate());
    header->delegate()->dragReloadHeaderShouldRefresh(*header);
    EXPECT_EQ(engineOf(root).reloadCount(), 1);
}

TEST_F(WebContainerTest, AppearanceLogsAndObservation) {
    launch();
    EXPECT_EQ(logCount("viewDidAppear"), 2);  // one from each appearance call
    EXPECT_EQ(logCount("viewWillLayoutSubviews"), 1);
    foundation::Log::clear();
    auto page = open(1);
    foundation::RunLoop::main().runPending();
    EXPECT_EQ(logCount("viewDidAppear"), 2);
    EXPECT_EQ(logCount("viewWillLayoutSubviews"), 1);
    // The covered start page no longer observes status-bar taps.
    EXPECT_EQ(foundation::NotificationCenter::defaultCenter().observerCount(
                  "statusBarTappedNotification"),
              1u);
}

TEST_F(WebContainerTest, InterstitialAndBannerAreSetUpBeforeTheWebView) {
    // Every engine made notes how many vendor calls came before it: the
    // moment its web view was created, which is before it was added to the
    // view.
    struct Made {
        const engine::WebEngine* engine;
        size_t linesBefore;
    };
    auto made = std::make_shared<std::vector<Made>>();
    engine::setWebEngineFactory([made] {
        auto engine = std::make_unique<engine::ScriptedEngine>();
        made->push_back({engine.get(), services::CallRecorder::calls().size()});
        return engine;
    });
    launch();
    engine::ScriptedEngine::install();

    auto& root = *delegate->mwebVc;
    auto mine = std::find_if(made->begin(), made->end(),
                             [&](const Made& m) { return m.engine == &root.webView->engine(); });
    ASSERT_NE(mine, made->end()) << "the content web view's engine was not made by the factory";

    auto lines = services::CallRecorder::calls();
    auto startsWith = [](const std::string& prefix) {
        return [prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; };
    };
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), startsWith("ads.interstitial.create(")), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), startsWith("ads.banner.start(")), 1);
    auto interstitial =
        std::find_if(lines.begin(), lines.end(), startsWith("ads.interstitial.create("));
    auto banner = std::find_if(lines.begin(), lines.end(), startsWith("ads.banner.start("));
    ASSERT_NE(interstitial, lines.end());
    ASSERT_NE(banner, lines.end());
    EXPECT_LT(interstitial, banner);
    EXPECT_LT(static_cast<size_t>(banner - lines.begin()), mine->linesBefore)
        << "the banner was set up after the web view was created";
}
