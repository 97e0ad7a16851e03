// The settings screen: opened by a web container's settings button, its bar
// and table as laid out, its three cells, and its rows' actions (the about
// page, the store's review page, the feedback flow of its own).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "FeedbackTestSupport.h"
#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/FeedbackClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "screens/SettingViewController.h"
#include "support/FeedbackFlow.h"

using namespace testing_support;

namespace {
constexpr double kSettle = 1;  // longer than any slide or fade
}

class SettingsScreenTest : public FeedbackTest {
protected:
    void SetUp() override {
        FeedbackTest::SetUp();
        launch();
        page = app::WebViewController::create();
        page->url = "http://127.0.0.1:9/settings-layout";
        page->nTitleType = 3;
        navigation()->pushViewController(page, false);
        foundation::RunLoop::main().runPending();
        // The settings button, as a tap sends it.
        auto items = page->navigationItem().rightBarButtonItems();
        EXPECT_EQ(items.size(), 1u);
        auto button = std::dynamic_pointer_cast<ui::Button>(items.at(0)->customView());
        button->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
        foundation::RunLoop::main().advance(kSettle);
        settings = std::dynamic_pointer_cast<app::SettingViewController>(
            navigation()->topViewController());
    }
    void TearDown() override {
        settings.reset();
        page.reset();
        FeedbackTest::TearDown();
    }

    std::shared_ptr<app::WebViewController> page;
    std::shared_ptr<app::SettingViewController> settings;
};

TEST_F(SettingsScreenTest, OpenedByTheSettingsButtonWithItsBarAndTable) {
    ASSERT_TRUE(settings);
    EXPECT_EQ(navigation()->viewControllers().size(), 3u);
    EXPECT_TRUE(page->navigationItem().hidesBackButton());
    EXPECT_EQ(settings->environment, 1);
    EXPECT_EQ(settings->appKey, app::config().feedbackAppKey);

    EXPECT_EQ(settings->title(), "设置");
    EXPECT_EQ(settings->navigationItem().title(), std::optional<std::string>("设置"));
    EXPECT_EQ(settings->view()->backgroundColor(), ui::Color::rgb255(235, 235, 235, 1));
    auto bar = navigation()->navigationBar();
    EXPECT_FALSE(navigation()->isNavigationBarHidden());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(bar->isTranslucent());
    EXPECT_EQ(bar->titleTextAttributes().font, graphics::Font::systemFont(20));
    EXPECT_EQ(bar->titleTextAttributes().foregroundColor, ui::Color::black());
    // The web containers' yellow background stays.
    auto background = bar->backgroundImage();
    ASSERT_TRUE(background);
    EXPECT_NEAR(background->pixelAt(0, 0).red * 255, 252, 0.5);
    EXPECT_NEAR(background->pixelAt(0, 0).green * 255, 204, 0.5);

    const auto& left = settings->navigationItem().leftBarButtonItems();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(left[0]->isFixedSpace());
    EXPECT_EQ(left[0]->width(), -5);
    auto back = std::dynamic_pointer_cast<ui::Button>(left[1]->customView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->buttonType(), ui::ButtonType::Custom);
    EXPECT_EQ(back->bounds(), ui::Rect::make(0, 0, 47, 30));
    ASSERT_TRUE(back->image(ui::ControlState::Normal));
    EXPECT_EQ(back->image(ui::ControlState::Normal)->resourceName(), "back.png");
    EXPECT_EQ(back->targetCount(ui::ControlEvent::TouchUpInside), 1u);
    // Pulled 5 points towards the left edge.
    ASSERT_TRUE(back->superview());
    EXPECT_EQ(back->convertToRoot(back->bounds()).minX(), ui::NavigationBar::kEdgeMargin - 5);
    EXPECT_TRUE(settings->navigationItem().rightBarButtonItems().empty());

    auto table = settings->tableView;
    ASSERT_TRUE(table);
    EXPECT_EQ(table->superview(), settings->view());
    EXPECT_EQ(table->frame(), ui::Rect::make(0, 0, 375, 667 - 64));
    EXPECT_EQ(table->style(), ui::TableViewStyle::Grouped);
    EXPECT_EQ(table->separatorStyle(), ui::TableViewCellSeparatorStyle::SingleLine);
    EXPECT_EQ(table->separatorColor(), ui::Color::rgb255(210, 210, 210, 1));
    EXPECT_EQ(table->separatorInset(), (ui::EdgeInsets{0, 0, 0, 0}));
    EXPECT_TRUE(table->isScrollEnabled());
    EXPECT_EQ(table->backgroundColor(), ui::Color::rgb255(234, 234, 234, 1));
    EXPECT_EQ(table->sectionHeaderHeight(), 0);
    EXPECT_EQ(table->dataSource(), settings);
    EXPECT_EQ(table->delegate(), settings);
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    // The delegate's 15 for the section wins over the property's 0.
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 15);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(table->rectForRowAtIndexPath(ui::IndexPath::forRow(row, 0)).height(), 64);
}

TEST_F(SettingsScreenTest, CellsAsHandedOut) {
    ASSERT_TRUE(settings);
    auto table = settings->tableView;
    struct Case {
        int row;
        const char* title;
        const char* detail;
    };
    const Case cases[] = {{0, "关于我们", "当前版本1.0"}, {1, "写个评价", ""}, {2, "建议反馈", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto cell =
            settings->tableViewCellForRowAtIndexPath(*table, ui::IndexPath::forRow(c.row, 0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(settings->lastCell(), cell);
        EXPECT_EQ(cell->reuseIdentifier(), "Cell");
        EXPECT_EQ(cell->style(), ui::TableViewCellStyle::Value1);
        EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessory::DisclosureIndicator);
        EXPECT_EQ(cell->textLabel()->text(), c.title);
        EXPECT_EQ(cell->textLabel()->textColor(), ui::Color::rgb255(32, 32, 32, 1));
        ASSERT_TRUE(cell->detailTextLabel());
        EXPECT_EQ(cell->detailTextLabel()->text(), c.detail);
        EXPECT_EQ(cell->detailTextLabel()->textColor(), ui::Color::rgb255(144, 144, 144, 1));
        EXPECT_EQ(cell->detailTextLabel()->font(), (graphics::Font{"STHeitiSC-Medium", 14, false}));
    }
    // The table shows the same cells.
    auto shown = table->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->textLabel()->text(), "关于我们");
    EXPECT_EQ(shown->detailTextLabel()->text(), "当前版本" + app::config().bundleVersion);
}

TEST_F(SettingsScreenTest, RowActions) {
    ASSERT_TRUE(settings);
    auto table = settings->tableView;

    // Row 0: the about page over the settings screen; back leads back.
    table->tapRowAtIndexPath(ui::IndexPath::forRow(0, 0));
    EXPECT_FALSE(table->indexPathForSelectedRow());
    foundation::RunLoop::main().advance(kSettle);
    auto about =
        std::dynamic_pointer_cast<app::WebViewController>(navigation()->topViewController());
    ASSERT_TRUE(about);
    EXPECT_EQ(about->nTitleType, 1);
    EXPECT_EQ(about->url, app::config().releaseNotesURL);
    EXPECT_EQ(about->strTitle, "版本说明");
    EXPECT_FALSE(about->mblongclickSave);
    EXPECT_TRUE(settings->navigationItem().hidesBackButton());
    // Nothing is written to the log, unlike the menu's row.
    EXPECT_FALSE(logHas("关于我们"));
    about->handleBack();
    foundation::RunLoop::main().advance(kSettle);
    EXPECT_EQ(navigation()->topViewController(), settings);

    // Row 1: the store's review page, nothing on screen.
    table->tapRowAtIndexPath(ui::IndexPath::forRow(1, 0));
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              std::vector<std::string>{app::config().reviewPageURL});
    EXPECT_EQ(navigation()->topViewController(), settings);
    EXPECT_FALSE(settings->presentedViewController());

    // Row 2: its own feedback flow; "返回" dismisses it.
    table->tapRowAtIndexPath(ui::IndexPath::forRow(2, 0));
    EXPECT_FALSE(table->indexPathForSelectedRow());
    ASSERT_TRUE(settings->feedbackKit);
    EXPECT_EQ(settings->feedbackKit->appKey(), app::config().feedbackAppKey);
    EXPECT_EQ(settings->feedbackKit->environment(), 1);
    EXPECT_EQ(settings->feedbackKit->extInfo()["visitPath"], "登陆->关于->反馈");
    EXPECT_EQ(settings->feedbackKit->customUIPlist(), app::feedbackCustomUISettings());
    foundation::RunLoop::main().advance(kSettle);
    auto nav =
        std::dynamic_pointer_cast<ui::NavigationController>(settings->presentedViewController());
    ASSERT_TRUE(nav);
    auto screen =
        std::dynamic_pointer_cast<services::FeedbackViewController>(nav->viewControllers().at(0));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "反馈");
    ASSERT_EQ(screen->navigationItem().leftBarButtonItems().size(), 1u);
    ASSERT_EQ(screen->navigationItem().rightBarButtonItems().size(), 1u);
    EXPECT_EQ(screen->navigationItem().leftBarButtonItems()[0]->title(), "返回");
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems()[0]->title(), "清除缓存");
    EXPECT_TRUE(screen->hasOpenURLBlock());
    engine::ScriptedEngine::resetCachedResponsesClearCount();
    screen->navigationItem().rightBarButtonItems()[0]->performAction();
    EXPECT_EQ(engine::ScriptedEngine::cachedResponsesClearCount(), 1);
    EXPECT_EQ(settings->presentedViewController(), nav);
    // A link opens on the feedback stack.
    dynamic_cast<engine::ScriptedEngine&>(screen->webView()->engine())
        .navigate("http://127.0.0.1:9/faq.html", engine::NavigationType::LinkClicked);
    foundation::RunLoop::main().advance(kSettle);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(navigation()->topViewController(), settings);
    screen->navigationItem().leftBarButtonItems()[0]->performAction();
    foundation::RunLoop::main().advance(kSettle);
    EXPECT_FALSE(settings->presentedViewController());
    EXPECT_FALSE(nav->view()->superview());

    // Going back from the settings screen returns to the container.
    auto back = std::dynamic_pointer_cast<ui::Button>(
        settings->navigationItem().leftBarButtonItems().at(1)->customView());
    back->sendActionsForControlEvent(ui::ControlEvent::TouchUpInside);
    foundation::RunLoop::main().advance(kSettle);
    EXPECT_EQ(navigation()->topViewController(), page);
}

TEST_F(SettingsScreenTest, AFailingFeedbackClientLeavesTheScreenAsItWas) {
    ASSERT_TRUE(settings);
    struct Case {
        services::FeedbackClient::Answer answer;
        const char* title;
    };
    const Case cases[] = {
        {services::FeedbackClient::Answer::Error, services::FeedbackClient::kErrorMessage},
        {services::FeedbackClient::Answer::ErrorWithoutMessage, app::kFeedbackFailureText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ui::MessageBar::sharedMessageBar().reset();
        services::FeedbackClient::setAnswer(c.answer);
        settings->tableView->tapRowAtIndexPath(ui::IndexPath::forRow(2, 0));
        foundation::RunLoop::main().advance(kSettle);
        auto message = ui::MessageBar::sharedMessageBar().visibleMessage();
        ASSERT_TRUE(message);
        EXPECT_EQ(message->title, c.title);
        EXPECT_FALSE(message->description);
        EXPECT_EQ(message->type, ui::MessageBarMessageType::Error);
        EXPECT_FALSE(settings->presentedViewController());
        EXPECT_EQ(navigation()->topViewController(), settings);
        EXPECT_FALSE(settings->tableView->indexPathForSelectedRow());
    }
}

TEST_F(SettingsScreenTest, KeyboardNotificationsAndTouchesChangeNothing) {
    ASSERT_TRUE(settings);
    auto frame = settings->tableView->frame();
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post("UIKeyboardWillShowNotification");
    center.post("UIKeyboardWillHideNotification");
    settings->touchesBegan({ui::Touch{{100, 300}}}, {});
    EXPECT_EQ(settings->tableView->frame(), frame);
    EXPECT_EQ(navigation()->topViewController(), settings);
    // Once the screen is gone the notifications reach nothing.
    std::weak_ptr<app::SettingViewController> weak = settings;
    navigation()->popViewController(false);
    foundation::RunLoop::main().advance(kSettle);
    settings.reset();
    EXPECT_TRUE(weak.expired());
    center.post("UIKeyboardWillShowNotification");
}

// The screen as the renderer draws it: the grey table with a white group of
// three rows under the yellow bar. With QRLN_SHOT_DIR set, the picture is
// also written there as settings.png for a person to look at.
TEST_F(SettingsScreenTest, DrawnUnderTheBar) {
    ASSERT_TRUE(settings);
    auto window = ui::Application::shared().keyWindow();
    ASSERT_TRUE(window);
    window->layoutIfNeeded();
    graphics::ImageContext context(ui::Screen::main().bounds().size, true, 2);
    ui::renderView(context.cr(), *window);
    auto picture = context.image();
    auto at = [&](double x, double y) {
        return picture->pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
    };
    auto expectColour = [](ui::Color c, int r, int g, int b, const char* what) {
        EXPECT_NEAR(c.red * 255, r, 2) << what;
        EXPECT_NEAR(c.green * 255, g, 2) << what;
        EXPECT_NEAR(c.blue * 255, b, 2) << what;
    };
    expectColour(at(187, 40), 252, 204, 25, "the bar");
    expectColour(at(5, 64 + 7), 234, 234, 234, "the table above its group");
    expectColour(at(5, 64 + 15 + 3 * 64 + 30), 234, 234, 234, "the table below its group");
    // A separator of colour 210 from the left edge between rows 0 and 1.
    bool separator = false;
    for (double y = 64 + 15 + 64 - 1.5; y <= 64 + 15 + 64 + 1; y += 0.5) {
        auto c = at(2, y);
        if (std::abs(c.red * 255 - 210) < 3 && std::abs(c.blue * 255 - 210) < 3) separator = true;
    }
    EXPECT_TRUE(separator);
    if (const char* folder = std::getenv("QRLN_SHOT_DIR")) {
        EXPECT_TRUE(picture->writePNG(std::string(folder) + "/settings.png"));
    }
}
