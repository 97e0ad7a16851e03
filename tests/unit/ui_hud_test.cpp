// The progress HUD: showing over a view, hiding with and without delay,
// removal at the end of the fade, and finding the HUD of a view.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

using namespace ui;
using foundation::RunLoop;
using graphics::Rect;

// Each test starts from a reset application and an emptied animation record, with a 320x480 host
// that already holds one small plain subview, so any lookup of a HUD must pass over views that are
// no HUD.
class ProgressHUDTest : public testing_support::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Resetting here and again in TearDown keeps windows added by one test out of the next,
        // which matters where a null view is resolved through the application's windows.
        Application::shared().reset();
        // Cleared so that the empty-records check in HideHUDForViewWithoutAHUDChangesNothing sees
        // only animations started by that test.
        Animator::shared().clearRecords();
        host = View::create(Rect::make(0, 0, 320, 480));
        host->addSubview(View::create(Rect::make(0, 0, 10, 10)));  // something that is no HUD
    }
    void TearDown() override {
        Application::shared().reset();
        PlatformTest::TearDown();
    }
    // Compares the direct superview only, so a HUD taken off its superview at the end of a fade
    // counts as gone.
    bool onHost(const std::shared_ptr<ProgressHUD>& hud) const { return hud->superview() == host; }
    std::shared_ptr<View> host;
};

// The model alpha is 1 at once while the presentation alpha starts at 0, so the fade-in is seen
// only through presentationAlpha.
TEST_F(ProgressHUDTest, ShowAddsAHUDOverTheWholeViewAndFadesItIn) {
    auto hud = ProgressHUD::showHUDAddedTo(host, true);
    ASSERT_TRUE(hud);
    EXPECT_EQ(host->subviews().back(), hud);
    EXPECT_EQ(hud->frame(), host->bounds());
    EXPECT_TRUE(hud->isShowing());
    EXPECT_DOUBLE_EQ(hud->alpha(), 1);
    EXPECT_DOUBLE_EQ(hud->presentationAlpha(), 0);
    RunLoop::main().advance(ProgressHUD::kAnimationDuration / 2);
    // Half the duration gives 0.5 within 1e-9, so the fade must be linear at least at its
    // midpoint.
    EXPECT_NEAR(hud->presentationAlpha(), 0.5, 1e-9);
    // This overshoots the end by half a duration; the alpha has to stop at 1, not pass it.
    RunLoop::main().advance(ProgressHUD::kAnimationDuration);
    EXPECT_DOUBLE_EQ(hud->presentationAlpha(), 1);

    // Showing without animation puts the presentation alpha straight at 1, with no run-loop time
    // needed.
    auto still = ProgressHUD::showHUDAddedTo(host, false);
    EXPECT_DOUBLE_EQ(still->presentationAlpha(), 1);
    // A null view yields a null HUD and adds nothing.
    EXPECT_EQ(ProgressHUD::showHUDAddedTo(nullptr, true), nullptr);
}

TEST_F(ProgressHUDTest, CoversTheVisiblePartOfAScrolledView) {
    auto scroller = ScrollView::create(Rect::make(0, 0, 100, 100));
    scroller->setContentOffset({0, 250});
    auto hud = ProgressHUD::showHUDAddedTo(scroller, false);
    // An offset of 250 moves the scroller's bounds origin to y 250, so the HUD's frame (0, 250,
    // 100, 100) covers what is visible rather than the top of the content.
    EXPECT_EQ(hud->frame(), Rect::make(0, 250, 100, 100));
}

// Order checked: after the 1.2 s delay the HUD already reports not showing but stays attached; at
// half the fade its alpha is 0.5; only once the fade has fully ended is it removed.
TEST_F(ProgressHUDTest, HideAfterDelayRemovesTheHUDWhenTheFadeEnds) {
    auto hud = ProgressHUD::showHUDAddedTo(host, true);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, 1.2);
    RunLoop::main().advance(1.2);
    EXPECT_FALSE(hud->isShowing());
    EXPECT_TRUE(onHost(hud));
    RunLoop::main().advance(ProgressHUD::kAnimationDuration / 2);
    EXPECT_NEAR(hud->presentationAlpha(), 0.5, 1e-9);
    EXPECT_TRUE(onHost(hud));
    // Two half durations may not add up to the full duration exactly in floating point, so the
    // extra 1e-9 makes sure the end of the fade has passed.
    RunLoop::main().advance(ProgressHUD::kAnimationDuration / 2 + 1e-9);  // past rounding
    EXPECT_FALSE(onHost(hud));
}

TEST_F(ProgressHUDTest, HideWithoutAnimationActsAtOnce) {
    auto kept = ProgressHUD::showHUDAddedTo(host, false);
    // Without the remove flag, hiding only drops the alpha to 0 and leaves the HUD on its view.
    kept->hide(false);
    EXPECT_TRUE(onHost(kept));  // not asked to leave
    EXPECT_DOUBLE_EQ(kept->alpha(), 0);

    auto removed = ProgressHUD::showHUDAddedTo(host, false);
    removed->setRemoveFromSuperViewOnHide(true);
    removed->hide(false);
    // With the flag set, a hide without animation removes the HUD during the call itself, before
    // any run-loop time passes.
    EXPECT_FALSE(onHost(removed));
}

TEST_F(ProgressHUDTest, ShowingAgainDuringTheFadeOutKeepsTheHUD) {
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true);
    RunLoop::main().advance(0.1);
    // Showing again 0.1 s into the fade-out must stop the removal that the flag would otherwise
    // cause when the fade ends.
    hud->show(true);
    RunLoop::main().advance(1);
    EXPECT_TRUE(onHost(hud));
    EXPECT_TRUE(hud->isShowing());

    hud->hide(true, 2);
    // The hide was delayed by 2 s; advancing 5 s afterwards proves its timer no longer fires.
    hud->show(false);  // cancels the pending hide
    RunLoop::main().advance(5);
    EXPECT_TRUE(onHost(hud));
}

TEST_F(ProgressHUDTest, HideHUDForViewHidesOnlyTheNewest) {
    auto older = ProgressHUD::showHUDAddedTo(host, false);
    auto newer = ProgressHUD::showHUDAddedTo(host, false);
    host->addSubview(View::create());  // a later plain view does not count
    // The newest HUD is the last HUD among the subviews, found past the plain view added after it;
    // only that one gets the remove flag and fades out.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(host, true));
    EXPECT_TRUE(newer->removeFromSuperViewOnHide());
    EXPECT_FALSE(older->removeFromSuperViewOnHide());
    RunLoop::main().advance(ProgressHUD::kAnimationDuration);
    EXPECT_FALSE(onHost(newer));
    EXPECT_TRUE(onHost(older));
    EXPECT_TRUE(older->isShowing());

    // One that is already fading out is passed over.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(host, true));
    // The older HUD is still attached in the middle of its fade here, yet the call returns false:
    // a HUD that is already hiding is not picked again.
    EXPECT_FALSE(ProgressHUD::hideHUDForView(host, true));
    RunLoop::main().advance(ProgressHUD::kAnimationDuration);
    EXPECT_FALSE(onHost(older));
}

// Finding no HUD must leave the subviews, the display generation and the animation records exactly
// as they were.
TEST_F(ProgressHUDTest, HideHUDForViewWithoutAHUDChangesNothing) {
    auto before = host->subviews();
    auto generation = displayGeneration();
    EXPECT_FALSE(ProgressHUD::hideHUDForView(host, true));
    EXPECT_EQ(host->subviews(), before);
    EXPECT_EQ(displayGeneration(), generation);
    EXPECT_TRUE(Animator::shared().records().empty());
}

TEST_F(ProgressHUDTest, NullViewMeansTheApplicationsLastWindow) {
    // With no window at all, a null view finds nothing to hide and returns false.
    EXPECT_FALSE(ProgressHUD::hideHUDForView(nullptr, true));  // no window at all

    auto back = Window::create(Rect::make(0, 0, 320, 480));
    auto front = Window::create(Rect::make(0, 0, 320, 480));
    Application::shared().addWindow(back);
    Application::shared().addWindow(front);
    auto onBack = ProgressHUD::showHUDAddedTo(back, false);
    // Only the last window added is searched, so the HUD on the back window is not found.
    EXPECT_FALSE(ProgressHUD::hideHUDForView(nullptr, true));  // the last window has none

    auto onFront = ProgressHUD::showHUDAddedTo(front, false);
    EXPECT_TRUE(ProgressHUD::hideHUDForView(nullptr, true));
    RunLoop::main().advance(ProgressHUD::kAnimationDuration);
    EXPECT_EQ(onFront->superview(), nullptr);
    EXPECT_EQ(onBack->superview(), back);
}

// Points of the 37-point artwork that tell the two icons apart: the tick's
// foot is painted only in the success icon, the crossing of the two strokes
// only in the error icon.
struct IconMarks {
    // Names a resource file, plus the points that must be opaque and the points that must be
    // transparent in it.
    const char* name;
    std::vector<Point> painted, clear;
};
// The two entries mirror each other: each icon's painted points are the other icon's clear points,
// so a swapped or blank picture fails.
const IconMarks kIconMarks[] = {
    {"success.png", {{15, 26}, {14, 27}}, {{18, 18}, {9, 9}}},
    {"error.png", {{18, 18}, {9, 9}}, {{15, 26}, {14, 27}}},
};

TEST_F(ProgressHUDTest, IconsLieAmongTheResourcesAndTheCustomViewIsCentred) {
    for (const auto& marks : kIconMarks) {
        SCOPED_TRACE(marks.name);
        auto image =
            graphics::Image::named(std::string(ProgressHUD::kResourceFolder) + "/" + marks.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), (Size{37, 37}));
        // The middle of each point's pixels, whatever the picture's scale.
        auto alphaAt = [&](Point at) {
            // Takes the pixel at the middle of the point: at scale 2, point (15, 26) reads pixel
            // (31, 53).
            int x = static_cast<int>((at.x + 0.5) * image->scale());
            int y = static_cast<int>((at.y + 0.5) * image->scale());
            return image->pixelAt(x, y).alpha;
        };
        for (auto at : marks.painted) EXPECT_GT(alphaAt(at), 0.9) << at.x << "," << at.y;
        for (auto at : marks.clear) EXPECT_LT(alphaAt(at), 0.1) << at.x << "," << at.y;
    }
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    auto icon = ImageView::create(graphics::Image::named("ProgressHUD/success.png"));
    hud->setCustomView(icon);
    hud->setMode(HUDMode::CustomView);
    hud->setLabelText("已保存");
    hud->layoutIfNeeded();
    EXPECT_EQ(icon->superview(), hud);
    EXPECT_FALSE(icon->isHidden());
    // Custom-view mode centres the icon across the 320-wide host, at x 160.
    EXPECT_NEAR(icon->center().x, 160, 0.5);
    EXPECT_LT(icon->center().y, 240);  // above the label, which sits under it

    hud->setMode(HUDMode::Text);
    hud->layoutIfNeeded();
    // In text mode the custom view stays a subview but is hidden.
    EXPECT_TRUE(icon->isHidden());
}

TEST_F(ProgressHUDTest, DrawnHUDShowsItsOwnIcon) {
    for (const auto& marks : kIconMarks) {
        SCOPED_TRACE(marks.name);
        auto view = View::create(Rect::make(0, 0, 320, 480));
        auto hud = ProgressHUD::showHUDAddedTo(view, false);
        auto icon = ImageView::create(
            graphics::Image::named(std::string(ProgressHUD::kResourceFolder) + "/" + marks.name));
        hud->setCustomView(icon);
        hud->setMode(HUDMode::CustomView);
        hud->setLabelText("完成");
        hud->layoutIfNeeded();

        // Rendered at scale 2, so each point covers 2x2 pixels in the picture.
        graphics::ImageContext context({320, 480}, false, 2);
        renderView(context.cr(), *view);
        auto picture = context.image();
        Rect frame = icon->convertToRoot(icon->bounds());
        // The icon must keep its 37-point size on screen, or the mark points would not line up
        // with the rendered pixels.
        ASSERT_EQ(frame.size, (Size{37, 37}));
        // The white artwork over the dark panel.
        auto redAt = [&](Point at) {
            // Shifts each mark by the icon's place in the root view, then reads the middle of its
            // pixel at scale 2.
            return picture
                ->pixelAt(static_cast<int>((frame.minX() + at.x + 0.5) * 2),
                          static_cast<int>((frame.minY() + at.y + 0.5) * 2))
                .red;
        };
        for (auto at : marks.painted) EXPECT_GT(redAt(at), 0.8) << at.x << "," << at.y;
        for (auto at : marks.clear) EXPECT_LT(redAt(at), 0.3) << at.x << "," << at.y;
    }
}

// Rendered at scale 1, so pixel coordinates equal points.
TEST_F(ProgressHUDTest, DimmedHUDDarkensTheWholeView) {
    host->setBackgroundColor(Color::white());
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    hud->setDimBackground(true);
    hud->setLabelText("请稍候");

    graphics::ImageContext context({320, 480}, false, 1);
    renderView(context.cr(), *host);
    auto picture = context.image();
    auto corner = picture->pixelAt(300, 20);
    // The white host under the dimming layer comes out at about half brightness in the corner, far
    // from the panel, and stays opaque.
    EXPECT_NEAR(corner.red, 0.5, 0.02);
    EXPECT_NEAR(corner.alpha, 1, 0.01);
    auto panel = picture->pixelAt(122, 240);  // beside the indicator and the label
    // This spot lies inside the panel but beside its indicator and label, so it shows the panel's
    // own dark colour.
    EXPECT_LT(panel.red, 0.2);
}
