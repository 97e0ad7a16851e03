// The pull-to-refresh header on a plain scroll view, driven by drags on the
// manual clock; its sounds go to the sound service's recorder.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/services/SystemSounds.h"
#include "platform/ui/Animation.h"
#include "support/DragReloadHeader.h"

using namespace testing_support;
using app::DragReloadHeader;
using ui::EdgeInsets;
using ui::Rect;

namespace {

constexpr double kFrame = 1.0 / 60;

struct RecordingHeaderDelegate : app::DragReloadHeaderDelegate {
    void dragReloadHeaderShouldRefresh(DragReloadHeader& header) override {
        refreshes.push_back(header.state());
    }
    std::optional<foundation::Date> dragReloadHeaderLastUpdated(DragReloadHeader&) override {
        ++datesAsked;
        return answer;
    }
    std::vector<std::int32_t> refreshes;  // the state when each was asked
    int datesAsked = 0;
    std::optional<foundation::Date> answer;
};

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

class DragReloadHeaderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto& sounds = services::SystemSounds::shared();
        sounds.setOutputEnabled(false);
        sounds.resetDiagnostics();
        sounds.setPlayRecorder(
            [this](const std::string& path) { played.push_back(fileName(path)); });
    }
    void TearDown() override {
        services::SystemSounds::shared().setPlayRecorder({});
        UiTest::TearDown();
    }

    // A scroll view of the web view's size, with content as tall as itself.
    void make(EdgeInsets startingInset = {}) {
        scroll = ui::ScrollView::create(Rect::make(0, 64, 375, 603));
        scroll->setContentSize({375, 603});
        scroll->setContentInset(startingInset);
        header = DragReloadHeader::initWithScrollView(scroll);
        ASSERT_TRUE(header);
        delegate = std::make_shared<RecordingHeaderDelegate>();
        header->setDelegate(delegate);
        header->setTag(DragReloadHeader::kTag);
        scroll->addSubview(header);
        // The fade-in that enabling starts at construction.
        foundation::RunLoop::main().advance(1);
        played.clear();
    }
    // Puts the header into a state the way the user does.
    void enter(std::int32_t state) {
        if (state == DragReloadHeader::Normal) return;
        drag(-80);
        if (state == DragReloadHeader::Loading) release();
        ASSERT_EQ(header->state(), state);
        played.clear();
        delegate->refreshes.clear();
    }
    void drag(double y, double x = 0) {
        if (!scroll->isDragging()) scroll->beginDragging();
        scroll->dragTo({x, y});
    }
    void release(double seconds = 1) {
        scroll->endDragging(false);
        foundation::RunLoop::main().advance(seconds);
    }

    std::shared_ptr<ui::ScrollView> scroll;
    std::shared_ptr<DragReloadHeader> header;
    std::shared_ptr<RecordingHeaderDelegate> delegate;
    std::vector<std::string> played;
};

TEST_F(DragReloadHeaderTest, HangsAboveTheContentWithItsPartsFromTheBottomEdge) {
    make();
    EXPECT_EQ(header->frame(), Rect::make(0, -603, 375, 603));
    EXPECT_EQ(header->backgroundColor(), ui::Color::rgb255(226, 231, 237, 1));
    EXPECT_EQ(header->lastUpdatedLabel()->frame(), Rect::make(0, 573, 375, 20));
    EXPECT_EQ(header->statusLabel()->frame(), Rect::make(0, 555, 375, 20));
    EXPECT_EQ(header->arrowImage()->frame(), Rect::make(10, 543, 24, 52));
    EXPECT_EQ(header->activityView()->frame(), Rect::make(10, 565, 20, 20));
    EXPECT_EQ(header->activityView()->style(), ui::ActivityIndicatorViewStyle::Gray);
    EXPECT_EQ(header->arrowImage()->contentMode(), ui::ContentMode::ScaleAspectFit);
    ASSERT_TRUE(header->arrowImage()->image());
    EXPECT_EQ(header->arrowImage()->image()->resourceName(), "arrow.png");

    auto status = header->statusLabel();
    EXPECT_EQ(status->font(), graphics::Font::boldSystemFont(13));
    EXPECT_EQ(header->lastUpdatedLabel()->font(), graphics::Font::systemFont(12));
    for (const auto& label : {status, header->lastUpdatedLabel()}) {
        EXPECT_EQ(label->textColor(), ui::Color::rgb255(87, 108, 137, 1));
        EXPECT_EQ(label->textAlignment(), ui::TextAlignment::Center);
        EXPECT_EQ(label->shadowColor(), ui::Color::rgb(0.9, 0.9, 0.9, 1));
        EXPECT_EQ(label->shadowOffset(), (ui::Size{0, 1}));
    }
    // Subviews in the order they were made: the arrow and the spinner in front.
    ASSERT_EQ(header->subviews().size(), 4u);
    EXPECT_EQ(header->subviews()[2], header->arrowImage());
    EXPECT_EQ(header->subviews()[3], header->activityView());

    EXPECT_TRUE(header->isEnabled());
    EXPECT_EQ(header->alpha(), 1);
    EXPECT_EQ(header->state(), DragReloadHeader::Normal);
    EXPECT_EQ(status->text(), "下拉刷新...");
    EXPECT_EQ(header->lastUpdatedLabel()->text().rfind("最后更新: ", 0), 0u);
    // A null scroll view gives no header.
    EXPECT_EQ(DragReloadHeader::initWithScrollView(nullptr), nullptr);
}

TEST_F(DragReloadHeaderTest, EachStateHasItsLook) {
    make({4, 1, 2, 3});
    struct Case {
        std::int32_t state;
        const char* text;
        bool spinning;
        double arrowAlpha;
        double arrowAngle;
        EdgeInsets inset;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {DragReloadHeader::Ready, "释放开始刷新...", false, 1, 2 * pi, {4, 1, 2, 3}},
        {DragReloadHeader::Loading, "正在加载...", true, 0, pi, {60, 0, 0, 0}},
        {DragReloadHeader::Normal, "下拉刷新...", false, 1, pi, {4, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        header->setState(c.state);
        foundation::RunLoop::main().advance(1);
        EXPECT_EQ(header->state(), c.state);
        EXPECT_EQ(header->statusLabel()->text(), c.text) << c.state;
        EXPECT_EQ(header->activityView()->isAnimating(), c.spinning) << c.state;
        EXPECT_EQ(header->activityView()->isHidden(), !c.spinning) << c.state;
        EXPECT_EQ(header->arrowImage()->alpha(), c.arrowAlpha) << c.state;
        EXPECT_DOUBLE_EQ(header->arrowAngle(), c.arrowAngle) << c.state;
        EXPECT_NEAR(header->arrowImage()->transform().a, std::cos(c.arrowAngle), 1e-12);
        EXPECT_EQ(scroll->contentInset(), c.inset) << c.state;
    }
    // Any other value is stored and changes nothing else.
    header->setState(7);
    EXPECT_EQ(header->state(), 7);
    EXPECT_EQ(header->statusLabel()->text(), "下拉刷新...");
    EXPECT_EQ(scroll->contentInset(), (EdgeInsets{4, 1, 2, 3}));
}

TEST_F(DragReloadHeaderTest, TheArrowTurnsAndFadesInTenthsOfASecond) {
    make();
    ui::Animator::shared().clearRecords();
    header->setState(DragReloadHeader::Loading);
    // The arrow fades out over 0.1 s as the spinner starts.
    auto records = ui::Animator::shared().recordsFor(header->arrowImage().get());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].property, ui::AnimatedProperty::Alpha);
    EXPECT_DOUBLE_EQ(records[0].duration, 0.1);
    foundation::RunLoop::main().advance(0.05);
    EXPECT_NEAR(header->arrowImage()->presentationAlpha(), 0.5, 1e-9);
    // Shown again at once when the spinner stops.
    ui::Animator::shared().clearRecords();
    header->setState(DragReloadHeader::Normal);
    records = ui::Animator::shared().recordsFor(header->arrowImage().get());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_DOUBLE_EQ(records[0].duration, 0);
    EXPECT_EQ(header->arrowImage()->presentationAlpha(), 1);
}

// The state machine while the user drags, at the edges of the threshold.
TEST_F(DragReloadHeaderTest, DragsAroundTheThresholdInEachState) {
    const EdgeInsets start{4, 1, 2, 3};
    const EdgeInsets loading{60, 0, 0, 0};
    struct Case {
        std::int32_t from;
        double y;
        std::int32_t to;
        std::vector<std::string> sounds;
        EdgeInsets inset;
    };
    using H = DragReloadHeader;
    const Case cases[] = {
        {H::Normal, -64, H::Normal, {}, start},
        {H::Normal, -65, H::Normal, {}, start},  // exactly -65 does not arm it
        {H::Normal, -66, H::Ready, {"psst1.wav"}, start},
        {H::Ready, -64, H::Normal, {}, start},
        {H::Ready, -65, H::Ready, {}, start},  // back to exactly -65: still ready
        {H::Ready, -66, H::Ready, {}, start},
        {H::Ready, 0, H::Ready, {}, start},
        {H::Ready, 12, H::Ready, {}, start},
        {H::Loading, -64, H::Loading, {}, loading},
        {H::Loading, -65, H::Loading, {}, loading},
        {H::Loading, -66, H::Loading, {}, loading},
        {H::Loading, -80, H::Loading, {}, loading},
        {H::Loading, -60, H::Loading, {}, loading},
        {H::Loading, -30, H::Loading, {}, {30, 0, 0, 0}},
        {H::Loading, 0, H::Loading, {}, start},
        {H::Loading, 25, H::Loading, {}, start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " at y " + std::to_string(c.y));
        make(start);
        enter(c.from);
        int datesBefore = delegate->datesAsked;
        drag(c.y);
        EXPECT_EQ(header->state(), c.to);
        EXPECT_EQ(played, c.sounds);
        EXPECT_EQ(scroll->contentInset(), c.inset);
        EXPECT_TRUE(delegate->refreshes.empty());
        // Each entry into the normal state rebuilds the last-updated line,
        // an abandoned pull's too.
        bool enteredNormal = c.to == H::Normal && c.from != H::Normal;
        EXPECT_EQ(delegate->datesAsked - datesBefore, enteredNormal ? 1 : 0);
    }
}

TEST_F(DragReloadHeaderTest, LettingGoWhenReadyRefreshesAndHoldsTheContentDown) {
    struct Case {
        double releasedAt;
        bool refreshes;
        double restsAt;
    };
    // Let go at the top of the content, it refreshes where it stands.
    const Case cases[] = {
        {-80, true, -60}, {-66, true, -60}, {0, true, 0}, {-64, false, 0}, {-30, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.releasedAt);
        make();
        drag(-80);  // armed
        drag(c.releasedAt);
        played.clear();
        scroll->endDragging(false);
        // Nothing happens until the content first moves after the drag.
        EXPECT_TRUE(delegate->refreshes.empty());
        foundation::RunLoop::main().advance(kFrame);
        if (c.refreshes) {
            EXPECT_EQ(header->state(), DragReloadHeader::Loading);
            // Asked once, right after the state changed.
            EXPECT_EQ(delegate->refreshes, std::vector<std::int32_t>{DragReloadHeader::Loading});
            EXPECT_EQ(scroll->contentInset(), (EdgeInsets{60, 0, 0, 0}));
            EXPECT_TRUE(header->activityView()->isAnimating());
        } else {
            EXPECT_EQ(header->state(), DragReloadHeader::Normal);
            EXPECT_TRUE(delegate->refreshes.empty());
        }
        foundation::RunLoop::main().advance(2);
        EXPECT_FALSE(scroll->isDecelerating());
        EXPECT_DOUBLE_EQ(scroll->contentOffset().y, c.restsAt);
        EXPECT_EQ(delegate->refreshes.size(), c.refreshes ? 1u : 0u);
        EXPECT_TRUE(played.empty());
    }
}

TEST_F(DragReloadHeaderTest, ALoadingHeaderWithoutDelegateStillLoads) {
    make();
    header->setDelegate({});
    drag(-90);
    release();
    EXPECT_EQ(header->state(), DragReloadHeader::Loading);
    EXPECT_EQ(header->lastUpdatedLabel()->text().rfind("最后更新: ", 0), 0u);
}

TEST_F(DragReloadHeaderTest, FinishedLoadingInEachState) {
    struct Case {
        std::int32_t state;
        std::vector<std::string> sounds;
        bool springsBack;
    };
    const Case cases[] = {{DragReloadHeader::Normal, {}, false},
                          {DragReloadHeader::Ready, {}, false},
                          {DragReloadHeader::Loading, {"pop.wav"}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        make();
        enter(c.state);
        if (c.state == DragReloadHeader::Ready) scroll->endDragging(false);  // not yet moved
        ui::Animator::shared().clearRecords();
        int datesBefore = delegate->datesAsked;
        header->finishedLoading();
        EXPECT_EQ(played, c.sounds);
        EXPECT_EQ(header->state(), c.springsBack ? DragReloadHeader::Normal : c.state);
        auto records = ui::Animator::shared().recordsFor(scroll.get());
        if (!c.springsBack) {
            EXPECT_TRUE(records.empty());
            EXPECT_EQ(delegate->datesAsked, datesBefore);
            continue;
        }
        EXPECT_EQ(delegate->datesAsked, datesBefore + 1);
        EXPECT_EQ(scroll->contentInset(), EdgeInsets{});
        // The content goes back up from -60 over 0.3 s.
        EXPECT_EQ(scroll->contentOffset().y, 0);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].property, ui::AnimatedProperty::Bounds);
        EXPECT_DOUBLE_EQ(records[0].duration, 0.3);
        EXPECT_DOUBLE_EQ(records[0].fromFrame.minY(), -60);
        EXPECT_DOUBLE_EQ(scroll->presentationContentOffset().y, -60);
        foundation::RunLoop::main().advance(0.15);
        EXPECT_NEAR(scroll->presentationContentOffset().y, -30, 1e-9);
        foundation::RunLoop::main().advance(0.15);
        EXPECT_DOUBLE_EQ(scroll->presentationContentOffset().y, 0);
    }
}

TEST_F(DragReloadHeaderTest, ADisabledHeaderFollowsNothingAndFades) {
    make();
    ui::Animator::shared().clearRecords();
    header->setEnabled(false);
    auto records = ui::Animator::shared().recordsFor(header.get());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].property, ui::AnimatedProperty::Alpha);
    EXPECT_DOUBLE_EQ(records[0].duration, 0.25);
    EXPECT_EQ(header->alpha(), 0);
    // The same value again does not animate.
    header->setEnabled(false);
    EXPECT_EQ(ui::Animator::shared().recordsFor(header.get()).size(), 1u);

    drag(-90, 40);
    release();
    EXPECT_EQ(header->state(), DragReloadHeader::Normal);
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(delegate->refreshes.empty());
    EXPECT_EQ(header->frame().minX(), 0);

    // finishedLoading and setState act all the same.
    header->setState(DragReloadHeader::Loading);
    header->finishedLoading();
    EXPECT_EQ(header->state(), DragReloadHeader::Normal);
    EXPECT_EQ(played, std::vector<std::string>{"pop.wav"});

    header->setEnabled(true);
    EXPECT_EQ(header->alpha(), 1);
    drag(-90);
    EXPECT_EQ(header->state(), DragReloadHeader::Ready);
}

TEST_F(DragReloadHeaderTest, FollowsTheContentSideways) {
    make();
    scroll->setContentOffset({40, 0});
    EXPECT_EQ(header->frame(), Rect::make(40, -603, 375, 603));
    scroll->setContentOffset({0, 10});
    EXPECT_EQ(header->frame().minX(), 0);
    // Another key path is not followed.
    scroll->setContentOffset({0, 0});
    header->setFrame(Rect::make(5, -603, 375, 603));
    header->observeValueForKeyPath("contentSize", *scroll);
    EXPECT_EQ(header->frame().minX(), 5);
}

TEST_F(DragReloadHeaderTest, LastUpdatedLineShowsTheDelegatesDateOrNow) {
    make();
    foundation::Date date{std::chrono::seconds(1796926411)};
    delegate->answer = date;
    header->refreshLastUpdatedDate();
    foundation::DateFormatter formatter;
    formatter.setDateStyle(foundation::DateFormatterStyle::Medium);
    formatter.setTimeStyle(foundation::DateFormatterStyle::Medium);
    EXPECT_EQ(header->lastUpdatedLabel()->text(), "最后更新: " + formatter.stringFromDate(date));

    // No date from the delegate: the current time.
    delegate->answer.reset();
    auto before = std::chrono::system_clock::now();
    header->refreshLastUpdatedDate();
    auto after = std::chrono::system_clock::now();
    std::string text = header->lastUpdatedLabel()->text();
    EXPECT_TRUE(text == "最后更新: " + formatter.stringFromDate(before) ||
                text == "最后更新: " + formatter.stringFromDate(after))
        << text;
}

TEST_F(DragReloadHeaderTest, AMissingSoundIsNotPlayedAndTheStateChangeGoesOn) {
    std::string empty = makeTempDir("qrln-sounds");
    graphics::Image::setResourceDirectory(empty);
    make();
    drag(-70);
    EXPECT_EQ(header->state(), DragReloadHeader::Ready);
    drag(-10);
    drag(-70);
    EXPECT_EQ(header->state(), DragReloadHeader::Ready);
    EXPECT_TRUE(played.empty());
    long logged = 0;
    for (const auto& line : foundation::Log::lines())
        if (line.find("no sound can be made from") != std::string::npos) ++logged;
    EXPECT_EQ(logged, 1);  // once, not at every pull
    std::filesystem::remove_all(empty);
}

TEST_F(DragReloadHeaderTest, GoneWithItsLastOwnerItStopsFollowing) {
    make();
    std::weak_ptr<DragReloadHeader> weak = header;
    header->removeFromSuperview();
    header.reset();
    EXPECT_TRUE(weak.expired());
    drag(-90);
    release();
    EXPECT_TRUE(played.empty());
}

// --- the sound service -------------------------------------------------------

TEST_F(DragReloadHeaderTest, SoundsAreMadeOnlyFromWaveFiles) {
    auto& sounds = services::SystemSounds::shared();
    std::string dir = makeTempDir("qrln-sounds");
    std::ofstream(dir + "/text.wav") << "not a sound at all";
    struct Case {
        std::string path;
        bool made;
    };
    const Case cases[] = {
        {services::SystemSounds::pathForResource("pop", "wav"), true},
        {services::SystemSounds::pathForResource("psst1", "wav"), true},
        {services::SystemSounds::pathForResource("nothing", "wav"), false},
        {dir + "/text.wav", false},
        {dir + "/absent.wav", false},
        {"", false},
    };
    for (const auto& c : cases) {
        played.clear();
        auto id = sounds.createSystemSound(c.path);
        EXPECT_EQ(id != 0, c.made) << c.path;
        sounds.playSystemSound(id);
        EXPECT_EQ(played.size(), c.made ? 1u : 0u) << c.path;
        sounds.disposeSystemSound(id);
        played.clear();
        sounds.playSystemSound(id);  // gone
        EXPECT_TRUE(played.empty());
    }
    std::filesystem::remove_all(dir);
}

TEST(DateFormatterTest, MediumStylesFollowTheLocale) {
    foundation::Date date{std::chrono::seconds(1796926411)};
    struct Case {
        const char* locale;
        const char* text;
    };
    const Case cases[] = {
        {"zh_CN", "2026年12月10日 18:13:31"},
        {"de_DE", "10.12.2026, 18:13:31"},
        {"en_US", "Dec 10, 2026, 6:13:31\u202fPM"},
    };
    foundation::DateFormatter formatter;
    formatter.setDateStyle(foundation::DateFormatterStyle::Medium);
    formatter.setTimeStyle(foundation::DateFormatterStyle::Medium);
    formatter.setTimeZone("UTC");
    for (const auto& c : cases) {
        formatter.setLocale(c.locale);
        EXPECT_EQ(formatter.stringFromDate(date), c.text) << c.locale;
    }
    foundation::DateFormatter none;
    EXPECT_EQ(none.stringFromDate(date), "");
}

}  // namespace
