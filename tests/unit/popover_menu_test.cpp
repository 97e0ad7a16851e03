// The start page's popover menu: its views at each screen scale, its three
// rows (each closing the menu first), the popover's lifetime, and the
// feedback flow: the client's set-up, its answers, the feedback screen in a
// navigation controller of its own with its two bar buttons and its links.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "FeedbackTestSupport.h"
#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/foundation/HTTPClient.h"
#include "platform/services/CallRecorder.h"
#include "platform/services/FeedbackClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Screen.h"
#include "support/FeedbackFlow.h"

using namespace testing_support;

namespace {

// Drives the start page's popover menu and the feedback flow with taps in the window. The tests
// check view frames, call order through log lines, ownership through weak pointers, and recorded
// service calls. PopoverMenuTest builds on FeedbackTest: SetUp zeroes the scripted engine's
// cache-clear count and httpCacheClears, registering the HTTP cache clearer only once per process.
// TearDown restores a 375 by 667 screen at scale 2. openMenu taps the menu button and advances the
// run loop by kSettle; other helpers find row buttons, the presented feedback navigation and bar
// buttons by title. Tests that loop over cases reset the application and delegate before or after
// each one.
constexpr double kSettle = 1;  // longer than any fade or slide

// Converts the bounds to window coordinates and takes the middle, the point a tap must hit. For
// example, a rect at (10, 20) sized 100 by 40 gives (60, 40).
ui::Point centreInWindow(const ui::View& view) {
    ui::Rect r = view.convertToRoot(view.bounds());
    return {r.minX() + r.width() / 2, r.minY() + r.height() / 2};
}

ui::Rect rectInWindow(const ui::View& view) {
    return view.convertToRoot(view.bounds());
}

// Returns -1 when the line is absent. Tests compare two indexes to prove which line was logged
// first.
long indexOfLine(const std::string& line) {
    auto lines = foundation::Log::lines();
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<long>(it - lines.begin());
}

// File-level, because the clearer registered once must keep counting for every fixture instance
// after it.
int httpCacheClears = 0;

}  // namespace

class PopoverMenuTest : public FeedbackTest {
protected:
    void SetUp() override {
        FeedbackTest::SetUp();
        engine::ScriptedEngine::resetCachedResponsesClearCount();
        // The static flag keeps the clearer from being registered again at each SetUp; with more
        // than one clearer, one clear would count several times.
        static bool registered = false;
        if (!registered) {
            foundation::HTTPClient::addCacheClearer([] { ++httpCacheClears; });
            registered = true;
        }
        httpCacheClears = 0;
    }
    void TearDown() override {
        // Put back after every test, since MenuViewsAtEachScreenScale changes the scale.
        ui::Screen::main().configure(375, 667, 2, 20);
        FeedbackTest::TearDown();
    }

    std::shared_ptr<app::WebViewController> root() const { return delegate->mwebVc; }

    std::shared_ptr<ui::View> menuButton() const {
        // The start page has two right bar items, and the menu button is the custom view of the
        // first. With no items, the EXPECT records a failure and null is returned, so callers can
        // stop.
        auto items = root()->navigationItem().rightBarButtonItems();
        EXPECT_EQ(items.size(), 2u);
        return items.empty() ? nullptr : items[0]->customView();
    }

    // A click on the start page's menu button, as the window delivers it.
    std::shared_ptr<ui::PopoverController> openMenu() {
        auto button = menuButton();
        if (!button) return nullptr;
        ui::Application::shared().tap(centreInWindow(*button));
        foundation::RunLoop::main().advance(kSettle);
        // Read from the root controller after the tap; null if the tap opened no popover.
        return root()->popoverController();
    }

    static std::shared_ptr<ui::View> menuView(const ui::PopoverController& popover) {
        return popover.contentViewController()->view();
    }

    // The menu's subviews are two separators, then three per row (picture, title, button). Row r's
    // button is therefore at 2 + 3r + 2; row 2 gives index 10, the last of 11.
    static std::shared_ptr<ui::Button> rowButton(const ui::PopoverController& popover, int row) {
        return std::dynamic_pointer_cast<ui::Button>(
            menuView(popover)->subviews().at(2 + 3 * row + 2));
    }

    // The feedback row touched, and the service's answer let in.
    void touchFeedbackRow() {
        auto popover = openMenu();
        ASSERT_TRUE(popover);
        // Row 2 is the feedback row.
        ui::Application::shared().tap(centreInWindow(*rowButton(*popover, 2)));
        foundation::RunLoop::main().advance(kSettle);
    }

    std::shared_ptr<ui::NavigationController> feedbackNavigation() const {
        // Null when nothing is presented or what is presented is not a navigation controller.
        return std::dynamic_pointer_cast<ui::NavigationController>(
            root()->presentedViewController());
    }

    struct FeedbackScreen {
        std::shared_ptr<ui::NavigationController> navigation;
        std::shared_ptr<services::FeedbackViewController> screen;
    };
    // Launches and opens the feedback screen from the menu; its navigation
    // controller and the screen at its bottom (null where missing).
    FeedbackScreen launchToFeedbackScreen() {
        launch();
        touchFeedbackRow();
        FeedbackScreen found{feedbackNavigation(), nullptr};
        // The screen is read only when the stack has a bottom controller, so a missing screen
        // gives null instead of a failed access.
        if (found.navigation && !found.navigation->viewControllers().empty())
            found.screen = std::dynamic_pointer_cast<services::FeedbackViewController>(
                found.navigation->viewControllers().front());
        return found;
    }

    // The bar's button for a titled item of the feedback screen.
    static std::shared_ptr<ui::Button> barButton(ui::NavigationController& navigation,
                                                 const std::string& title) {
        // Searches two levels below the bar and keeps the last match. Null means no button with
        // that title is in the bar now, as when a pushed page replaces the screen's own items.
        std::shared_ptr<ui::Button> found;
        for (const auto& holder : navigation.navigationBar()->subviews())
            for (const auto& view : holder->subviews())
                if (auto button = std::dynamic_pointer_cast<ui::Button>(view))
                    if (button->title(ui::ControlState::Normal) == title) found = button;
        return found;
    }
};

TEST_F(PopoverMenuTest, MenuViewsAtEachScreenScale) {
    for (double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // Each scale needs a reset application and a fresh launch; the delegate is released at the
        // end of the round.
        ui::Screen::main().configure(375, 667, scale, 20);
        ui::Application::shared().reset();
        launch();
        auto popover = openMenu();
        ASSERT_TRUE(popover);
        // One device pixel in points: 1, 0.5 or about 0.333. Separators are this thick, and the
        // lower rows' buttons start this far below the separator.
        const double p = 1 / scale;
        auto menu = menuView(*popover);
        EXPECT_EQ(menu->frame().size, (ui::Size{138, 130}));
        EXPECT_EQ(menu->backgroundColor(), ui::Color::rgb255(57, 56, 58, 1));
        EXPECT_EQ(popover->popoverContentSize(), (ui::Size{138, 130}));
        EXPECT_EQ(popover->cornerRadius(), 1);
        EXPECT_EQ(popover->baseColor(), ui::Color::rgb255(57, 56, 58, 1));
        EXPECT_FALSE(popover->gradientEnabled());
        EXPECT_TRUE(popover->isPopoverVisible());
        // It points at the menu button, below it.
        EXPECT_EQ(popover->anchorRect(), rectInWindow(*menuButton()));
        EXPECT_EQ(popover->arrowDirection(), ui::PopoverController::ArrowDirection::Up);
        // The panel starts exactly at the anchor's bottom edge.
        EXPECT_EQ(popover->panelFrame().minY(), popover->anchorRect().maxY());

        const auto& subviews = menu->subviews();
        ASSERT_EQ(subviews.size(), 11u);
        for (int i = 0; i < 2; ++i) {
            // Separators lie at y 43 and 86, 108 wide with a 15-point inset on each side: 15 + 108
            // + 15 = 138.
            EXPECT_EQ(subviews[i]->frame(), ui::Rect::make(15, 43 * (i + 1), 108, p));
            EXPECT_EQ(subviews[i]->backgroundColor(), ui::Color::rgb255(91, 91, 93, 1));
        }
        struct Row {
            const char* picture;
            const char* title;
            ui::Rect pictureFrame, titleFrame, buttonFrame;
        };
        // Buttons span the full 138 width. Row 0 runs from 0 and is 43 high; rows 1 and 2 start
        // below their separator and lose its thickness. At scale 2, row 1 starts at 43.5 and is
        // 42.5 high.
        const Row rows[] = {
            {"more_about.png", "关于我们", ui::Rect::make(20, 10, 22, 22),
             ui::Rect::make(47, 11, 71, 22), ui::Rect::make(0, 0, 138, 43)},
            {"more_comment.png", "写个评价", ui::Rect::make(20, 53, 22, 22),
             ui::Rect::make(47, 54, 71, 22), ui::Rect::make(0, 43 + p, 138, 43 - p)},
            {"more_fedback.png", "建议反馈", ui::Rect::make(20, 96, 22, 22),
             ui::Rect::make(47, 97, 71, 22), ui::Rect::make(0, 86 + p, 138, 43 - p)},
        };
        std::shared_ptr<graphics::Image> sharedHighlight;
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(rows[r].title);
            auto picture = std::dynamic_pointer_cast<ui::ImageView>(subviews[2 + 3 * r]);
            auto title = std::dynamic_pointer_cast<ui::Label>(subviews[3 + 3 * r]);
            auto button = std::dynamic_pointer_cast<ui::Button>(subviews[4 + 3 * r]);
            ASSERT_TRUE(picture && title && button);
            EXPECT_EQ(picture->frame(), rows[r].pictureFrame);
            ASSERT_TRUE(picture->image()) << rows[r].picture;
            EXPECT_EQ(picture->image()->resourceName(), rows[r].picture);
            EXPECT_EQ(title->frame(), rows[r].titleFrame);
            EXPECT_EQ(title->text(), rows[r].title);
            EXPECT_EQ(title->font(), graphics::Font::systemFont(16));
            EXPECT_EQ(title->textColor(), ui::Color::white());
            EXPECT_EQ(button->frame(), rows[r].buttonFrame);
            EXPECT_EQ(button->buttonType(), ui::ButtonType::System);
            EXPECT_EQ(button->currentTitle(), "");
            EXPECT_EQ(button->targetCount(ui::ControlEvent::TouchUpInside), 1u);
            auto highlight = button->backgroundImage(ui::ControlState::Highlighted);
            ASSERT_TRUE(highlight);
            EXPECT_FALSE(button->backgroundImage(ui::ControlState::Normal));
            // The highlighted background's first pixel is half-transparent black, and the normal
            // state has no background.
            auto pixel = highlight->pixelAt(0, 0);
            EXPECT_NEAR(pixel.alpha, 0.5, 0.01);
            EXPECT_NEAR(pixel.red + pixel.green + pixel.blue, 0, 0.01);
            // Every row's button must hold the same image object.
            if (sharedHighlight) {
                EXPECT_EQ(highlight, sharedHighlight);  // one picture for all
            }
            sharedHighlight = highlight;
            // The button lies over its row's picture and title, so it takes
            // the row's touches.
            auto hit = ui::Application::shared().keyWindow()->hitTest(centreInWindow(*title));
            EXPECT_EQ(hit, button);
        }
        // Released before the next scale's launch.
        delegate.reset();
    }
}

TEST_F(PopoverMenuTest, EachRowClosesTheMenuBeforeItsAction) {
    struct Case {
        int row;
        const char* logLine;
    };
    const Case cases[] = {{0, "关于我们"}, {1, "写个评价"}, {2, "建议反馈"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logLine);
        ui::Application::shared().reset();
        services::CallRecorder::clear();
        launch();
        bool visibleWhenOpened = true;
        // Records whether the popover was still visible when the review row opened its URL, and
        // reports the URL as not opened.
        ui::Application::shared().setURLOpener([&](const std::string&) {
            visibleWhenOpened = root()->popoverController()->isPopoverVisible();
            return false;
        });
        auto popover = openMenu();
        ASSERT_TRUE(popover);
        // Cleared after the menu opened, so only lines from the row tap are searched.
        foundation::Log::clear();
        ui::Application::shared().tap(centreInWindow(*rowButton(*popover, c.row)));
        // Dismissed (fading out) by the time the action runs.
        long dismissed = indexOfLine("popover: dismissed, animated");
        // Each row's action logs the row's title.
        long acted = indexOfLine(c.logLine);
        ASSERT_GE(dismissed, 0);
        ASSERT_GE(acted, 0);
        EXPECT_LT(dismissed, acted);
        EXPECT_FALSE(popover->isPopoverVisible());
        foundation::RunLoop::main().advance(kSettle);
        // After settling, the popover's overlay is gone from the window, not merely hidden.
        EXPECT_FALSE(popover->overlayView()) << "the popover stayed in the window";

        auto nav = navigation();
        switch (c.row) {
            case 0: {
                // The about row pushes a second web page with title type 1, the release-notes URL
                // and no share data.
                ASSERT_EQ(nav->viewControllers().size(), 2u);
                auto about =
                    std::dynamic_pointer_cast<app::WebViewController>(nav->topViewController());
                ASSERT_TRUE(about);
                EXPECT_EQ(about->nTitleType, 1);
                EXPECT_EQ(about->url, app::config().releaseNotesURL);
                EXPECT_EQ(about->strTitle, "版本说明");
                EXPECT_FALSE(about->mblongclickSave);
                EXPECT_TRUE(about->strShareTitle.empty() && about->strShareText.empty() &&
                            about->strShareLink.empty() && about->strShareImg.empty());
                // This is checked on the start page's item, while the about page is on top.
                EXPECT_TRUE(root()->navigationItem().hidesBackButton());
                EXPECT_EQ(engineOf(*about).loadedURLs(),
                          std::vector<std::string>{app::config().releaseNotesURL});
                // Its back button returns to the start page.
                about->handleBack();
                foundation::RunLoop::main().advance(kSettle);
                EXPECT_EQ(nav->topViewController(), root());
                break;
            }
            case 1:
                // The review row only opens a URL: nothing is pushed or presented, and the popover
                // was already hidden when the URL opened.
                EXPECT_EQ(ui::Application::shared().openedURLs(),
                          std::vector<std::string>{app::config().reviewPageURL});
                EXPECT_FALSE(visibleWhenOpened);
                EXPECT_EQ(nav->viewControllers().size(), 1u);
                EXPECT_FALSE(root()->presentedViewController());
                break;
            case 2:
                // The feedback row presents its own navigation controller and leaves the start
                // stack at one page.
                EXPECT_TRUE(feedbackNavigation());
                EXPECT_EQ(nav->viewControllers().size(), 1u);
                break;
        }
        // The opener refers to this round's visibleWhenOpened, so it is cleared before that
        // variable goes out of scope.
        ui::Application::shared().setURLOpener({});
        delegate.reset();
    }
}

TEST_F(PopoverMenuTest, ASecondOpeningReleasesTheFirstPopoverOnlyThen) {
    launch();
    auto first = openMenu();
    ASSERT_TRUE(first);
    std::weak_ptr<ui::PopoverController> weakFirst = first;
    std::weak_ptr<ui::ViewController> weakFirstMenu = first->contentViewController();
    auto firstMenuView = menuView(*first);
    // Drops the test's own reference, so weakFirst shows only what the root keeps.
    first.reset();

    // A touch outside the menu dismisses it; the popover stays kept.
    ui::Application::shared().tap({20, 400});
    foundation::RunLoop::main().advance(kSettle);
    ASSERT_FALSE(weakFirst.expired());
    EXPECT_FALSE(weakFirst.lock()->isPopoverVisible());
    EXPECT_FALSE(weakFirst.lock()->overlayView());
    EXPECT_FALSE(weakFirstMenu.expired());
    // The root still holds the dismissed popover until a new one is opened.
    EXPECT_EQ(root()->popoverController(), weakFirst.lock());
    // The touch went to the popover, not to the page below.
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);

    auto second = openMenu();
    ASSERT_TRUE(second);
    // Opening again replaces the root's reference, which releases the first popover and its menu
    // controller.
    EXPECT_TRUE(weakFirst.expired());
    EXPECT_TRUE(weakFirstMenu.expired());
    EXPECT_TRUE(second->isPopoverVisible());
    // A new menu view is built with the full 11 subviews.
    EXPECT_NE(menuView(*second), firstMenuView);
    EXPECT_EQ(menuView(*second)->subviews().size(), 11u);
}

TEST_F(PopoverMenuTest, FeedbackClientSetUpAnewAtEachTouch) {
    launch();
    touchFeedbackRow();
    auto firstKit = root()->feedbackKit;
    ASSERT_TRUE(firstKit);
    // Dismissed without animation, so the second touch starts from an empty presentation.
    root()->dismissViewController(false);
    touchFeedbackRow();
    auto secondKit = root()->feedbackKit;
    ASSERT_TRUE(secondKit);
    // Each touch makes a distinct kit object.
    EXPECT_NE(firstKit, secondKit);
    for (const auto& kit : {firstKit, secondKit}) {
        EXPECT_EQ(kit->appKey(), app::config().feedbackAppKey);
        EXPECT_EQ(kit->environment(), 1);
        const auto& info = kit->extInfo();
        ASSERT_EQ(info.size(), 3u);
        // loginTime is a date and time with seconds, followed by a +0000 offset.
        EXPECT_TRUE(std::regex_match(info["loginTime"].get<std::string>(),
                                     std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000)")))
            << info.dump();
        EXPECT_EQ(info["visitPath"], "登陆->关于->反馈");
        EXPECT_EQ(info["应用自定义扩展信息"],
                  "开发者可以根据需要设置不同的自定义信息，方便在反馈系统中查看");
        const auto& custom = kit->customUIPlist();
        ASSERT_EQ(custom.size(), 2u);
        EXPECT_TRUE(custom.contains("testKey1") && custom.contains("testKey2"));
    }
    EXPECT_EQ(root()->appKey, app::config().feedbackAppKey);
    // In the order of set-up, then the request, for each touch.
    std::vector<std::string> calls;
    // Keeps only feedback.* calls and cuts each at its first '(' so arguments don't matter.
    for (const auto& call : services::CallRecorder::calls())
        if (call.rfind("feedback.", 0) == 0) calls.push_back(call.substr(0, call.find('(')));
    const std::vector<std::string> once = {"feedback.create",
                                           "feedback.setEnvironment",
                                           "feedback.setExtInfo",
                                           "feedback.setCustomUIPlist",
                                           "feedback.makeFeedbackViewController",
                                           "feedback.answer"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    // The six calls appear in set-up order, once for each of the two touches.
    EXPECT_EQ(calls, twice);
}

TEST_F(PopoverMenuTest, FeedbackAnswers) {
    using Answer = services::FeedbackClient::Answer;
    struct Case {
        const char* name;
        Answer answer;
        bool containerGone;
        const char* messageTitle;  // null: no message
        bool presented;
    };
    // Screen presents the feedback screen. Error shows kErrorMessage, and ErrorWithoutMessage
    // shows a fixed title instead. In the last row the page is popped and released before the
    // answer, so nothing is presented and no message appears.
    const Case cases[] = {
        {"screen", Answer::Screen, false, nullptr, true},
        {"error with msg", Answer::Error, false, services::FeedbackClient::kErrorMessage, false},
        {"error without msg", Answer::ErrorWithoutMessage, false, "接口调用失败，请保持网络通畅！",
         false},
        {"container gone", Answer::Screen, true, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Application::shared().reset();
        ui::MessageBar::sharedMessageBar().reset();
        launch();
        services::FeedbackClient::setAnswer(c.answer);
        // A start page of its own on top, so that it can go before the answer.
        auto page = app::WebViewController::create();
        page->url = "http://127.0.0.1:9/other";
        page->nTitleType = 0;
        navigation()->pushViewController(page, false);
        foundation::RunLoop::main().runPending();
        std::weak_ptr<app::WebViewController> weakPage = page;
        // Starts the request; the answer is let in only when the run loop advances.
        page->fedBackBtnClicked();
        EXPECT_FALSE(page->presentedViewController()) << "presented before the answer";
        if (c.containerGone) {
            navigation()->popViewController(false);
            page.reset();
            // Expired right after reset, so the navigation stack held the only other reference.
            ASSERT_TRUE(weakPage.expired());
        }
        // The window's view count before the answer, so any extra view can be seen afterwards.
        auto windowViews = ui::Application::shared().keyWindow()->subviews().size();
        foundation::RunLoop::main().advance(kSettle);

        auto message = ui::MessageBar::sharedMessageBar().visibleMessage();
        if (c.messageTitle) {
            ASSERT_TRUE(message);
            EXPECT_EQ(message->title, c.messageTitle);
            EXPECT_FALSE(message->description);
            EXPECT_EQ(message->type, ui::MessageBarMessageType::Error);
        } else {
            EXPECT_FALSE(message);
        }
        if (page) {
            EXPECT_EQ(page->presentedViewController() != nullptr, c.presented);
            // Nothing else changed: the page is still on top.
            EXPECT_EQ(navigation()->topViewController(), page);
        }
        if (!c.presented) {
            // Only the message bar may add a view; e.g. with 3 views before and a message, 4 are
            // expected.
            size_t expected = windowViews + (c.messageTitle ? 1 : 0);
            EXPECT_EQ(ui::Application::shared().keyWindow()->subviews().size(), expected);
        }
        // The request came from the pushed page, so the root never presents anything.
        EXPECT_FALSE(root()->presentedViewController());
        delegate.reset();
    }
}

TEST_F(PopoverMenuTest, FeedbackScreenWithItsTwoBarButtons) {
    auto [nav, screen] = launchToFeedbackScreen();
    ASSERT_TRUE(nav);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "反馈");
    EXPECT_EQ(screen->navigationItem().title(), std::optional<std::string>("反馈"));
    EXPECT_EQ(screen->pageURL(), "http://127.0.0.1:9/feedback.html");
    EXPECT_EQ(dynamic_cast<engine::ScriptedEngine&>(screen->webView()->engine()).loadedURLs(),
              std::vector<std::string>{"http://127.0.0.1:9/feedback.html"});
    // The feedback navigation's view is the topmost view in the key window.
    EXPECT_EQ(ui::Application::shared().keyWindow()->subviews().back(), nav->view());
    // The page starts below the bar; the start page's views have left the
    // screen under the presentation.
    EXPECT_EQ(screen->webView()->convertToRoot(screen->webView()->bounds()),
              ui::Rect::make(0, 64, 375, 603));
    // The web view starts at y 64 and takes the remaining 667 - 64 = 603 of the screen's height.
    EXPECT_TRUE(navigation()->view()->isHidden());

    const auto& left = screen->navigationItem().leftBarButtonItems();
    const auto& right = screen->navigationItem().rightBarButtonItems();
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(left[0]->title(), "返回");
    EXPECT_EQ(right[0]->title(), "清除缓存");
    // Both bar items are plain and black-tinted.
    for (const auto& item : {left[0], right[0]}) {
        EXPECT_EQ(item->style(), ui::BarButtonItemStyle::Plain);
        EXPECT_EQ(item->tintColor(), std::optional<ui::Color>(ui::Color::black()));
    }
    auto background = nav->navigationBar()->backgroundImage();
    ASSERT_TRUE(background);
    auto pixel = background->pixelAt(0, 0);
    // The bar's background picture is this colour at its first pixel, within half a step on each
    // 255 scale.
    EXPECT_NEAR(pixel.red * 255, 252, 0.5);
    EXPECT_NEAR(pixel.green * 255, 204, 0.5);
    EXPECT_NEAR(pixel.blue * 255, 25, 0.5);

    // "清除缓存" empties the HTTP replies and the web views' caches; the
    // screen stays.
    auto clean = barButton(*nav, "清除缓存");
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->titleColor(ui::ControlState::Normal), ui::Color::black());
    ui::Application::shared().tap(centreInWindow(*clean));
    // One tap clears the engine's cached responses and the HTTP cache exactly once each.
    EXPECT_EQ(engine::ScriptedEngine::cachedResponsesClearCount(), 1);
    EXPECT_EQ(httpCacheClears, 1);
    foundation::RunLoop::main().advance(kSettle);
    // The feedback screen is still presented after the clear.
    EXPECT_EQ(root()->presentedViewController(), nav);

    // A followed link opens as an untitled page on the feedback stack, not
    // in the web container, and loads the URL as it is.
    auto& page = dynamic_cast<engine::ScriptedEngine&>(screen->webView()->engine());
    // navigate returns false: the screen's own web view does not load the link.
    EXPECT_FALSE(page.navigate("http://127.0.0.1:9/faq.html", engine::NavigationType::LinkClicked));
    foundation::RunLoop::main().advance(kSettle);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto linked = nav->topViewController();
    // The pushed page has no title and no bar items of its own.
    EXPECT_FALSE(linked->navigationItem().title());
    EXPECT_TRUE(linked->navigationItem().leftBarButtonItems().empty());
    EXPECT_TRUE(linked->navigationItem().rightBarButtonItems().empty());
    ASSERT_EQ(linked->view()->subviews().size(), 1u);
    auto linkedWeb = std::dynamic_pointer_cast<ui::WebView>(linked->view()->subviews()[0]);
    ASSERT_TRUE(linkedWeb);
    EXPECT_EQ(dynamic_cast<engine::ScriptedEngine&>(linkedWeb->engine()).loadedURLs(),
              std::vector<std::string>{"http://127.0.0.1:9/faq.html"});
    // It keeps filling its screen, which starts below the bar: the bar's
    // yellow picture is opaque, so nothing of the page hides under it.
    EXPECT_EQ(linkedWeb->frame(), (ui::Rect{{0, 0}, linked->view()->frame().size}));
    // The bar is not translucent, so the pushed web view starts below it at y 64.
    EXPECT_FALSE(nav->navigationBar()->isTranslucent());
    EXPECT_EQ(rectInWindow(*linkedWeb), ui::Rect::make(0, 64, 375, 603));
    // The start page's stack stays at one page.
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
    // The standard back button leads back to the feedback screen.
    ASSERT_TRUE(nav->navigationBar()->backButton());
    EXPECT_TRUE(nav->navigationBar()->backButton()->superview());

    // "返回" takes the whole feedback stack away in one dismissal.
    std::weak_ptr<ui::ViewController> weakLinked = linked;
    linked.reset();
    linkedWeb.reset();
    // The linked page shows the standard back button, which reads "返回"
    // too, in place of the feedback screen's own.
    auto quit = barButton(*nav, "返回");
    // While the linked page is on top, the screen's own "返回" button is not in the bar.
    ASSERT_FALSE(quit);
    EXPECT_EQ(nav->navigationBar()->backButton()->currentTitle(), "返回");
    // Popping back to the feedback screen brings its own "返回" button back.
    nav->popViewController(false);
    quit = barButton(*nav, "返回");
    ASSERT_TRUE(quit);
    EXPECT_EQ(quit->titleColor(ui::ControlState::Normal), ui::Color::black());
    ui::Application::shared().tap(centreInWindow(*quit));
    foundation::RunLoop::main().advance(kSettle);
    // One tap dismisses the whole stack: nothing stays presented, its view leaves the window, and
    // the start page's view shows again.
    EXPECT_FALSE(root()->presentedViewController());
    EXPECT_FALSE(nav->view()->superview());
    EXPECT_FALSE(navigation()->view()->isHidden());
}

TEST_F(PopoverMenuTest, QuitDismissesTheFeedbackScreenWithEveryPushedPage) {
    auto [nav, screen] = launchToFeedbackScreen();
    ASSERT_TRUE(nav);
    ASSERT_TRUE(screen);
    auto& page = dynamic_cast<engine::ScriptedEngine&>(screen->webView()->engine());
    // Web links are pushed; anything else (a local file, no address at all)
    // is refused with a log line, since the pushed view would load it
    // outside the engine's rules for what a remote page may open.
    foundation::Log::clear();
    // Only the two http and https links are pushed, so the stack ends with 1 + 2 = 3 controllers.
    for (const char* link : {"http://127.0.0.1:9/a.html", "file:///etc/passwd", "not a url at all",
                             "https://127.0.0.1:9/b.html"}) {
        page.navigate(link, engine::NavigationType::LinkClicked);
        foundation::RunLoop::main().advance(kSettle);
    }
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_TRUE(logHas(
        "feedback link: not opening \"file:///etc/passwd\": only http and https pages are opened"));
    EXPECT_TRUE(logHas(
        "feedback link: not opening \"not a url at all\": only http and https pages are opened"));
    std::weak_ptr<ui::NavigationController> weakNav = nav;
    // The test's own reference is dropped, so weakNav shows only what the app still keeps.
    nav.reset();
    foundation::Log::clear();
    // The action of "返回", as its button sends it.
    screen->navigationItem().leftBarButtonItems().at(0)->performAction();
    foundation::RunLoop::main().advance(kSettle);
    EXPECT_FALSE(root()->presentedViewController());
    // Once the screen is released as well, nothing may keep the feedback stack alive.
    screen.reset();
    EXPECT_TRUE(weakNav.expired()) << "the feedback stack outlived its dismissal";
    // The start stack ends with the root back on top.
    EXPECT_EQ(navigation()->topViewController(), root());
}
