// Views as plain objects: tags, hit testing, the view tree, controls,
// scroll views and the small views' models.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

using namespace ui;
using graphics::Rect;
using testing_support::PlatformTest;

class ViewTest : public PlatformTest {};

TEST_F(ViewTest, ViewWithTagMatchesItselfFirstThenDepthFirstInSubviewOrder) {
    auto root = View::create();
    auto first = View::create();
    auto firstChild = View::create();
    auto second = View::create();
    root->setTag(5);
    first->setTag(1);
    firstChild->setTag(2);
    second->setTag(2);
    root->addSubview(first);
    first->addSubview(firstChild);
    root->addSubview(second);
    auto alsoFive = View::create();
    alsoFive->setTag(5);
    second->addSubview(alsoFive);

    EXPECT_EQ(root->viewWithTag(5), root);        // self before a deeper match
    EXPECT_EQ(root->viewWithTag(2), firstChild);  // depth first beats a shallower later one
    EXPECT_EQ(second->viewWithTag(5), alsoFive);
    EXPECT_EQ(root->viewWithTag(998), nullptr);
}

// Root 100x100; A at (10,10,50,50); B in front at (30,30,50,50).
struct HitCase {
    const char* name;
    std::function<void(View& root, View& a, View& b)> change;
    graphics::Point point;
    const char* expected;  // "root", "a", "b" or "none"
};

TEST_F(ViewTest, HitTestSkipsHiddenTransparentAndNonInteractiveViewsAndPrefersLaterOnes) {
    const HitCase cases[] = {
        {"inside a only", [](View&, View&, View&) {}, {20, 20}, "a"},
        {"overlap goes to the later subview", [](View&, View&, View&) {}, {40, 40}, "b"},
        {"no subview there", [](View&, View&, View&) {}, {95, 5}, "root"},
        {"outside the root", [](View&, View&, View&) {}, {150, 150}, "none"},
        {"far edge is outside", [](View&, View&, View&) {}, {100, 50}, "none"},
        {"hidden b", [](View&, View&, View& b) { b.setHidden(true); }, {40, 40}, "a"},
        {"nearly transparent b", [](View&, View&, View& b) { b.setAlpha(0.005); }, {40, 40}, "a"},
        {"faint but hittable b", [](View&, View&, View& b) { b.setAlpha(0.02); }, {40, 40}, "b"},
        {"b takes no touches",
         [](View&, View&, View& b) { b.setUserInteractionEnabled(false); },
         {40, 40},
         "a"},
        {"root takes no touches",
         [](View& root, View&, View&) { root.setUserInteractionEnabled(false); },
         {20, 20},
         "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = View::create(Rect::make(0, 0, 100, 100));
        auto a = View::create(Rect::make(10, 10, 50, 50));
        auto b = View::create(Rect::make(30, 30, 50, 50));
        root->addSubview(a);
        root->addSubview(b);
        c.change(*root, *a, *b);
        auto hit = root->hitTest(c.point);
        std::string got = !hit          ? "none"
                          : hit == root ? "root"
                          : hit == a    ? "a"
                          : hit == b    ? "b"
                                        : "?";
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(ViewTest, ContentOffsetShiftsSubviewsForHitTestingAndCoordinates) {
    auto root = View::create(Rect::make(0, 0, 100, 200));
    auto scroller = ScrollView::create(Rect::make(0, 50, 100, 100));
    auto content = View::create(Rect::make(0, 150, 100, 50));
    root->addSubview(scroller);
    scroller->addSubview(content);

    EXPECT_EQ(root->hitTest({50, 60}), scroller);  // content lies below the visible part
    scroller->setContentOffset({0, 150});
    EXPECT_EQ(root->hitTest({50, 60}), content);
    EXPECT_EQ(root->hitTest({50, 110}), scroller);  // content is only 50 high

    auto inRoot = content->convertToRoot(graphics::Point{5, 5});
    EXPECT_EQ(inRoot, (graphics::Point{5, 55}));
    EXPECT_EQ(content->convertFromRoot(inRoot), (graphics::Point{5, 5}));
}

TEST_F(ViewTest, SubviewsMoveBetweenSuperviewsAndRefuseCycles) {
    auto root = View::create();
    auto a = View::create();
    auto b = View::create();
    root->addSubview(a);
    root->addSubview(b);
    root->addSubview(a);  // again: to the front
    ASSERT_EQ(root->subviews().size(), 2u);
    EXPECT_EQ(root->subviews().back(), a);

    b->addSubview(a);  // taken from its old superview
    EXPECT_EQ(root->subviews().size(), 1u);
    EXPECT_EQ(a->superview(), b);
    EXPECT_TRUE(a->isDescendantOf(root.get()));
    EXPECT_EQ(a->rootView(), root);

    a->addSubview(root);  // would make a cycle: refused
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_EQ(a->subviews().size(), 0u);

    root->insertSubview(View::create(), 0);
    EXPECT_NE(root->subviews().front(), b);
    root->bringSubviewToFront(root->subviews().front());
    EXPECT_EQ(root->subviews()[0], b);
}

TEST_F(ViewTest, RemovingAViewWhoseOnlyOwnerIsItsSuperviewIsSafe) {
    auto root = View::create();
    std::weak_ptr<View> child;
    {
        auto made = View::create();
        made->addSubview(View::create());
        root->addSubview(made);
        child = made;
    }
    child.lock()->removeFromSuperview();  // the temporary is the last owner here
    EXPECT_TRUE(child.expired());
    EXPECT_TRUE(root->subviews().empty());
}

TEST_F(ViewTest, EveryVisibleChangeBumpsTheDisplayGeneration) {
    auto root = View::create(Rect::make(0, 0, 10, 10));
    auto label = Label::create();
    auto progress = ProgressView::create();
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"frame", [&] { root->setFrame(Rect::make(0, 0, 20, 20)); }},
        {"alpha", [&] { root->setAlpha(0.5); }},
        {"hidden", [&] { root->setHidden(true); }},
        {"background", [&] { root->setBackgroundColor(Color::white()); }},
        {"transform", [&] { root->setTransform(graphics::AffineTransform::scale(2, 2)); }},
        {"add", [&] { root->addSubview(label); }},
        {"remove", [&] { label->removeFromSuperview(); }},
        {"text", [&] { label->setText("x"); }},
        {"progress", [&] { progress->setProgress(0.5); }},
    };
    for (auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        auto before = displayGeneration();
        change();
        EXPECT_GT(displayGeneration(), before);
    }
}

TEST_F(ViewTest, LayoutRunsOnceWhenNeededAndForTheWholeTree) {
    struct Counting : View {
        static std::shared_ptr<Counting> make() {
            return std::shared_ptr<Counting>(new Counting());
        }
        void layoutSubviews() override { ++layouts; }
        int layouts = 0;
    };
    auto root = Counting::make();
    auto child = Counting::make();
    root->addSubview(child);
    child->setNeedsLayout();
    root->layoutIfNeeded();
    root->layoutIfNeeded();
    EXPECT_EQ(root->layouts, 0);
    EXPECT_EQ(child->layouts, 1);
    child->setFrame(Rect::make(0, 0, 5, 5));  // a new size needs a new layout
    root->layoutIfNeeded();
    EXPECT_EQ(child->layouts, 2);
}

// --- controls ---------------------------------------------------------------

class ButtonTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        button = Button::create(ButtonType::Custom, Rect::make(0, 0, 30, 30));
        button->addTarget(ControlEvent::TouchUpInside,
                          [this](Control&, const TouchEvent&) { ++taps; });
    }
    std::shared_ptr<Button> button;
    int taps = 0;
};

TEST_F(ButtonTest, SettersNeverSendTheAction) {
    button->setSelected(true);
    button->setHighlighted(true);
    button->setHighlighted(false);
    button->setEnabled(false);
    button->setEnabled(true);
    button->setTitle("t", ControlState::Normal);
    button->setImage(nullptr, ControlState::Normal);
    EXPECT_EQ(taps, 0);

    button->sendActionsForControlEvent(ControlEvent::TouchDown);
    EXPECT_EQ(taps, 0);  // another event
    button->sendActionsForControlEvent(ControlEvent::TouchUpInside);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(button->targetCount(ControlEvent::TouchUpInside), 1u);
}

TEST_F(ButtonTest, DisabledButtonTakesNoInput) {
    button->setEnabled(false);
    button->sendActionsForControlEvent(ControlEvent::TouchUpInside);
    EXPECT_EQ(taps, 0);
}

TEST_F(ButtonTest, AnActionMayRemoveTheButtonAndItsTargets) {
    auto root = View::create();
    root->addSubview(button);
    std::weak_ptr<Button> weak = button;
    button->addTarget(ControlEvent::TouchUpInside, [](Control& sender, const TouchEvent&) {
        sender.removeAllTargets();
        sender.removeFromSuperview();
    });
    button->addTarget(ControlEvent::TouchUpInside, [this](Control&, const TouchEvent&) { ++taps; });
    auto raw = button.get();
    button.reset();  // the superview is the only owner now
    raw->sendActionsForControlEvent(ControlEvent::TouchUpInside);
    EXPECT_EQ(taps, 2);  // the targets registered when the tap came all ran
    EXPECT_TRUE(weak.expired());
}

TEST_F(ButtonTest, CurrentValuesFallBackToTheNormalState) {
    button->setTitle("normal", ControlState::Normal);
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), "normal");
    button->setTitle("pressed", ControlState::Highlighted);
    EXPECT_EQ(button->currentTitle(), "pressed");
    EXPECT_EQ(button->title(ControlState::Selected), "");
    EXPECT_EQ(button->titleColor(ControlState::Normal), Color::white());
    EXPECT_EQ(Button::create(ButtonType::System)->titleColor(ControlState::Normal),
              Color::rgb255(0, 122, 255));
}

// --- scroll views -----------------------------------------------------------

struct RecordingScrollDelegate : ScrollViewDelegate {
    RecordingScrollDelegate(std::string delegateName, std::vector<std::string>& record)
        : name(std::move(delegateName)), log(record) {}
    void scrollViewDidScroll(ScrollView& s) override {
        log.push_back(name + ":scroll " + std::to_string(static_cast<int>(s.contentOffset().y)));
    }
    void scrollViewWillBeginDragging(ScrollView& s) override {
        log.push_back(name + ":begin" + (s.isDragging() ? " dragging" : ""));
    }
    void scrollViewDidEndDragging(ScrollView& s, bool decelerate) override {
        log.push_back(name + ":end" + (s.isDragging() ? " dragging" : "") +
                      (decelerate ? " decelerate" : ""));
    }
    std::string name;
    std::vector<std::string>& log;
};

TEST_F(ViewTest, ScrollViewTellsItsDelegateThenItsObservers) {
    std::vector<std::string> log;
    auto scroller = ScrollView::create(Rect::make(0, 0, 100, 100));
    auto delegate = std::make_shared<RecordingScrollDelegate>("d", log);
    auto observer = std::make_shared<RecordingScrollDelegate>("o", log);
    auto gone = std::make_shared<RecordingScrollDelegate>("gone", log);
    scroller->addScrollObserver(observer);
    scroller->addScrollObserver(gone);
    scroller->setDelegate(delegate);
    gone.reset();

    scroller->setContentOffset({0, 30}, true);
    EXPECT_EQ(scroller->bounds().origin, (graphics::Point{0, 30}));
    scroller->beginDragging();
    scroller->dragTo({0, -40});
    scroller->endDragging(true);

    EXPECT_EQ(log, (std::vector<std::string>{"d:scroll 30", "o:scroll 30", "d:begin dragging",
                                             "o:begin dragging", "d:scroll -40", "o:scroll -40",
                                             "d:end decelerate", "o:end decelerate"}));
}

// --- small views ------------------------------------------------------------

TEST_F(ViewTest, ProgressIsClampedToTheUnitRange) {
    const std::pair<float, float> cases[] = {{-0.5f, 0}, {0.3f, 0.3f}, {1.7f, 1}, {NAN, 0}, {1, 1}};
    auto bar = ProgressView::create(Rect::make(0, 0, 100, 2), ProgressViewStyle::Bar);
    for (auto [given, kept] : cases) {
        bar->setProgress(given, true);
        EXPECT_FLOAT_EQ(bar->progress(), kept) << given;
    }
}

TEST_F(ViewTest, TextMeasuresChineseAndWrapsOnlyWhenLinesAllow) {
    graphics::Font font = graphics::Font::systemFont(17);
    Size chinese = measureText("搜索结果", font, 0, 1);
    EXPECT_GT(chinese.width, 40);
    EXPECT_GT(chinese.height, 10);

    std::string longText = "一段很长的文字，需要折成好几行才能放得下，一段很长的文字";
    Size oneLine = measureText(longText, font, 100, 1);
    Size wrapped = measureText(longText, font, 100, 0);
    EXPECT_LE(oneLine.width, 100);
    EXPECT_GT(wrapped.height, oneLine.height * 2);

    EXPECT_EQ(measureText("", font, 100, 0), (Size{0, 0}));
    Size broken = measureText(std::string("a\xff"
                                          "b"),
                              font, 0, 1);  // not UTF-8: still measured
    EXPECT_GT(broken.width, 0);
}
