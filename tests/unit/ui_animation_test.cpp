// View animations on the manual clock: what is recorded, what the screen
// shows at each instant, and when completions run.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

using namespace ui;
using foundation::RunLoop;
using graphics::Rect;

// Animator::shared() outlives each test, so its records are cleared first. Each test then gets a
// fresh 10 by 10 view at the origin.
class AnimationTest : public testing_support::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Animator::shared().clearRecords();
        view = View::create(Rect::make(0, 0, 10, 10));
    }
    // Moves the main run loop's manual clock to the absolute time t by advancing the difference
    // from now(); the tests call it only with times at or after the current one.
    void advanceTo(double t) { RunLoop::main().advance(t - RunLoop::main().now()); }
    std::shared_ptr<View> view;
};

TEST_F(AnimationTest, ModelChangesAtOnceAndTheRecordKeepsTheTiming) {
    advanceTo(2);
    // Duration 0.27 and delay 0.5, started when the clock reads 2.
    Animator::animate(0.27, 0.5, 0, [&] { view->setAlpha(0); });
    // The model value changes as soon as the block runs; only the presentation waits for the
    // animation.
    EXPECT_DOUBLE_EQ(view->alpha(), 0);

    auto records = Animator::shared().recordsFor(view.get());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].property, AnimatedProperty::Alpha);
    EXPECT_DOUBLE_EQ(records[0].duration, 0.27);
    EXPECT_DOUBLE_EQ(records[0].delay, 0.5);
    // begin is the clock time when the change starts to show: 2 now plus 0.5 delay gives 2.5.
    EXPECT_DOUBLE_EQ(records[0].begin, 2.5);
    // fromAlpha is the value the view had before the block changed it.
    EXPECT_DOUBLE_EQ(records[0].fromAlpha, 1);
    EXPECT_DOUBLE_EQ(records[0].toAlpha, 0);

    view->setAlpha(0.3);  // outside a block: not recorded
    EXPECT_EQ(Animator::shared().recordsFor(view.get()).size(), 1u);
}

// Duration 0.4 and delay 0.5 from time 2 give the interval 2.5 to 2.9, across which presentation
// values move linearly. At 2.7, halfway, alpha is 0.5, x is 50 and height 20; before 2.5 the old
// values show and after 2.9 the final ones.
TEST_F(AnimationTest, PresentationMovesLinearlyOverTheRecordedInterval) {
    advanceTo(2);
    Animator::animate(0.4, 0.5, 0, [&] {
        view->setAlpha(0);
        view->setFrame(Rect::make(100, 0, 10, 30));
    });
    const struct {
        double time, alpha, x, height;
    } samples[] = {{2.0, 1, 0, 10},    {2.5, 1, 0, 10},   {2.6, 0.75, 25, 15},
                   {2.7, 0.5, 50, 20}, {2.9, 0, 100, 30}, {10, 0, 100, 30}};
    for (auto s : samples) {
        SCOPED_TRACE(s.time);
        advanceTo(s.time);
        EXPECT_NEAR(view->presentationAlpha(), s.alpha, 1e-9);
        EXPECT_NEAR(view->presentationFrame().origin.x, s.x, 1e-9);
        EXPECT_NEAR(view->presentationFrame().size.height, s.height, 1e-9);
    }
    // History stays for the tests that read it after the end.
    EXPECT_EQ(Animator::shared().recordsFor(view.get()).size(), 2u);
    Animator::shared().clearRecords();
    EXPECT_TRUE(Animator::shared().records().empty());
}

// A completion fires at delay plus duration after the call: b at 0.3 + 0.1 = 0.4 and a at 0.2 +
// 0.3 = 0.5. This holds even though b's block changes nothing. The steps reach 0.39, then 0.49 and
// then 0.51 to bracket both times.
TEST_F(AnimationTest, CompletionRunsAfterDelayPlusDurationEvenWithNoChanges) {
    std::vector<std::pair<char, double>> done;
    Animator::animate(
        0.3, 0.2, 0, [&] { view->setAlpha(0); },
        [&](bool finished) {
            EXPECT_TRUE(finished);
            done.push_back({'a', RunLoop::main().now()});
        });
    Animator::animate(
        0.1, 0.3, 0, [] {},
        [&](bool) {
            done.push_back({'b', RunLoop::main().now()});
        });
    RunLoop::main().advance(0.39);
    EXPECT_TRUE(done.empty());
    RunLoop::main().advance(0.1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].first, 'b');
    EXPECT_DOUBLE_EQ(done[0].second, 0.4);
    RunLoop::main().advance(0.02);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1].first, 'a');
    EXPECT_DOUBLE_EQ(done[1].second, 0.5);
}

// The inner block's duration 0.2 and delay 0.1 apply only to changes made inside it. The frame
// change made after it returns still takes the outer duration of 1, and no block is open
// afterwards.
TEST_F(AnimationTest, NestedBlocksUseTheInnermostTiming) {
    auto other = View::create();
    Animator::animate(1, 0, 0, [&] {
        view->setAlpha(0);
        Animator::animate(0.2, 0.1, 0, [&] { other->setAlpha(0); });
        view->setFrame(Rect::make(5, 5, 5, 5));
    });
    auto outer = Animator::shared().recordsFor(view.get());
    auto inner = Animator::shared().recordsFor(other.get());
    // The outer block records two entries for view, alpha first and then frame.
    ASSERT_EQ(outer.size(), 2u);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_DOUBLE_EQ(outer[1].duration, 1);
    EXPECT_DOUBLE_EQ(inner[0].duration, 0.2);
    EXPECT_DOUBLE_EQ(inner[0].begin, 0.1);
    EXPECT_FALSE(Animator::shared().inAnimationBlock());
}

// A load ends (fade-out after a delay) and the next one starts before the
// fade-out has begun (fade-in): the bar must stay visible throughout.
TEST_F(AnimationTest, FadeInWhileADelayedFadeOutWaitsKeepsTheViewVisible) {
    Animator::animate(0.27, 0.5, 0, [&] { view->setAlpha(0); });
    advanceTo(0.1);
    Animator::animate(0.27, [&] { view->setAlpha(1); });
    // fromAlpha is 1, what the screen showed at 0.1 while the fade-out was still waiting, not the
    // model value 0 that the fade-out's block had set.
    EXPECT_DOUBLE_EQ(Animator::shared().recordsFor(view.get()).back().fromAlpha, 1);
    // The samples run from before the fade-out's begin at 0.5, past its nominal end at 0.77, to
    // well after it, and each must read fully opaque.
    for (double t : {0.1, 0.3, 0.55, 0.7, 0.9, 3.0}) {
        advanceTo(t);
        EXPECT_DOUBLE_EQ(view->presentationAlpha(), 1) << "at " << t;
    }
}

// The reverse: a fade-in is running when a delayed fade-out is recorded; the
// fade-in finishes and the fade-out starts from where it left the view.
TEST_F(AnimationTest, DelayedFadeOutStartsWhereTheRunningFadeInEnds) {
    // Setting alpha outside a block makes the fade-in start from 0.
    view->setAlpha(0);
    Animator::animate(0.4, [&] { view->setAlpha(1); });
    advanceTo(0.1);
    // Recorded at 0.1 with delay 1, this fade-out begins at 1.1. Its fromAlpha is 1, the value the
    // running fade-in ends at, not the 0.25 showing at 0.1.
    Animator::animate(0.4, 1.0, 0, [&] { view->setAlpha(0); });
    EXPECT_DOUBLE_EQ(Animator::shared().recordsFor(view.get()).back().fromAlpha, 1);
    // The fade-in over 0 to 0.4 gives 0.5 at 0.2 and 1 from 0.4 on. The fade-out over 1.1 to 1.5
    // gives 0.5 at 1.3 and 0 by 2.
    const std::pair<double, double> samples[] = {
        {0.2, 0.5}, {0.6, 1}, {1.1, 1}, {1.3, 0.5}, {2, 0}};
    for (auto [t, alpha] : samples) {
        advanceTo(t);
        EXPECT_NEAR(view->presentationAlpha(), alpha, 1e-9) << "at " << t;
    }
}

TEST_F(AnimationTest, ModelSetOutsideABlockEndsTheAnimation) {
    Animator::animate(1, [&] { view->setAlpha(0); });
    advanceTo(0.5);
    // Set halfway through, outside any block, the value shows at once in place of the running
    // fade.
    view->setAlpha(0.7);
    EXPECT_DOUBLE_EQ(view->presentationAlpha(), 0.7);
    // A new animation then starts from the model value just set.
    Animator::animate(1, [&] { view->setAlpha(0.2); });
    EXPECT_DOUBLE_EQ(Animator::shared().recordsFor(view.get()).back().fromAlpha, 0.7);
}

// While an animation runs, two reads of displayGeneration with nothing in between differ, so the
// screen keeps being redrawn. Once it has ended at 1, repeated reads stay equal.
TEST_F(AnimationTest, RunningAnimationsKeepTheDisplayGenerationMoving) {
    Animator::animate(1, [&] { view->setFrame(Rect::make(50, 0, 10, 10)); });
    advanceTo(0.5);
    EXPECT_TRUE(Animator::shared().isAnimating());
    auto g = displayGeneration();
    EXPECT_GT(displayGeneration(), g);
    advanceTo(1.5);
    EXPECT_FALSE(Animator::shared().isAnimating());
    g = displayGeneration();
    EXPECT_EQ(displayGeneration(), g);
}

// After the view is destroyed its record is not reported, even under a null pointer, and
// isAnimating is false at 0.5 although the recorded interval covers it.
TEST_F(AnimationTest, RecordsOfAViewThatIsGoneAreIgnored) {
    auto doomed = View::create();
    Animator::animate(1, [&] { doomed->setAlpha(0); });
    doomed.reset();
    EXPECT_TRUE(Animator::shared().recordsFor(nullptr).empty());
    advanceTo(0.5);
    EXPECT_FALSE(Animator::shared().isAnimating());
    // A new view, perhaps at the same address, starts clean.
    auto fresh = View::create();
    // The new view reads alpha 1, so nothing from the destroyed view's alpha record reaches it.
    EXPECT_DOUBLE_EQ(fresh->presentationAlpha(), 1);
}
