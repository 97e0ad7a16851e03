// How a scroll view's content comes to rest after a drag and when its inset
// changes; the activity indicator; attributed text lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ScrollView.h"

using namespace testing_support;
using ui::EdgeInsets;
using ui::Rect;

namespace {

class ScrollSettleTest : public UiTest {
protected:
    // 100 high, content 300 high: offsets rest between -top and 200 + bottom.
    std::shared_ptr<ui::ScrollView> make(EdgeInsets inset = {}) {
        auto scroll = ui::ScrollView::create(Rect::make(0, 0, 100, 100));
        scroll->setContentSize({100, 300});
        scroll->setContentInset(inset);
        return scroll;
    }
    static void advance(double seconds) { foundation::RunLoop::main().advance(seconds); }
};

struct OffsetLog : ui::ScrollViewDelegate {
    void scrollViewDidScroll(ui::ScrollView& s) override {
        offsets.push_back(s.contentOffset().y);
        dragging.push_back(s.isDragging());
    }
    std::vector<double> offsets;
    std::vector<bool> dragging;
};

TEST_F(ScrollSettleTest, LetGoTheContentSpringsBackToTheNearestEdge) {
    struct Case {
        double releasedAt;
        EdgeInsets inset;
        double restsAt;
    };
    const Case cases[] = {
        {-80, {}, 0},   {-80, {30, 0, 0, 0}, -30}, {260, {}, 200}, {260, {0, 0, 40, 0}, 240},
        {120, {}, 120}, {-10, {30, 0, 0, 0}, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.releasedAt);
        auto scroll = make(c.inset);
        auto log = std::make_shared<OffsetLog>();
        scroll->addScrollObserver(log);
        scroll->beginDragging();
        scroll->dragTo({0, c.releasedAt});
        scroll->endDragging(false);
        EXPECT_TRUE(scroll->isDecelerating());
        log->offsets.clear();
        log->dragging.clear();
        advance(2);
        EXPECT_FALSE(scroll->isDecelerating());
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y, c.restsAt);
        // The observers hear each step, at least one, none of them dragging.
        ASSERT_FALSE(log->offsets.empty());
        EXPECT_DOUBLE_EQ(log->offsets.back(), c.restsAt);
        for (bool d : log->dragging) EXPECT_FALSE(d);
    }
}

// An inset changed on the way back moves where the content stops.
TEST_F(ScrollSettleTest, AnInsetChangedWhileSpringingBackMovesTheRest) {
    auto scroll = make();
    scroll->beginDragging();
    scroll->dragTo({0, -90});
    scroll->endDragging(false);
    advance(1.0 / 60);
    scroll->setContentInset({60, 0, 0, 0});
    advance(2);
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -60);
    // A new drag stops the spring-back where it is.
    scroll->setContentInset({});
    scroll->beginDragging();
    scroll->dragTo({0, -50});
    scroll->endDragging(false);
    advance(1.0 / 60);
    scroll->beginDragging();
    double held = scroll->contentOffset().y;
    advance(1);
    EXPECT_EQ(scroll->contentOffset().y, held);
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollSettleTest, AnInsetSetAtRestMovesTheContentAtOnceAnimatedInABlock) {
    auto scroll = make({50, 0, 0, 0});
    scroll->setContentOffset({0, -50});
    ui::Animator::shared().clearRecords();
    ui::Animator::animate(0.4, [&] { scroll->setContentInset({}); });
    EXPECT_EQ(scroll->contentOffset().y, 0);
    auto records = ui::Animator::shared().recordsFor(scroll.get());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].property, ui::AnimatedProperty::Bounds);
    EXPECT_DOUBLE_EQ(records[0].duration, 0.4);
    advance(0.1);
    EXPECT_NEAR(scroll->presentationContentOffset().y, -37.5, 1e-9);
    advance(0.3);
    EXPECT_EQ(scroll->presentationContentOffset().y, 0);

    // Outside a block: at once. Within the resting range: nothing moves.
    scroll->setContentOffset({0, 10});
    scroll->setContentInset({20, 0, 0, 0});
    EXPECT_EQ(scroll->contentOffset().y, 10);
    scroll->setContentOffset({0, -20});
    scroll->setContentInset({});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(scroll->presentationContentOffset().y, 0);
    // During a drag the content stays where the finger holds it.
    scroll->beginDragging();
    scroll->dragTo({0, -40});
    scroll->setContentInset({10, 0, 0, 0});
    EXPECT_EQ(scroll->contentOffset().y, -40);
}

TEST_F(ScrollSettleTest, ActivityIndicatorHidesWhileStopped) {
    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray,
                                                     Rect::make(0, 0, 20, 20));
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(spinner->color(), ui::Color::rgb(0.5, 0.5, 0.5));
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_TRUE(spinner->isAnimating());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(ui::ActivityIndicatorView::create()->color(), ui::Color::white());
}

TEST(AttributedStringTest, LengthsCountUTF16Units) {
    struct Case {
        std::string text;
        std::int64_t units;
    };
    const Case cases[] = {{"", 0},         {"abc", 3},      {"下拉刷新", 4}, {"a😀", 3},
                          {"\xff\xfe", 2}, {"\xe4\xb8", 2}, {"é", 1}};
    for (const auto& c : cases) EXPECT_EQ(graphics::utf16Length(c.text), c.units) << c.text;
    graphics::AttributedString text("下拉😀x");
    EXPECT_EQ(text.byteOffset(2), 6u);
    EXPECT_EQ(text.byteOffset(4), 10u);
    EXPECT_EQ(text.byteOffset(9), text.string().size());
    text.addForegroundColor(graphics::Color::black(), 4, 2);  // past the end
    text.addForegroundColor(graphics::Color::black(), 4, 1);
    EXPECT_EQ(text.runs().size(), 1u);
}

}  // namespace
