// The plain alert: where it shows, how its buttons are laid out, what a tap
// does (on a button, beside the buttons), the delegate's calls, and how it
// looks when drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"

using namespace ui;
using foundation::RunLoop;
using testing_support::RecordingAppDelegate;

namespace {

// Records each index the alert reports, in order, and whether the alert still called itself
// visible at that moment. It then runs the optional then hook, so a test can act from inside the
// callback, for example to show another alert.
struct RecordingAlertDelegate : AlertViewDelegate {
    void alertViewClickedButtonAtIndex(AlertView& alert, std::int64_t index) override {
        clicked.push_back(index);
        // This is overwritten on every call, so it holds only the last call's answer. It starts
        // true, so a test expecting false also fails if the delegate is never called.
        visibleDuringCall = alert.isVisible();
        // The hook is empty unless a test sets it, and an empty std::function must not be called.
        if (then) then();
    }
    std::vector<std::int64_t> clicked;
    bool visibleDuringCall = true;
    std::function<void()> then;
};

// True when any line held by foundation::Log contains words as a substring. A test can therefore
// match a fragment, such as a prefix ending in a message, rather than a whole line; it sees
// everything logged since the log was last cleared.
bool logSays(const std::string& words) {
    auto lines = foundation::Log::lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(words) != std::string::npos;
    });
}

// Converts the view's own bounds to root coordinates and returns their midpoint, the point a test
// taps to hit the view. For example, a rect from x 120 to 255 and y 400 to 444 in the window gives
// (187.5, 422).
Point centreInScreen(const View& view) {
    Rect frame = view.convertToRoot(view.bounds());
    return {frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2};
}

// Each test starts with a recording application delegate installed, a 375 by 667 key window and a
// fresh RecordingAlertDelegate. Alerts shown through show() attach to whichever window is key at
// the time.
class AlertViewTest : public testing_support::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        appDelegate = std::make_shared<RecordingAppDelegate>();
        // The application delegate records touches that reach it, so tests can check that taps on
        // or beside an alert never get through.
        Application::shared().setDelegate(appDelegate);
        // The panel-centre expectations below are half these sizes: 375 / 2 = 187.5 and 667 / 2 =
        // 333.5.
        window = Window::create(Rect::make(0, 0, 375, 667));
        window->setBackgroundColor(Color::white());
        window->makeKeyAndVisible();
        delegate = std::make_shared<RecordingAlertDelegate>();
    }

    // Builds an alert with the fixture's delegate and shows it. Title and message default to
    // "Title" and "A message", and callers pass std::nullopt to leave either out. The alert comes
    // back just shown, so its fade-in has not yet run.
    std::shared_ptr<AlertView> show(std::optional<std::string> cancel,
                                    std::vector<std::string> others,
                                    std::optional<std::string> title = "Title",
                                    std::optional<std::string> message = "A message") {
        auto alert = AlertView::create(std::move(title), std::move(message), delegate,
                                       std::move(cancel), std::move(others));
        alert->show();
        return alert;
    }

    std::shared_ptr<RecordingAppDelegate> appDelegate;
    std::shared_ptr<Window> window;
    std::shared_ptr<RecordingAlertDelegate> delegate;
};

TEST_F(AlertViewTest, ShowsOverTheKeyWindowWithACentredPanelAndFadesIn) {
    auto alert = show("Cancel", {"OK"});
    EXPECT_EQ(alert->superview(), window);
    EXPECT_EQ(window->subviews().back(), alert);
    // The alert covers the whole window, which is why taps beside its panel never reach the views
    // behind it.
    EXPECT_EQ(alert->frame(), window->bounds());
    EXPECT_TRUE(alert->isVisible());
    // visibleAlerts is one list shared by every alert, and here it holds this one alone.
    EXPECT_EQ(AlertView::visibleAlerts(), std::vector<std::shared_ptr<AlertView>>{alert});

    Rect panel = alert->panelFrame();
    EXPECT_EQ(panel.width(), AlertView::kPanelWidth);
    // The half-point tolerance allows the panel's origin to be rounded to whole points.
    EXPECT_NEAR(panel.minX() + panel.width() / 2, 187.5, 0.5);
    EXPECT_NEAR(panel.minY() + panel.height() / 2, 333.5, 0.5);
    // The panel must be taller than one row of buttons, since the title and message sit above
    // them.
    EXPECT_GT(panel.height(), AlertView::kButtonHeight);

    EXPECT_EQ(alert->title(), "Title");
    EXPECT_EQ(alert->message(), "A message");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Cancel", "OK"}));
    // The cancel title always leads buttonTitles, so it gets index 0 and the other titles follow
    // from 1.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);

    // Right after show() the alert draws at alpha 0; only moving the manual clock on by
    // kFadeDuration brings it to 1.
    EXPECT_DOUBLE_EQ(alert->presentationAlpha(), 0);
    RunLoop::main().advance(AlertView::kFadeDuration);
    EXPECT_DOUBLE_EQ(alert->presentationAlpha(), 1);

    alert->show();  // already showing: stays as it is
    // Showing the same alert a second time must not put it on the list twice.
    EXPECT_EQ(AlertView::visibleAlerts().size(), 1u);
}

// Button frames in the panel, by index: two side by side (cancel on the
// left), any other number stacked with the cancel button at the bottom.
TEST_F(AlertViewTest, ButtonsAreLaidOutAsThePlatformDoes) {
    // Each case names the cancel and other titles and the frames expected for the buttons by
    // index. The frames are in panel coordinates but measured from the bottom of the text, and the
    // loop shifts them down before comparing.
    struct Case {
        const char* name;
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::vector<Rect> frames;  // by index, relative to the text's bottom
    };
    // w is the panel width and h one button row; every expected frame is built from these two.
    const double w = AlertView::kPanelWidth, h = AlertView::kButtonHeight;
    // In "cancel and two" the cancel button (index 0) takes the bottom row at y 2h, while A and B
    // fill rows 0 and h. Without a cancel button, as in "three others", rows follow index order.
    const Case cases[] = {
        {"cancel alone", "OK", {}, {Rect::make(0, 0, w, h)}},
        {"cancel and one",
         "No",
         {"Yes"},
         {Rect::make(0, 0, w / 2, h), Rect::make(w / 2, 0, w / 2, h)}},
        {"two others",
         std::nullopt,
         {"A", "B"},
         {Rect::make(0, 0, w / 2, h), Rect::make(w / 2, 0, w / 2, h)}},
        {"cancel and two",
         "C",
         {"A", "B"},
         {Rect::make(0, 2 * h, w, h), Rect::make(0, 0, w, h), Rect::make(0, h, w, h)}},
        {"three others",
         std::nullopt,
         {"A", "B", "C"},
         {Rect::make(0, 0, w, h), Rect::make(0, h, w, h), Rect::make(0, 2 * h, w, h)}},
        {"none", std::nullopt, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto alert = show(c.cancel, c.others);
        Rect panel = alert->panelFrame();
        // rows is the height the buttons take up, the largest maxY among the expected frames. It
        // is 3h for a stack of three, h for a pair side by side, and 0 when there are no buttons.
        double rows = c.frames.empty()
                          ? 0
                          : std::max_element(c.frames.begin(), c.frames.end(), [](Rect a, Rect b) {
                                return a.maxY() < b.maxY();
                            })->maxY();
        // Taking the button rows off the panel height gives where the first row starts, so the
        // test also checks that the buttons sit flush with the panel's bottom.
        double textBottom = panel.height() - rows;
        EXPECT_GT(textBottom, 40);  // title and message above the buttons
        ASSERT_EQ(alert->buttonTitles().size(), c.frames.size());
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            auto button = alert->buttonAtIndex(static_cast<std::int64_t>(i));
            ASSERT_TRUE(button);
            // The buttons' superview has exactly the panel's frame, so button frames are read in
            // panel coordinates.
            EXPECT_EQ(button->superview()->frame(), panel);
            Rect expected = c.frames[i];
            // This moves the expected frame from text-relative to panel coordinates.
            expected.origin.y += textBottom;
            EXPECT_EQ(button->frame(), expected) << "button " << i;
            EXPECT_EQ(button->currentTitle(), alert->buttonTitles()[i]);
        }
        // An index one past the end, or -1, gives no button rather than failing.
        EXPECT_FALSE(alert->buttonAtIndex(static_cast<std::int64_t>(c.frames.size())));
        EXPECT_FALSE(alert->buttonAtIndex(-1));
        // Without a cancel title there is no cancel index at all.
        EXPECT_EQ(alert->cancelButtonIndex().has_value(), c.cancel.has_value());
        // Taking each case's alert off the window leaves the next case's alert alone on screen.
        alert->removeFromSuperview();
    }
}

// Each of the three buttons is tapped in turn: Cancel at 0, First at 1 and Second at 2. The tap at
// its centre must reach the delegate with that index, and by then the alert is already off the
// window and off visibleAlerts.
TEST_F(AlertViewTest, TappingAButtonRemovesTheAlertAndTellsTheDelegateItsIndex) {
    for (std::int64_t index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        // The fixture's delegate is reused across iterations, so its record is emptied each time.
        delegate->clicked.clear();
        auto alert = show("Cancel", {"First", "Second"});
        Application::shared().tap(centreInScreen(*alert->buttonAtIndex(index)));
        EXPECT_EQ(delegate->clicked, std::vector<std::int64_t>{index});
        // The alert is already hidden when the delegate is called, not after the call returns.
        EXPECT_FALSE(delegate->visibleDuringCall);
        EXPECT_FALSE(alert->superview());
        EXPECT_FALSE(alert->isVisible());
        EXPECT_TRUE(AlertView::visibleAlerts().empty());
    }
    // None of the three taps passed through to the application delegate.
    EXPECT_TRUE(appDelegate->touched.empty());
}

// Taps on the dimmed window, below the panel, on the panel's padding and on the title text are all
// absorbed. Neither delegate hears of them and the alert stays up.
TEST_F(AlertViewTest, TapsBesideTheButtonsReachNothingBehind) {
    auto alert = show("OK", {});
    Rect panel = alert->panelFrame();
    const Point points[] = {
        {5, 100},                               // on the dimmed window
        {187, 660},                             // below the panel
        {panel.minX() + 10, panel.minY() + 5},  // on the panel, above the texts
        {187, panel.minY() + 30},               // on the title
    };
    // The points are tapped one after another against the same alert.
    for (Point point : points) Application::shared().tap(point);
    EXPECT_TRUE(appDelegate->touched.empty());
    EXPECT_TRUE(delegate->clicked.empty());
    EXPECT_TRUE(alert->isVisible());
}

// An index outside 0 to count-1, here 5 or -1 with two buttons, is logged and ignored, and the
// alert stays. A valid index then behaves exactly like tapping that button.
TEST_F(AlertViewTest, DismissingInCodeActsAsATap) {
    auto alert = show("Cancel", {"OK"});
    alert->dismissWithClickedButtonIndex(5);
    alert->dismissWithClickedButtonIndex(-1);
    // The log line names the bad index and the button count, 2 here for Cancel and OK.
    EXPECT_TRUE(logSays("no button 5 among 2"));
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(delegate->clicked.empty());

    alert->dismissWithClickedButtonIndex(1);
    EXPECT_EQ(delegate->clicked, std::vector<std::int64_t>{1});
    EXPECT_FALSE(alert->isVisible());
}

// Alerts sit on visibleAlerts in show order. Dismissing one from the middle removes only it, and
// an alert shown from inside the delegate's callback is appended after those still showing.
TEST_F(AlertViewTest, AlertsStackAndTheDelegateMayShowAnother) {
    auto first = show("One", {});
    auto second = show("Two", {});
    EXPECT_EQ(AlertView::visibleAlerts(), (std::vector<std::shared_ptr<AlertView>>{first, second}));

    std::shared_ptr<AlertView> third;
    // This runs inside the delegate call for second's button, so third is shown while second is
    // being dismissed.
    delegate->then = [&] { third = show("Three", {}); };
    Application::shared().tap(centreInScreen(*second->buttonAtIndex(0)));
    ASSERT_TRUE(third);
    // first stays at the front of the list, second is gone and third comes last.
    EXPECT_EQ(AlertView::visibleAlerts(), (std::vector<std::shared_ptr<AlertView>>{first, third}));
}

// Ten thousand identical page commands once stacked ten thousand alerts.
TEST_F(AlertViewTest, OneAlertOfAKindAtATime) {
    // first stays up through every case, and each case's alert is judged against it.
    auto first = show("OK", {"More"});
    // shows says whether the case's alert is expected to appear next to first.
    struct Case {
        const char* what;
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        std::optional<std::string> title, message;
        bool shows;
    };
    // Only the first row matches first in every respect; each other row changes one thing, and any
    // single difference lets the alert show. The last row moves "OK" from cancel to others, so
    // buttonTitles is still {"OK", "More"} but the cancel index differs, and it still shows.
    const Case cases[] = {
        {"the same again", "OK", {"More"}, "Title", "A message", false},
        {"another title", "OK", {"More"}, "Other", "A message", true},
        {"no title", "OK", {"More"}, std::nullopt, "A message", true},
        {"another message", "OK", {"More"}, "Title", "Other", true},
        {"another button", "OK", {"Less"}, "Title", "A message", true},
        {"no cancel button", std::nullopt, {"OK", "More"}, "Title", "A message", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log first means logSays sees only this case's lines.
        foundation::Log::clear();
        auto alert = show(c.cancel, c.others, c.title, c.message);
        EXPECT_EQ(alert->isVisible(), c.shows);
        // The refusal line ends with the message text, and value_or("") covers an alert with no
        // message.
        EXPECT_EQ(logSays("AlertView: the same alert is already on screen; not shown again: " +
                          c.message.value_or("")),
                  !c.shows);
        // Each alert that showed is dismissed, so visibleAlerts is left holding first alone.
        if (c.shows) alert->dismissWithClickedButtonIndex(0);
    }
    EXPECT_EQ(AlertView::visibleAlerts(), std::vector<std::shared_ptr<AlertView>>{first});

    // Once it has gone, the same alert shows again.
    first->dismissWithClickedButtonIndex(0);
    // With first dismissed nothing matches, so the identical alert shows.
    auto again = show("OK", {"More"});
    EXPECT_TRUE(again->isVisible());
}

TEST_F(AlertViewTest, AGoneDelegateOrWindowIsNoTrouble) {
    // Nobody else holds the alert: the window does, until the tap.
    {
        // When this block ends the test holds no pointer to the alert, and the fixture's pointer
        // to the delegate has been dropped.
        auto alert = show("OK", {});
        delegate.reset();
    }
    // The alert is found again through visibleAlerts, which holds it while it is on screen.
    auto alert = AlertView::visibleAlerts().at(0);
    // The tap point is worked out before the last pointer is released.
    Point button = centreInScreen(*alert->buttonAtIndex(0));
    alert.reset();
    // The tap dismisses an alert whose delegate the fixture no longer holds, and it must leave no
    // alert on the list.
    Application::shared().tap(button);
    EXPECT_TRUE(AlertView::visibleAlerts().empty());

    Application::shared().reset();  // no key window
    // There is no title, the delegate pointer is empty and there is only a cancel button. With no
    // key window, show() logs and leaves the alert invisible.
    auto homeless = AlertView::create(std::nullopt, "m", {}, "OK");
    homeless->show();
    EXPECT_FALSE(homeless->isVisible());
    EXPECT_TRUE(logSays("no key window"));
}

// On a 320 by 240 window, a title and a message of 200 repeats each cannot fit. The panel must
// stay within 0 to 240, and all three buttons (Cancel, A and B) must still lie inside it.
TEST_F(AlertViewTest, AMessageTooLongForTheScreenLosesLinesButKeepsItsButtons) {
    auto small = Window::create(Rect::make(0, 0, 320, 240));
    // This window becomes key, so show() attaches the alert to it rather than to the fixture's
    // window.
    small->makeKeyAndVisible();
    std::string longText;
    for (int i = 0; i < 200; ++i) longText += "many words ";
    auto alert = show("Cancel", {"A", "B"}, longText, longText);
    Rect panel = alert->panelFrame();
    EXPECT_GE(panel.minY(), 0);
    EXPECT_LE(panel.maxY(), 240);
    for (std::int64_t i = 0; i < 3; ++i) {
        Rect button = alert->buttonAtIndex(i)->frame();
        EXPECT_GE(button.minY(), 0);
        // Button frames are in panel coordinates, so they are checked against the panel's height,
        // not the window's.
        EXPECT_LE(button.maxY(), panel.height());
    }
}

// The alert drawn: the window dimmed around a white panel, a hairline over
// the button, the button's title in the system blue, the texts in black.
TEST_F(AlertViewTest, DrawsAWhitePanelOverADimmedWindow) {
    // There is no title and a single cancel button; the message is checked only as dark pixels,
    // not by its content.
    auto alert = show("确定", {}, std::nullopt, "内容已复制到剪切板！");
    // Running the fade to its end lets the alert draw at full alpha.
    RunLoop::main().advance(AlertView::kFadeDuration);
    // The image is rendered at scale 2, so at() doubles point coordinates and truncates them to
    // pixels; point (10, 10) reads pixel (20, 20).
    graphics::ImageContext context({375, 667}, false, 2);
    renderView(context.cr(), *window);
    auto picture = context.image();
    auto at = [&](double x, double y) { return picture->pixelAt(int(x * 2), int(y * 2)); };

    Rect panel = alert->panelFrame();
    // The white window under the dimming reads about 0.6 in red and blue.
    Color dimmed = at(10, 10);
    EXPECT_NEAR(dimmed.red, 0.6, 0.02);
    EXPECT_NEAR(dimmed.blue, 0.6, 0.02);
    // Eight points in from the corner, clear of the rounding, the panel is white.
    Color inside = at(panel.minX() + 8, panel.minY() + 8);
    EXPECT_NEAR(inside.red, 1, 0.01);
    // Corners are rounded: the very corner shows the dimmed window.
    EXPECT_LT(at(panel.minX() + 0.5, panel.minY() + 0.5).red, 0.9);

    // The button's rect in window points. It compares directly with panelFrame because the alert's
    // frame equals the window's bounds.
    Rect button = alert->buttonAtIndex(0)->convertToRoot(alert->buttonAtIndex(0)->bounds());
    // A quarter point below the button's top, 20 points in from the panel's left, must land on the
    // hairline. It should be greyer than the white panel but lighter than the dimmed window.
    Color hairline = at(panel.minX() + 20, button.minY() + 0.25);
    EXPECT_LT(hairline.red, 0.9);
    EXPECT_GT(hairline.red, 0.6);

    // Counts the pixels in area that satisfy matches, turning the point edges into pixel indices
    // by doubling and truncating. An area 100 points wide spans 200 pixel columns.
    auto countPixels = [&](Rect area, auto&& matches) {
        int count = 0;
        for (int y = int(area.minY() * 2); y < int(area.maxY() * 2); ++y)
            for (int x = int(area.minX() * 2); x < int(area.maxX() * 2); ++x)
                if (matches(picture->pixelAt(x, y))) ++count;
        return count;
    };
    // The area starts 2 points down to skip the hairline. More than 20 strongly blue pixels, with
    // little red or green, stand for the button's title.
    int blue = countPixels(
        Rect::make(button.minX(), button.minY() + 2, button.width(), button.height() - 2),
        [](Color c) { return c.blue > 0.9 && c.red < 0.3 && c.green < 0.6; });
    EXPECT_GT(blue, 20);
    // The panel above the button's top holds the texts, and more than 50 near-black pixels there
    // stand for the message being drawn.
    Rect text = Rect::make(panel.minX(), panel.minY(), panel.width(), button.minY() - panel.minY());
    int dark =
        countPixels(text, [](Color c) { return c.red < 0.3 && c.green < 0.3 && c.blue < 0.3; });
    EXPECT_GT(dark, 50);
}

}  // namespace
