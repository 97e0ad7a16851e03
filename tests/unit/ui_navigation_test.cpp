// The navigation controller and its bar: life-cycle calls on push and pop,
// where screens and bar items go, and modal presentation.
#include <gtest/gtest.h>

#include <optional>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

using testing_support::RecordingController;
using Journal = std::vector<std::string>;

namespace {

// Screens made by screen() write their life-cycle calls into the shared journal; take() empties
// it, so each expectation sees only the calls made since the previous take.
class NavigationTest : public testing_support::UiTest {
protected:
    std::shared_ptr<RecordingController> screen(const std::string& name) {
        return RecordingController::make(name, &journal);
    }
    // Everything journaled since the last call.
    Journal take() {
        Journal out;
        // Swapping hands back the entries and leaves the journal empty for the next calls.
        out.swap(journal);
        return out;
    }
    // Checks the direct parent only; a view nested deeper inside the container does not count.
    static bool contains(const ui::View& container, const std::shared_ptr<ui::View>& view) {
        return view->superview().get() == &container;
    }
    Journal journal;
};

TEST_F(NavigationTest, WindowShowsTheRootScreenWithItsLifeCycle) {
    auto a = screen("A");
    auto navigation = ui::NavigationController::create(a);
    EXPECT_EQ(a->navigationController(), navigation);
    // Creating the controller must neither load nor announce the root screen; that waits until a
    // window shows it.
    EXPECT_TRUE(take().empty()) << "making the stack calls nothing";

    auto window = showInWindow(navigation);
    EXPECT_EQ(take(), (Journal{"A.didLoad", "A.willAppear", "A.willLayout", "A.didAppear"}));
    EXPECT_EQ(navigation->view()->frame(), window->bounds());
    // The bar stands in front of the screen.
    auto subviews = navigation->view()->subviews();
    // Exactly two subviews: the screen's view first and the bar last, so the bar is drawn on top.
    ASSERT_EQ(subviews.size(), 2u);
    EXPECT_EQ(subviews[0], a->view());
    EXPECT_EQ(subviews[1], navigation->navigationBar());
    // The bar sits at y 20 with a height of 44 across the full 375-point width; 20 + 44 = 64 is
    // where content below an opaque bar begins.
    EXPECT_EQ(navigation->navigationBar()->frame(), ui::Rect::make(0, 20, 375, 44));
}

TEST_F(NavigationTest, PushAndPopSendTheLifeCycleCalls) {
    // Both passes run the same push and pop; the journal marks calls made with animation by a
    // trailing asterisk, built into the expectations through mark.
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "animated" : "not animated");
        const std::string mark = animated ? "*" : "";
        auto a = screen("A");
        auto b = screen("B");
        auto navigation = ui::NavigationController::create(a);
        auto window = showInWindow(navigation);
        auto container = navigation->view();
        take();

        navigation->pushViewController(b, animated);
        EXPECT_EQ(b->navigationController(), navigation);
        // B loads before A is told it will disappear; willLayout carries no animation mark in
        // either pass.
        Journal push{"B.didLoad", "A.willDisappear" + mark, "B.willAppear" + mark, "B.willLayout"};
        Journal pushEnd{"A.didDisappear" + mark, "B.didAppear" + mark};
        if (animated) {
            EXPECT_EQ(take(), push);
            EXPECT_TRUE(navigation->isTransitioning());
            // Both screens show while the new one slides in from the right.
            EXPECT_TRUE(contains(*container, a->view()));
            // The pushed view starts just past the right edge of the 375-wide container.
            EXPECT_EQ(b->view()->presentationFrame().minX(), 375);
            foundation::RunLoop::main().advance(ui::NavigationController::kTransitionDuration / 2);
            EXPECT_GT(b->view()->presentationFrame().minX(), 0);
            EXPECT_LT(b->view()->presentationFrame().minX(), 375);
            EXPECT_TRUE(take().empty()) << "did-calls wait for the end of the slide";
            // Advancing a full duration from the midpoint goes past the end of the slide, so the
            // did-calls must have arrived by now.
            foundation::RunLoop::main().advance(ui::NavigationController::kTransitionDuration);
            EXPECT_EQ(take(), pushEnd);
        } else {
            // Without animation the did-calls follow straight after the will-calls in the same
            // push.
            push.insert(push.end(), pushEnd.begin(), pushEnd.end());
            EXPECT_EQ(take(), push);
        }
        EXPECT_FALSE(navigation->isTransitioning());
        // When the push ends, the old screen's view has left the container, and the bar is still
        // its last subview.
        EXPECT_FALSE(contains(*container, a->view()));
        EXPECT_TRUE(contains(*container, b->view()));
        EXPECT_EQ(b->view()->frame(), navigation->contentFrame());
        EXPECT_EQ(container->subviews().back(), navigation->navigationBar());

        // pop returns the screen it removed, whose navigationController is cleared afterwards.
        auto popped = navigation->popViewController(animated);
        EXPECT_EQ(popped, b);
        Journal pop{"B.willDisappear" + mark, "A.willAppear" + mark, "A.willLayout"};
        Journal popEnd{"B.didDisappear" + mark, "A.didAppear" + mark};
        if (animated) {
            EXPECT_EQ(take(), pop);
            foundation::RunLoop::main().advance(ui::NavigationController::kTransitionDuration);
            EXPECT_EQ(take(), popEnd);
        } else {
            pop.insert(pop.end(), popEnd.begin(), popEnd.end());
            EXPECT_EQ(take(), pop);
        }
        EXPECT_TRUE(contains(*container, a->view()));
        EXPECT_FALSE(contains(*container, b->view()));
        EXPECT_EQ(a->view()->frame(), navigation->contentFrame());
        EXPECT_EQ(b->navigationController(), nullptr);
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        // Resetting drops the window of this pass before the next one builds its own stack.
        ui::Application::shared().reset();
    }
}

TEST_F(NavigationTest, RootScreenIsNeverPopped) {
    auto a = screen("A");
    auto navigation = ui::NavigationController::create(a);
    auto window = showInWindow(navigation);
    take();
    // The root screen cannot be popped: the call returns null and sends no life-cycle calls.
    EXPECT_EQ(navigation->popViewController(true), nullptr);
    EXPECT_TRUE(take().empty());
    // Pushing a screen already on the stack is ignored: the count stays 1 and nothing is
    // journaled.
    navigation->pushViewController(a, false);  // already on the stack
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(take().empty());
}

TEST_F(NavigationTest, StackOffScreenSendsNoAppearanceCallsUntilItAppears) {
    auto a = screen("A");
    auto b = screen("B");
    auto navigation = ui::NavigationController::create(a);
    // Even an animated push sends nothing while the stack is off screen.
    navigation->pushViewController(b, true);
    EXPECT_TRUE(take().empty());

    // Only the top screen loads and appears; the one below stays unloaded.
    auto window = showInWindow(navigation);
    EXPECT_EQ(take(), (Journal{"B.didLoad", "B.willAppear", "B.willLayout", "B.didAppear"}));
    EXPECT_FALSE(a->isViewLoaded());
    // The back button is already on the bar because B has a screen below it.
    EXPECT_TRUE(navigation->navigationBar()->backButton()->superview());

    // Popping to it now loads it before its appearance.
    navigation->popViewController(false);
    // A loads first, before B's willDisappear, so its view exists when its appearance calls come.
    EXPECT_EQ(take(), (Journal{"A.didLoad", "B.willDisappear", "A.willAppear", "A.willLayout",
                               "B.didDisappear", "A.didAppear"}));
}

TEST_F(NavigationTest, ContentFrameFollowsTheBarsTranslucency) {
    struct Case {
        bool translucent;
        ui::Rect content;
    };
    // Opaque case: the content starts at y 64, the bar's y 20 plus its height 44, and its height
    // 603 is the 667-point screen minus 64.
    for (const Case& c : {Case{true, ui::Rect::make(0, 0, 375, 667)},
                          Case{false, ui::Rect::make(0, 64, 375, 603)}}) {
        SCOPED_TRACE(c.translucent);
        auto a = screen("A");
        auto navigation = ui::NavigationController::create(a);
        navigation->navigationBar()->setTranslucent(c.translucent);
        auto window = showInWindow(navigation);
        EXPECT_EQ(navigation->contentFrame(), c.content);
        EXPECT_EQ(a->view()->frame(), c.content);
        ui::Application::shared().reset();
    }
}

// A screen whose viewDidLoad makes the shared bar opaque, as screens that
// style the bar do.
class OpaqueBarScreen : public ui::ViewController {
public:
    static std::shared_ptr<OpaqueBarScreen> make() {
        return std::shared_ptr<OpaqueBarScreen>(new OpaqueBarScreen());
    }
    // The bar turns opaque from inside viewDidLoad, after the controller has already chosen the
    // bar's state, so the screen's frame has to be worked out after loading for the frames checked
    // below to hold.
    void viewDidLoad() override { navigationController()->navigationBar()->setTranslucent(false); }
};

TEST_F(NavigationTest, ScreenThatStylesTheBarOnLoadGetsTheMatchingFrame) {
    auto navigation = ui::NavigationController::create(OpaqueBarScreen::make());
    auto window = showInWindow(navigation);
    EXPECT_EQ(navigation->topViewController()->view()->frame(), ui::Rect::make(0, 64, 375, 603));

    auto pushed = OpaqueBarScreen::make();
    navigation->navigationBar()->setTranslucent(true);
    // The bar is set translucent first, but the pushed screen makes it opaque again while loading,
    // so it must still end below the bar at y 64.
    navigation->pushViewController(pushed, false);
    EXPECT_EQ(pushed->view()->frame(), ui::Rect::make(0, 64, 375, 603));
}

// A picture of one colour at scale 1, every pixel of the colour's alpha.
std::shared_ptr<graphics::Image> solidPicture(ui::Color color) {
    // Two by two pixels at scale 1, filled all over, so every pixel has the colour's alpha.
    graphics::ImageContext context({2, 2}, false, 1);
    context.fillRect(ui::Rect::make(0, 0, 2, 2), color);
    return context.image();
}

// Without an explicit setting, a bar with a background picture is opaque
// when every pixel of the picture is, as the platform decides; screens then
// start below it, also when the picture comes while the screen shows.
TEST_F(NavigationTest, BarsBackgroundPictureDecidesItsTranslucencyUnlessSet) {
    struct Case {
        const char* name;
        std::shared_ptr<graphics::Image> picture;
        std::optional<bool> translucent;  // set before the picture
        bool expected;
    };
    const ui::Color yellow = ui::Color::rgb255(252, 204, 25);
    const ui::Color halfYellow = ui::Color::rgb255(252, 204, 25, 0.5);
    // An explicit setting made before the picture always wins; without one, an opaque picture
    // makes the bar opaque and any alpha keeps it translucent.
    const Case cases[] = {
        {"no picture", nullptr, std::nullopt, true},
        {"opaque picture", solidPicture(yellow), std::nullopt, false},
        {"picture with alpha", solidPicture(halfYellow), std::nullopt, true},
        {"opaque picture, set translucent", solidPicture(yellow), true, true},
        {"picture with alpha, set opaque", solidPicture(halfYellow), false, false},
        {"no picture, set opaque", nullptr, false, false},
    };
    const ui::Rect below = ui::Rect::make(0, 64, 375, 603);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = screen("A");
        auto navigation = ui::NavigationController::create(a);
        auto window = showInWindow(navigation);
        auto bar = navigation->navigationBar();
        // Only cases with a value call setTranslucent; the others leave the bar at its default.
        if (c.translucent) bar->setTranslucent(*c.translucent);
        bar->setBackgroundImage(c.picture);
        EXPECT_EQ(bar->isTranslucent(), c.expected);
        // The frame must follow at once, while the screen is already showing.
        EXPECT_EQ(a->view()->frame(), c.expected ? ui::Screen::main().bounds() : below);
        // A screen pushed later is laid out the same way.
        auto b = screen("B");
        navigation->pushViewController(b, true);
        // One second is taken as long enough for the push to finish sliding.
        foundation::RunLoop::main().advance(1);
        EXPECT_EQ(b->view()->frame(), c.expected ? ui::Screen::main().bounds() : below);
        // Each case builds a fresh window and stack; the reset keeps them apart.
        ui::Application::shared().reset();
    }

    // A picture that comes while a pushed screen slides in: the screen ends
    // below the bar all the same.
    auto a = screen("A");
    auto navigation = ui::NavigationController::create(a);
    auto window = showInWindow(navigation);
    auto b = screen("B");
    navigation->pushViewController(b, true);
    ASSERT_TRUE(navigation->isTransitioning());
    // The picture comes while the slide is still running, so the frame given at the start of the
    // push must be corrected by the end.
    navigation->navigationBar()->setBackgroundImage(solidPicture(yellow));
    foundation::RunLoop::main().advance(1);
    EXPECT_EQ(b->view()->frame(), below);
}

class NavigationBarTest : public NavigationTest {
protected:
    static std::shared_ptr<ui::BarButtonItem> item(double width, double height) {
        // Wraps a plain view of the given size, which serves as the item's custom view.
        return ui::BarButtonItem::create(ui::View::create(ui::Rect::make(0, 0, width, height)));
    }
    // Where a view shows, in the bar's coordinates.
    static ui::Rect inBar(const std::shared_ptr<ui::View>& view, const ui::NavigationBar& bar) {
        // Measures through root coordinates rather than the frame, because the custom view can sit
        // inside another view on the bar while its own frame stays at the origin.
        ui::Point at = view->convertToRoot(ui::Point{0, 0});
        ui::Point barAt = bar.convertToRoot(ui::Point{0, 0});
        return {{at.x - barAt.x, at.y - barAt.y}, view->frame().size};
    }
};

TEST_F(NavigationBarTest, ItemsAreLaidOutFromTheEdgesInward) {
    auto a = screen("A");
    auto navigation = ui::NavigationController::create(a);
    auto window = showInWindow(navigation);
    auto bar = navigation->navigationBar();

    auto outer = item(30, 30), inner = item(40, 20);
    auto first = item(47, 30), second = item(20, 10);
    a->navigationItem().setRightBarButtonItems({outer, inner});
    a->navigationItem().setLeftBarButtonItems({first, second});

    const double edge = ui::NavigationBar::kEdgeMargin, gap = ui::NavigationBar::kItemSpacing;
    // Items are centred in the 44-high bar: a 30-high view at y (44 - 30) / 2 = 7, a 20-high one
    // at 12, and a 10-high one at 17.
    EXPECT_EQ(inBar(outer->customView(), *bar), ui::Rect::make(375 - edge - 30, 7, 30, 30));
    // Right items run leftwards from the right edge: the first sits at the edge margin, the next
    // one item spacing further left.
    EXPECT_EQ(inBar(inner->customView(), *bar),
              ui::Rect::make(375 - edge - 30 - gap - 40, 12, 40, 20));
    EXPECT_EQ(inBar(first->customView(), *bar), ui::Rect::make(edge, 7, 47, 30));
    EXPECT_EQ(inBar(second->customView(), *bar), ui::Rect::make(edge + 47 + gap, 17, 20, 10));
    for (auto& i : {outer, inner, first, second}) {
        EXPECT_TRUE(i->customView()->isDescendantOf(bar.get()));
        // The item's own view keeps the frame its owner gave it.
        EXPECT_EQ(i->customView()->frame().origin, (ui::Point{0, 0}));
    }

    // Replacing the items takes the old views off the bar.
    a->navigationItem().setRightBarButtonItems({inner});
    EXPECT_FALSE(outer->customView()->isDescendantOf(bar.get()));
    // The remaining item moves into the outermost slot, right against the edge margin.
    EXPECT_EQ(inBar(inner->customView(), *bar).minX(), 375 - edge - 40);
}

TEST_F(NavigationBarTest, BackButtonOnlyWithAScreenBelowAndNothingInItsPlace) {
    struct Case {
        const char* name;
        bool screenBelow, hidesBack, leftItem, backShows;
    };
    // The back button shows only with a screen below and with neither the hide flag nor a left
    // item of the screen's own.
    const Case cases[] = {
        {"root screen", false, false, false, false},
        {"pushed screen", true, false, false, true},
        {"pushed, back hidden", true, true, false, false},
        {"pushed, own left item", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = screen("A");
        auto navigation = ui::NavigationController::create(a);
        auto window = showInWindow(navigation);
        auto top = a;
        if (c.screenBelow) {
            top = screen("B");
            navigation->pushViewController(top, false);
        }
        top->navigationItem().setHidesBackButton(c.hidesBack);
        if (c.leftItem) top->navigationItem().setLeftBarButtonItem(item(47, 30));
        auto back = navigation->navigationBar()->backButton();
        EXPECT_EQ(back->superview() == navigation->navigationBar(), c.backShows);
        if (c.backShows) {
            EXPECT_EQ(back->frame().minX(), ui::NavigationBar::kEdgeMargin);
            // The phone this is made for speaks Chinese.
            EXPECT_EQ(back->currentTitle(), "返回");
        }
        ui::Application::shared().reset();
    }
}

TEST_F(NavigationBarTest, TappingTheBackButtonPopsAnimated) {
    auto a = screen("A");
    auto b = screen("B");
    auto navigation = ui::NavigationController::create(a);
    auto window = showInWindow(navigation);
    navigation->pushViewController(b, false);
    take();
    auto back = navigation->navigationBar()->backButton();
    ui::Rect onScreen = back->convertToRoot(back->bounds());
    // Taps 5 points inside the button's top-left corner, converted to window coordinates.
    ui::Application::shared().tap({onScreen.minX() + 5, onScreen.minY() + 5});
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // The back button pops with animation, as the asterisks show.
    EXPECT_EQ(take(), (Journal{"B.willDisappear*", "A.willAppear*", "A.willLayout"}));
    foundation::RunLoop::main().advance(1);
    EXPECT_EQ(take(), (Journal{"B.didDisappear*", "A.didAppear*"}));
    // Once A, the root, is on top, the back button leaves the bar.
    EXPECT_EQ(back->superview(), nullptr);
}

TEST_F(NavigationBarTest, TappingABarButtonRunsItsAction) {
    auto a = screen("A");
    auto navigation = ui::NavigationController::create(a);
    auto window = showInWindow(navigation);
    auto button = ui::Button::create(ui::ButtonType::Custom, ui::Rect::make(0, 0, 30, 30));
    int taps = 0;
    button->addTarget(ui::ControlEvent::TouchUpInside,
                      [&](ui::Control&, const ui::TouchEvent&) { ++taps; });
    a->navigationItem().setRightBarButtonItems({ui::BarButtonItem::create(button)});
    // Bar at y 20; the button's right edge 16 points from the screen's.
    ui::Application::shared().tap({375 - 16 - 15, 20 + 22});
    EXPECT_EQ(taps, 1);
    // x 328 is one point left of the button's left edge at 329, so the tap misses it.
    ui::Application::shared().tap({375 - 16 - 31, 20 + 22});  // just left of it
    EXPECT_EQ(taps, 1);
}

TEST_F(NavigationBarTest, TitleIsCentredInTheBarsTitleAttributes) {
    auto a = screen("A");
    auto navigation = ui::NavigationController::create(a);
    auto window = showInWindow(navigation);
    auto bar = navigation->navigationBar();
    ui::TitleTextAttributes attributes{graphics::Font::systemFont(20), ui::Color::rgb(1, 0, 0)};
    bar->setTitleTextAttributes(attributes);
    auto label = bar->titleLabel();
    // Setting attributes alone puts no title label on the bar.
    EXPECT_EQ(label->superview(), nullptr) << "no title set: none shown";

    a->navigationItem().setTitle("Title");
    EXPECT_EQ(label->superview(), bar);
    EXPECT_EQ(label->text(), "Title");
    EXPECT_EQ(label->font(), attributes.font);
    EXPECT_EQ(label->textColor(), attributes.foregroundColor);
    EXPECT_DOUBLE_EQ(label->frame().minX() + label->frame().width() / 2, 375.0 / 2);
    // Centred on x 187.5 and on y 22, halfway down the bar's 44-point height.
    EXPECT_DOUBLE_EQ(label->frame().minY() + label->frame().height() / 2, 22);

    // A wide left item pushes the title aside rather than covering it.
    a->navigationItem().setLeftBarButtonItem(item(170, 30));
    // The label must start at 194 or later: the 170-wide item at the 16-point margin ends at 186,
    // plus 8 points.
    EXPECT_GE(label->frame().minX(), 16 + 170 + 8);
}

TEST_F(NavigationTest, PresentedScreenCoversTheWindowAndSlidesUp) {
    auto a = screen("A");
    auto navigation = ui::NavigationController::create(a);
    auto window = showInWindow(navigation);
    auto modal = screen("M");
    take();
    bool presented = false;
    a->presentViewController(modal, true, [&] { presented = true; });
    EXPECT_EQ(window->subviews().back(), modal->view());
    EXPECT_EQ(modal->view()->frame(), ui::Screen::main().bounds());
    // The frame is already final, while the presentation frame starts at y 667, the bottom of the
    // screen, so the view slides up from below.
    EXPECT_EQ(modal->view()->presentationFrame().minY(), 667);
    EXPECT_EQ(a->presentedViewController(), modal);
    EXPECT_EQ(modal->presentingViewController(), a);
    EXPECT_FALSE(presented);
    foundation::RunLoop::main().advance(0.35);
    // The completion runs only once the slide has ended, by 0.35 s here.
    EXPECT_TRUE(presented);
    EXPECT_EQ(take(), (Journal{"M.didLoad", "A.willDisappear*", "M.willAppear*", "M.willLayout",
                               "A.didDisappear*", "M.didAppear*"}));

    // A second presentation while one is up is refused.
    a->presentViewController(screen("N"), false);
    EXPECT_EQ(a->presentedViewController(), modal);

    // Dismissed from the presented screen itself.
    bool dismissed = false;
    modal->dismissViewController(false, [&] { dismissed = true; });
    // A dismissal without animation runs its completion and removes the view before the call
    // returns; its journal entries carry no asterisk.
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(modal->view()->superview(), nullptr);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(take(), (Journal{"M.willDisappear", "A.willAppear", "A.willLayout", "M.didDisappear",
                               "A.didAppear"}));
}

TEST_F(NavigationTest, ViewLoadsOnceEvenWhenViewDidLoadAsksForIt) {
    // Calling view() from inside viewDidLoad must return the view being loaded, not start a second
    // load.
    class SelfReferencing : public ui::ViewController {
    public:
        void viewDidLoad() override {
            ++loads;
            seen = view();  // must not load again
        }
        int loads = 0;
        std::shared_ptr<ui::View> seen;
    };
    struct Made : SelfReferencing {};
    auto controller = std::make_shared<Made>();
    auto view = controller->view();
    EXPECT_EQ(controller->loads, 1);
    EXPECT_EQ(controller->seen, view);
    // The loaded view points back to its controller, and without a container its frame covers the
    // whole screen.
    EXPECT_EQ(view->viewController(), controller);
    EXPECT_EQ(view->frame(), ui::Screen::main().bounds());
}

}  // namespace
