// The application object: launch, incoming URLs, URL opening, and where a
// tap goes (status bar, controls, the responder chain).
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

using testing_support::RecordingAppDelegate;
using testing_support::RecordingController;

namespace {

// Installs a fresh RecordingAppDelegate on the shared Application before each test. journal
// collects the entries that RecordingControllers made with it append, such as "R.didLoad" or
// "inner.touches".
class ApplicationTest : public testing_support::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        delegate = std::make_shared<RecordingAppDelegate>();
        ui::Application::shared().setDelegate(delegate);
    }
    std::shared_ptr<RecordingAppDelegate> delegate;
    std::vector<std::string> journal;
};

TEST_F(ApplicationTest, ScreenGeometry) {
    // The screen is 375 wide with a 20-point status bar at the top.
    EXPECT_EQ(ui::Application::shared().statusBarFrame(), ui::Rect::make(0, 0, 375, 20));
    // The application frame is the part below the bar: 667 - 20 = 647 high, starting at y 20.
    EXPECT_EQ(ui::Screen::main().applicationFrame(), ui::Rect::make(0, 20, 375, 647));
}

TEST_F(ApplicationTest, LaunchFinishesThenBecomesActive) {
    // The delegate will answer false from didFinishLaunching. launch returns that answer, yet
    // didBecomeActive is still called after it.
    delegate->launchAnswer = false;
    // The launch options reach the delegate and show up in its record as JSON.
    EXPECT_FALSE(ui::Application::shared().launch({{"k", 1}}));
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"didFinishLaunching {\"k\":1}", "didBecomeActive"}));
}

TEST_F(ApplicationTest, StatusBarTapGoesStraightToTheDelegate) {
    // The root screen keeps its touches, so only the status bar's reach the
    // delegate.
    auto root = RecordingController::make("R", &journal);
    root->passTouchesOn = false;
    auto window = showInWindow(root);
    struct Case {
        ui::Point point;
        bool statusBar;
    };
    // The bar covers y from 0 up to but not including 20. So 19.5 and 19.9 are in and 20 is out,
    // and x 374.9 is still within the 375-point width.
    const Case cases[] = {
        {{0, 0}, true},        {{374, 10}, true},  {{187, 19.5}, true},
        {{374.9, 19.9}, true}, {{187, 20}, false},  // just below the bar
        {{0, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        delegate->touched.clear();
        root->touched.clear();
        ui::Application::shared().tap(c.point);
        if (c.statusBar) {
            ASSERT_EQ(delegate->touched.size(), 1u);
            EXPECT_EQ(delegate->touched[0], c.point);
            EXPECT_TRUE(root->touched.empty());
        } else {
            EXPECT_TRUE(delegate->touched.empty());
            ASSERT_EQ(root->touched.size(), 1u);
            EXPECT_EQ(root->touched[0], c.point);
        }
    }
}

// An unhandled tap climbs from the child view through the inner controller, which logs
// "inner.touches" and passes it on, and through the navigation controller to the application
// delegate, which must get it exactly once.
TEST_F(ApplicationTest, UnhandledTouchClimbsEveryControllerToTheDelegate) {
    auto inner = RecordingController::make("inner", &journal);
    auto navigation = ui::NavigationController::create(inner);
    auto window = showInWindow(navigation);
    auto child = ui::View::create(ui::Rect::make(10, 80, 50, 50));
    inner->view()->addSubview(child);
    // Clearing drops the lifecycle entries from showing the window, so only touch entries are
    // compared.
    journal.clear();

    // Under the default translucent bar the screen fills the window, so
    // (30, 100) lands in the child view.
    ui::Application::shared().tap({30, 100});
    EXPECT_EQ(journal, (std::vector<std::string>{"inner.touches"}));
    ASSERT_EQ(delegate->touched.size(), 1u);
    EXPECT_EQ(delegate->touched[0], (ui::Point{30, 100}));
    EXPECT_EQ(delegate->allTouchesSeen, 1u);
}

TEST_F(ApplicationTest, ControlTakesTheTapAndStopsIt) {
    auto root = RecordingController::make("R", &journal);
    auto window = showInWindow(root);
    auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect::make(100, 100, 40, 40));
    root->view()->addSubview(button);
    int taps = 0;
    button->addTarget(ui::ControlEvent::TouchUpInside,
                      [&](ui::Control&, const ui::TouchEvent& event) {
                          ++taps;
                          // The event carries the tap in window coordinates, here the centre of
                          // the 40-point button at (100, 100).
                          EXPECT_EQ(event.allTouches.at(0).locationInWindow, (ui::Point{120, 120}));
                      });
    button->addTarget(ui::ControlEvent::TouchDown,
                      [&](ui::Control&, const ui::TouchEvent&) { taps += 100; });
    ui::Application::shared().tap({120, 120});
    // The count is 1, not 101: only the TouchUpInside action ran for this tap.
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(delegate->touched.empty());

    // A disabled button is still hit, but it runs no action and passes nothing on.
    button->setEnabled(false);
    ui::Application::shared().tap({120, 120});
    EXPECT_EQ(taps, 1) << "a disabled control runs no action";
    EXPECT_TRUE(delegate->touched.empty()) << "and passes nothing on";

    button->setHidden(true);  // no longer hit: the root screen gets it
    ui::Application::shared().tap({120, 120});
    // With the button hidden, the root screen records the tap and the application delegate
    // receives it too.
    EXPECT_EQ(root->touched.size(), 1u);
    EXPECT_EQ(delegate->touched.size(), 1u);
}

// The window shown last becomes key and frontmost, and a tap at a point both windows cover reaches
// only its controller.
TEST_F(ApplicationTest, TapGoesToTheFrontmostWindow) {
    auto back = RecordingController::make("back", &journal);
    auto front = RecordingController::make("front", &journal);
    auto first = showInWindow(back);
    auto second = showInWindow(front);
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_FALSE(first->isKeyWindow());
    journal.clear();
    ui::Application::shared().tap({50, 300});
    EXPECT_EQ(journal, (std::vector<std::string>{"front.touches"}));
}

// A view added before the root controller stays in front, because the root controller's view goes
// in at index 0, sized to the window's bounds. Lifecycle calls wait for makeKeyAndVisible, and a
// second call neither repeats them nor lists the window twice.
TEST_F(ApplicationTest, WindowPutsTheRootViewBehindWhatItAlreadyCarries) {
    auto root = RecordingController::make("R", &journal);
    auto window = ui::Window::create(ui::Rect::make(0, 0, 375, 667));
    auto cover = ui::View::create(ui::Rect::make(0, 0, 10, 10));
    window->addSubview(cover);
    window->setRootViewController(root);
    EXPECT_TRUE(journal.empty()) << "nothing appears before the window is visible";
    window->makeKeyAndVisible();
    ASSERT_EQ(window->subviews().size(), 2u);
    EXPECT_EQ(window->subviews()[0], root->view());
    EXPECT_EQ(root->view()->frame(), window->bounds());
    EXPECT_EQ(ui::Application::shared().windows().back(), window);
    window->makeKeyAndVisible();  // again: no second appearance
    EXPECT_EQ(journal, (std::vector<std::string>{"R.didLoad", "R.willAppear", "R.willLayout",
                                                 "R.didAppear"}));
    EXPECT_EQ(ui::Application::shared().windows().size(), 1u);
}

TEST_F(ApplicationTest, IncomingURLReachesTheDelegateWithItsSource) {
    // For either delegate answer, handleIncomingURL returns what the delegate returned.
    for (bool answer : {true, false}) {
        delegate->calls.clear();
        delegate->openAnswer = answer;
        EXPECT_EQ(
            ui::Application::shared().handleIncomingURL("wxapp://oauth?code=1", "com.other.app"),
            answer);
        // The source application reaches the delegate in the options under the key shown.
        EXPECT_EQ(delegate->calls,
                  (std::vector<std::string>{"openURL wxapp://oauth?code=1 "
                                            "{\"UIApplicationOpenURLOptionsSourceApplicationKey\":"
                                            "\"com.other.app\"}"}));
    }
}

TEST_F(ApplicationTest, IncomingTextThatIsNoURLIsLoggedAndRefused) {
    // This text is refused before the delegate is asked, and the log holds exactly the one line
    // below.
    EXPECT_FALSE(ui::Application::shared().handleIncomingURL("not a url at all"));
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(
        foundation::Log::lines(),
        std::vector<std::string>{"application: incoming URL is not a URL: \"not a url at all\""});
}

TEST_F(ApplicationTest, OpenURLIsRecordedAndHandedToTheOpener) {
    auto& application = ui::Application::shared();
    // With no opener set, openURL logs the URL once and returns false.
    EXPECT_FALSE(application.openURL("itms-apps://store/1"));
    auto lines = foundation::Log::lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "open URL: itms-apps://store/1"), 1);

    std::vector<std::string> opened;
    application.setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Once an opener is set, its answer becomes openURL's result.
    EXPECT_TRUE(application.openURL("http://example.test/"));
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.test/"}));
    // openedURLs lists every URL asked for, in order, including the one no opener took.
    EXPECT_EQ(application.openedURLs(),
              (std::vector<std::string>{"itms-apps://store/1", "http://example.test/"}));
}

TEST_F(ApplicationTest, NetworkIndicatorAsksForARedraw) {
    auto before = ui::displayGeneration();
    // Turning the indicator on bumps displayGeneration, so the status bar is drawn again.
    ui::Application::shared().setNetworkActivityIndicatorVisible(true);
    EXPECT_TRUE(ui::Application::shared().isNetworkActivityIndicatorVisible());
    EXPECT_GT(ui::displayGeneration(), before);
}

TEST_F(ApplicationTest, ResetForgetsEverything) {
    auto& application = ui::Application::shared();
    // Held only weakly, so after reset the pointer expires unless something else kept the window.
    std::weak_ptr<ui::Window> window = showInWindow(RecordingController::make("R", &journal));
    application.openURL("x:y");
    application.setNetworkActivityIndicatorVisible(true);
    // After reset the window is gone, along with the key window, delegate, opened URLs and
    // indicator state.
    application.reset();
    EXPECT_TRUE(window.expired());
    EXPECT_EQ(application.keyWindow(), nullptr);
    EXPECT_EQ(application.delegate(), nullptr);
    EXPECT_TRUE(application.openedURLs().empty());
    EXPECT_FALSE(application.isNetworkActivityIndicatorVisible());
    application.tap({10, 300});  // nothing on screen: only a log line
}

}  // namespace
