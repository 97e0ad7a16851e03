// The description of the screen that `qrln dump-views` prints: each view's
// class, frame in window points, flags and what it shows, subviews in
// drawing order; each controller's title, navigation item, stack and
// presented screen; the windows, key window first.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StyledAlertView.h"
#include "platform/ui/WebView.h"

namespace {

using Json = nlohmann::ordered_json;
using testing_support::RecordingController;
using ui::Rect;

// screen() makes a named RecordingController that writes to journal; these tests keep the journal
// but do not read it.
class DescriptionTest : public testing_support::UiTest {
protected:
    std::shared_ptr<RecordingController> screen(const std::string& name) {
        return RecordingController::make(name, &journal);
    }
    std::vector<std::string> journal;
};

// Nested views are described with frames converted to window points and subviews in the order they
// were added.
TEST_F(DescriptionTest, ASmallTreeGivesEachViewItsValuesInWindowPointsInDrawingOrder) {
    auto window = ui::Window::create(Rect::make(0, 0, 375, 667));
    auto container = ui::View::create(Rect::make(10, 20, 200, 300));
    window->addSubview(container);

    auto label = ui::Label::create(Rect::make(5, 6, 100, 20));
    label->setText("你好");
    container->addSubview(label);

    auto hidden = ui::View::create(Rect::make(0, 40, 50, 50));
    hidden->setTag(7);
    hidden->setHidden(true);
    hidden->setAlpha(0.5);
    hidden->setUserInteractionEnabled(false);
    container->addSubview(hidden);

    auto button = ui::Button::create(ui::ButtonType::Custom, Rect::make(60, 100, 47, 30));
    button->setBackgroundImage(graphics::Image::named("back.png"), ui::ControlState::Normal);
    button->setImage(graphics::Image::named("share.png"), ui::ControlState::Highlighted);
    button->setTitle("Back", ui::ControlState::Normal);
    button->setTitle("Pressed", ui::ControlState::Highlighted);
    button->setEnabled(false);
    container->addSubview(button);

    // Frames are in window points: the label at (5, 6) in a container at (10, 20) becomes (15,
    // 26), and the button at (60, 100) becomes (70, 120). A hidden view is still listed, with its
    // flags. Button titles and images are keyed by control state and list only the states that
    // were set.
    const Json expected = Json::parse(R"({
        "class": "View", "frame": [10, 20, 200, 300], "tag": 0, "hidden": false, "alpha": 1,
        "userInteractionEnabled": true,
        "subviews": [
            {"class": "Label", "frame": [15, 26, 100, 20], "tag": 0, "hidden": false, "alpha": 1,
             "userInteractionEnabled": true, "text": "你好", "subviews": []},
            {"class": "View", "frame": [10, 60, 50, 50], "tag": 7, "hidden": true, "alpha": 0.5,
             "userInteractionEnabled": false, "subviews": []},
            {"class": "Button", "frame": [70, 120, 47, 30], "tag": 0, "hidden": false,
             "alpha": 1, "userInteractionEnabled": true,
             "enabled": false, "highlighted": false, "selected": false,
             "titles": {"normal": "Back", "highlighted": "Pressed"},
             "backgroundImages": {"normal": "back.png"},
             "images": {"highlighted": "share.png"},
             "subviews": []}
        ]})");
    // On failure the whole tree is printed indented by 2.
    EXPECT_EQ(container->treeDescription(), expected) << container->treeDescription().dump(2);

    // The window holds the same tree, one level down; describing it twice
    // gives the same (nothing is worked out for the description).
    auto whole = window->treeDescription();
    ASSERT_EQ(whole["subviews"].size(), 1u);
    EXPECT_EQ(whole["subviews"][0], expected);
    EXPECT_EQ(window->treeDescription(), whole);
}

// An image from a resource is described by its resource name, folder prefix included. An image
// drawn in code gives the empty string, and no image gives JSON null.
TEST_F(DescriptionTest, PicturesGoByTheirResourceName) {
    struct Case {
        const char* name;
        std::shared_ptr<graphics::Image> picture;
        Json expected;
    };
    const Case cases[] = {
        {"a resource", graphics::Image::named("back.png"), "back.png"},
        {"a resource in a folder",
         graphics::Image::named(std::string(ui::ProgressHUD::kResourceFolder) + "/success.png"),
         "ProgressHUD/success.png"},
        {"drawn in code", graphics::ImageContext({4, 4}, true, 1).image(), ""},
        {"none", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that expect a name need the picture to have loaded, so a missing resource fails
        // here with its own message rather than at the comparison.
        if (c.expected.is_string() && !c.expected.get<std::string>().empty()) {
            ASSERT_TRUE(c.picture) << "missing resource";
        }
        auto view = ui::ImageView::create(Rect::make(0, 0, 10, 10));
        view->setImage(c.picture);
        EXPECT_EQ(view->treeDescription()["image"], c.expected);
    }
}

// A scrolled view's content lies where it shows, not where it would lie
// unscrolled.
TEST_F(DescriptionTest, FramesFollowScrolling) {
    // The row lies at y 150 in the content. Scrolled by 100, it shows at 50 inside the scroll
    // view, whose top is at 64, so its window y is 64 + 50 = 114.
    auto window = ui::Window::create(Rect::make(0, 0, 375, 667));
    auto scroll = ui::ScrollView::create(Rect::make(0, 64, 375, 603));
    auto row = ui::View::create(Rect::make(0, 150, 375, 44));
    window->addSubview(scroll);
    scroll->addSubview(row);
    scroll->setContentOffset({0, 100});

    auto described = window->treeDescription()["subviews"][0];
    EXPECT_EQ(described["frame"], Json::parse("[0, 64, 375, 603]"));
    auto rows = described["subviews"];
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back()["frame"], Json::parse("[0, 114, 375, 44]"));
}

TEST_F(DescriptionTest, EachKindOfViewAddsWhatItShows) {
    auto progress = ui::ProgressView::create(Rect::make(0, 0, 100, 2));
    // A quarter of the progress view's full range.
    progress->setProgress(0.25f);

    auto holder = ui::View::create(Rect::make(0, 0, 375, 667));
    auto hud = ui::ProgressHUD::showHUDAddedTo(holder, false);
    hud->setCustomView(ui::ImageView::create(graphics::Image::named("ProgressHUD/success.png")));
    hud->setMode(ui::HUDMode::CustomView);
    hud->setLabelText("已保存");
    auto textHud = ui::ProgressHUD::showHUDAddedTo(holder, false);
    textHud->setMode(ui::HUDMode::Text);
    textHud->setLabelText("稍候");

    auto web = ui::WebView::create(Rect::make(0, 64, 375, 603));
    web->loadRequest({"http://127.0.0.1:9/page"});
    // The scripted engine starts loading when the test says so.
    static_cast<engine::ScriptedEngine&>(web->engine()).startLoad();

    struct Case {
        const char* name;
        std::shared_ptr<ui::View> view;
        const char* expected;  // these fields, as given
    };
    const Case cases[] = {
        {"progress", progress, R"({"class": "ProgressView", "progress": 0.25})"},
        {"HUD with an icon", hud,
         R"({"class": "ProgressHUD", "text": "已保存", "mode": "customView",
             "icon": "ProgressHUD/success.png", "showing": true})"},
        {"HUD with text only", textHud,
         R"({"class": "ProgressHUD", "text": "稍候", "mode": "text", "icon": null,
             "showing": true})"},
        {"web view", web,
         R"({"class": "WebView", "url": "http://127.0.0.1:9/page", "loading": true})"},
    };
    // Only the keys in each expected object are compared, so fields every view has, such as frame
    // and tag, are not checked here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto described = c.view->treeDescription();
        const Json expected = Json::parse(c.expected);
        for (const auto& [key, value] : expected.items())
            EXPECT_EQ(described[key], value) << key << " in " << described.dump();
    }
}

// A navigation controller holds A and then B, pushed without animation, and B presents C. Layout
// is forced so the bar has placed B's back button before the tree is described.
TEST_F(DescriptionTest, ControllersGiveTheirNavigationItemsStackAndPresentedScreen) {
    auto a = screen("A");
    a->navigationItem().setTitle("A title");
    a->navigationItem().setRightBarButtonItem(ui::BarButtonItem::create("Edit"));
    auto b = screen("B");
    b->setTitle("B");
    auto back = ui::Button::create(ui::ButtonType::Custom, Rect::make(0, 0, 47, 30));
    back->setBackgroundImage(graphics::Image::named("back.png"), ui::ControlState::Normal);
    b->navigationItem().setLeftBarButtonItem(ui::BarButtonItem::create(back));
    auto navigation = ui::NavigationController::create(a);
    auto window = showInWindow(navigation);
    navigation->pushViewController(b, false);
    window->layoutIfNeeded();
    auto c = screen("C");
    c->setTitle("C");
    b->presentViewController(c, false);

    auto described = window->treeDescription();
    EXPECT_EQ(described["key"], true);
    const auto& root = described["rootViewController"];
    EXPECT_EQ(root["class"], "NavigationController");
    EXPECT_EQ(root["presentedViewController"], nullptr);
    ASSERT_EQ(root["viewControllers"].size(), 2u) << root.dump(2);

    const auto& first = root["viewControllers"][0];
    EXPECT_EQ(first["class"], "RecordingController");
    // The controller's own title is empty when never set, independent of its navigation item's
    // title.
    EXPECT_EQ(first["title"], "");
    EXPECT_EQ(first["navigationItem"]["title"], "A title");
    EXPECT_EQ(first["navigationItem"]["right"],
              Json::parse(R"([{"title": "Edit", "customView": null}])"));
    // With no left items the list is an empty array, not null.
    EXPECT_EQ(first["navigationItem"]["left"], Json::array());

    const auto& top = root["viewControllers"][1];
    EXPECT_EQ(top["title"], "B");
    // B's title was set on the controller only, so its navigation item's title stays null.
    EXPECT_EQ(top["navigationItem"]["title"], nullptr);
    ASSERT_EQ(top["navigationItem"]["left"].size(), 1u);
    const auto& item = top["navigationItem"]["left"][0]["customView"];
    EXPECT_EQ(item["class"], "Button");
    EXPECT_EQ(item["backgroundImages"]["normal"], "back.png");
    // Where the bar placed it, in the window's points: in the bar.
    auto placed = back->convertToRoot(Rect::make(0, 0, 47, 30));
    EXPECT_EQ(item["frame"],
              Json::array({placed.minX(), placed.minY(), placed.width(), placed.height()}));
    // The button lies between the bottom of the status bar at 20 and the bottom of the bar at 64.
    EXPECT_GE(placed.minY(), 20);
    EXPECT_LE(placed.maxY(), 64);

    EXPECT_EQ(top["presentedViewController"]["title"], "C");
    EXPECT_EQ(top["presentedViewController"]["presentedViewController"], nullptr);
    // The presented screen's view is the window's frontmost subview.
    ASSERT_FALSE(described["subviews"].empty());
    // The frontmost subview is full-window, as the presented screen's view is.
    EXPECT_EQ(described["subviews"].back()["frame"], Json::parse("[0, 0, 375, 667]"));
}

// Every text in a tree, depth first.
void collectTexts(const Json& value, std::vector<std::string>& into) {
    // Visits values only: iterating a JSON object yields its values, so keys are never collected.
    if (value.is_string()) into.push_back(value.get<std::string>());
    if (value.is_structured())
        for (const auto& part : value) collectTexts(part, into);
}

// An alert is a view over the key window: it shows at the front of the
// window's tree, its title, message and buttons readable there.
TEST_F(DescriptionTest, AnAlertShowsInFrontWithItsTitleMessageAndButtons) {
    auto window = showInWindow(screen("root"));
    // No delegate, a cancel button and two other buttons.
    auto alert = ui::AlertView::create("提示", "确定删除吗？", {}, "取消", {"删除", "More"});
    alert->show();
    window->layoutIfNeeded();

    // describeScreen lists the key window first, so index 0 is the window just shown.
    auto described = ui::describeScreen()["windows"][0];
    ASSERT_FALSE(described["subviews"].empty());
    const auto& front = described["subviews"].back();
    EXPECT_EQ(front["class"], "AlertView");
    EXPECT_EQ(front["hidden"], false);
    std::vector<std::string> texts;
    collectTexts(front, texts);
    for (const char* text : {"提示", "确定删除吗？", "取消", "删除", "More"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
}

// The views of a class in a described tree, depth first.
void collectViews(const Json& view, const std::string& className, std::vector<Json>& into) {
    // A node without a "class" counts as "" and one without "subviews" has no children, so any
    // node can be passed in; matches come out parent before child.
    if (view.value("class", "") == className) into.push_back(view);
    for (const auto& sub : view.value("subviews", Json::array()))
        collectViews(sub, className, into);
}

// A script finds an alert's button by its text: each button view carries
// its title, the way a button's "titles" give it, whatever kind of alert
// draws it.
TEST_F(DescriptionTest, EachAlertButtonViewCarriesItsTitle) {
    struct Case {
        const char* name;
        std::function<void()> show;
        const char* buttonClass;
        std::vector<std::string> titles;  // in the order the views come
    };
    const Case cases[] = {
        {"plain alert",
         [] { ui::AlertView::create("提示", "确定删除吗？", {}, "取消", {"删除"})->show(); },
         "Button",
         {"取消", "删除"}},
        {"styled alert",
         [] {
             auto alert = ui::StyledAlertView::create("有新版本可以用了", "1.1");
             alert->addButton("马上去更新", ui::StyledAlertView::ButtonKind::Default, {});
             alert->addButton("下次再说", ui::StyledAlertView::ButtonKind::Cancel, {});
             alert->show();
         },
         "StyledAlertButton",
         {"马上去更新", "下次再说"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = showInWindow(screen("root"));
        c.show();
        window->layoutIfNeeded();
        auto described = ui::describeScreen()["windows"][0];
        ASSERT_FALSE(described["subviews"].empty());
        const auto& front = described["subviews"].back();
        std::vector<Json> buttons;
        collectViews(front, c.buttonClass, buttons);
        std::vector<std::string> titles;
        for (const auto& button : buttons)
            titles.push_back(button.value("titles", Json::object()).value("normal", ""));
        EXPECT_EQ(titles, c.titles) << front.dump(1);
        // Reset drops the window and the alert, so the next case starts with an empty screen.
        ui::Application::shared().reset();
    }
}

TEST_F(DescriptionTest, TheScreenListsTheKeyWindowFirstThenTheOthersFrontToBack) {
    auto first = ui::Window::create(Rect::make(0, 0, 375, 667));
    first->setTag(1);
    auto second = ui::Window::create(Rect::make(0, 0, 375, 667));
    second->setTag(2);
    auto third = ui::Window::create(Rect::make(0, 0, 375, 667));
    third->setTag(3);
    auto tags = [] {
        std::vector<int> inOrder;
        auto screen = ui::describeScreen();
        for (const auto& window : screen["windows"]) inOrder.push_back(window["tag"]);
        return inOrder;
    };
    // Windows that have been created but never made key and visible are not listed.
    EXPECT_TRUE(tags().empty());

    first->makeKeyAndVisible();
    second->makeKeyAndVisible();
    third->makeKeyAndVisible();
    // Each makeKeyAndVisible puts its window first, so the one made key last leads the list.
    EXPECT_EQ(tags(), (std::vector<int>{3, 2, 1}));
    // Made key again: it comes to the front.
    first->makeKeyAndVisible();
    // first moves to the front, and the others keep their order behind it.
    EXPECT_EQ(tags(), (std::vector<int>{1, 3, 2}));

    auto screen = ui::describeScreen();
    EXPECT_EQ(screen["screen"], Json::parse(R"({"bounds": [0, 0, 375, 667], "scale": 2})"));
    EXPECT_EQ(screen["statusBar"]["frame"], Json::parse("[0, 0, 375, 20]"));
    EXPECT_EQ(screen["statusBar"]["networkActivityIndicatorVisible"], false);
    // Only the first listed window, the key one, is marked key.
    EXPECT_EQ(screen["windows"][0]["key"], true);
    EXPECT_EQ(screen["windows"][1]["key"], false);
    // A window with no root controller gives null there.
    EXPECT_EQ(screen["windows"][0]["rootViewController"], nullptr);
}

}  // namespace
