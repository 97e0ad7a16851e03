// The touch protocol of windows with long-press sharing, on the manual
// clock: touch URLs as the injected script sends them, the scripted engine
// answering the container's questions about the element under the finger.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "CommandChannelSupport.h"

using namespace testing_support;

namespace {

constexpr const char* kTag = "document.elementFromPoint(10.000000, 20.000000).tagName";
constexpr const char* kSource = "document.elementFromPoint(10.000000, 20.000000).src";
constexpr const char* kPicture = "http://127.0.0.1:9/picture.png";

constexpr const char* kStart = "mirvatolsenweb:touch:start:10:20";
constexpr const char* kMove = "mirvatolsenweb:touch:move:11:21";
constexpr const char* kEnd = "mirvatolsenweb:touch:end";
constexpr const char* kCancel = "mirvatolsenweb:touch:cancel";

// One step of a touch sequence: a touch URL, or seconds passing.
using Step = std::variant<const char*, double>;

class TouchProtocolTest : public CommandChannelTest {
protected:
    void SetUp() override {
        CommandChannelTest::SetUp();
        freshPage();
    }
    void TearDown() override {
        page.reset();
        CommandChannelTest::TearDown();
    }
    // A new window with long-press sharing over the start page, with no sheet
    // on screen; the one before is gone, so its timers find nobody.
    void freshPage() {
        while (navigation()->viewControllers().size() > 1) navigation()->popViewController(false);
        for (const auto& sheet : viewsOnScreen("ShareTileSheet2")) sheet->removeFromSuperview();
        page = app::WebViewController::create();
        page->url = "http://127.0.0.1:9/page";
        page->mblongclickSave = true;
        navigation()->pushViewController(page, false);
        foundation::RunLoop::main().runPending();
        onPicture(true);
        foundation::Log::clear();
    }
    void onPicture(bool picture) {
        engineOf(*page).setScriptResult(kTag, picture ? "IMG" : "DIV");
        engineOf(*page).setScriptResult(kSource, kPicture);
    }
    bool touch(const std::string& url) { return sendTo(*page, url); }
    void run(const std::vector<Step>& steps) {
        for (const auto& step : steps) {
            if (auto url = std::get_if<const char*>(&step))
                EXPECT_FALSE(touch(*url)) << *url;
            else
                foundation::RunLoop::main().advance(std::get<double>(step));
        }
    }

    std::shared_ptr<app::WebViewController> page;
};

}  // namespace

TEST_F(TouchProtocolTest, Sequences) {
    struct Case {
        const char* what;
        bool picture;
        std::vector<Step> steps;
        std::size_t sheets;   // image sheets open at the end
        std::uint64_t state;  // gesState at the end
        long longTouches;     // handleLongTouch runs (it logs imgURL)
    };
    const Case cases[] = {
        {"a still press on a picture", true, {kStart, 0.79}, 0, 0, 0},
        {"... for 0.8 seconds", true, {kStart, 0.8}, 1, 0, 1},
        {"then a move", true, {kStart, 0.5, kMove, 1.0}, 0, 1, 0},
        {"then an end", true, {kStart, 0.5, kEnd, 1.0}, 0, 2, 0},
        {"a cancel does not stop the timer", true, {kStart, 0.5, kCancel, 0.3}, 1, 0, 1},
        {"a move after the sheet opened", true, {kStart, 1.0, kMove, 1.0}, 1, 1, 1},
        {"a start on no picture", false, {kStart, 2.0}, 0, 0, 0},
        {"two starts: the first timer still fires", true, {kStart, 0.5, kStart, 0.3}, 1, 0, 1},
        {"two starts: the second fires on the open sheet",
         true,
         {kStart, 0.5, kStart, 1.0},
         1,
         0,
         2},
        {"two starts and a move: the first fires on a moved finger",
         true,
         {kStart, 0.5, kStart, 0.1, kMove, 1.0},
         0,
         1,
         1},
        {"an end then a new press", true, {kStart, 0.1, kEnd, 0.1, kStart, 0.8}, 1, 0, 1},
        {"a move alone", true, {kMove, 1.0}, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshPage();
        onPicture(c.picture);
        run(c.steps);
        EXPECT_EQ(imageSheetsOnScreen(), c.sheets);
        EXPECT_EQ(page->mbShowingShareTileSheet, c.sheets > 0);
        if (c.sheets) {
            EXPECT_EQ(page->nShareFromWhere, 1);
        }
        EXPECT_EQ(page->gesState, c.state);
        EXPECT_EQ(logCount(kPicture), c.longTouches);
        // A press that opened the sheet is a long press: letting go of it
        // clicks nothing in the page.
        EXPECT_EQ(engineOf(*page).touchClicksCancelled(), static_cast<int>(c.sheets));
    }
}

TEST_F(TouchProtocolTest, StartAsksForTheElementThenItsAddress) {
    auto& engine = engineOf(*page);
    auto before = engine.evaluatedScripts().size();
    touch(kStart);
    std::vector<std::string> asked(engine.evaluatedScripts().begin() + before,
                                   engine.evaluatedScripts().end());
    EXPECT_EQ(asked, (std::vector<std::string>{kTag, kSource}));
    EXPECT_EQ(page->imgURL, kPicture);
    ASSERT_TRUE(page->timer);
    EXPECT_TRUE(page->timer->isValid());
    EXPECT_DOUBLE_EQ(page->timer->interval(), 0.8);
    auto lines = foundation::Log::lines();
    auto start = std::find(lines.begin(), lines.end(), "touch start!");
    ASSERT_NE(start, lines.end());
    ASSERT_NE(start + 1, lines.end());
    EXPECT_EQ(start[1], "touch point (10.000000, 20.000000)");

    // Not on a picture: no second question, no address, no timer.
    onPicture(false);
    page->timer.reset();
    before = engine.evaluatedScripts().size();
    touch(kStart);
    EXPECT_EQ(engine.evaluatedScripts().size(), before + 1);
    EXPECT_EQ(page->imgURL, "");
    EXPECT_FALSE(page->timer);

    // A picture without an address has nothing to share.
    onPicture(true);
    engine.setScriptResult(kSource, "");
    touch(kStart);
    EXPECT_EQ(page->imgURL, "");
    EXPECT_FALSE(page->timer);
}

TEST_F(TouchProtocolTest, CoordinatesAsTheScriptPrintsThem) {
    struct Case {
        std::string x, y;
        std::string point;
    };
    const Case cases[] = {
        {"10", "20", "10.000000, 20.000000"},        {"12.5", "-3.25", "12.500000, -3.250000"},
        {"0.1234567", "7e1", "0.123457, 70.000000"}, {"abc", "", "0.000000, 0.000000"},
        {"5px", " 6", "5.000000, 6.000000"},         {"+4", "1e999", "4.000000, 0.000000"},
        {"NaN", "inf", "0.000000, 0.000000"},
    };
    auto& engine = engineOf(*page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x + ":" + c.y);
        foundation::Log::clear();
        EXPECT_FALSE(touch("mirvatolsenweb:touch:start:" + c.x + ":" + c.y));
        EXPECT_TRUE(logHas("touch point (" + c.point + ")"));
        EXPECT_TRUE(std::find(engine.evaluatedScripts().begin(), engine.evaluatedScripts().end(),
                              "document.elementFromPoint(" + c.point + ").tagName") !=
                    engine.evaluatedScripts().end());
    }
    // Parts after the fifth are not looked at.
    foundation::Log::clear();
    EXPECT_FALSE(touch("mirvatolsenweb:touch:start:1:2:3"));
    EXPECT_TRUE(logHas("touch point (1.000000, 2.000000)"));
}

TEST_F(TouchProtocolTest, MoveAndEndLogAndStopTheTimer) {
    for (const char* url : {kMove, kEnd}) {
        SCOPED_TRACE(url);
        touch(kStart);
        auto armed = page->timer;
        ASSERT_TRUE(armed);
        foundation::Log::clear();
        touch(url);
        EXPECT_FALSE(armed->isValid());
        EXPECT_FALSE(page->timer);
        EXPECT_TRUE(logHas(url == kMove ? "you are move" : "touch end"));
    }
    // A cancel leaves the timer as it is.
    touch(kStart);
    auto armed = page->timer;
    touch(kCancel);
    EXPECT_EQ(page->timer, armed);
    EXPECT_TRUE(armed->isValid());
}

TEST_F(TouchProtocolTest, AnswersThatComeLater) {
    // As the real engine does: the answers arrive on later turns of the loop,
    // and the protocol goes on in the same order.
    engine::ScriptedEngine::setAnswersScriptsLater(true);
    touch(kStart);
    EXPECT_FALSE(page->timer);
    foundation::RunLoop::main().runPending();
    foundation::RunLoop::main().runPending();
    ASSERT_TRUE(page->timer);
    foundation::RunLoop::main().advance(0.8);
    EXPECT_EQ(imageSheetsOnScreen(), 1u);
}

TEST_F(TouchProtocolTest, AnswersAfterTheFingerMovedOn) {
    // The engine holds its answers back until "answers": what the touch
    // start armed must follow the touch URLs that came meanwhile.
    constexpr const char* kAnswers = "answers";
    constexpr const char* kElsewhere = "still press elsewhere";
    struct Case {
        const char* what;
        std::vector<Step> steps;  // kAnswers: the held answers arrive
        bool timer;               // a timer waits once the answers are in
        std::size_t sheets;       // image sheets open at the end
    };
    const Case cases[] = {
        {"start, answers, 0.8 s still", {kStart, kAnswers, 0.8}, false, 1},
        {"start, answers", {kStart, kAnswers}, true, 0},
        {"start, end, answers", {kStart, kEnd, kAnswers}, false, 0},
        {"start, move, answers", {kStart, kMove, kAnswers}, false, 0},
        {"start, end, answers, a still press elsewhere",
         {kStart, kEnd, kAnswers, 0.1, kElsewhere, kAnswers, 0.75},
         false,
         0},
        {"start, move, answers, a still press elsewhere",
         {kStart, kMove, kAnswers, 0.1, kElsewhere, kAnswers, 0.75},
         false,
         0},
        {"a cancel still changes nothing", {kStart, kCancel, kAnswers, 0.8}, false, 1},
        {"two starts: only the newer arms", {kStart, kStart, kAnswers}, true, 0},
        {"two starts, then an end", {kStart, kStart, kEnd, kAnswers, 0.8}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshPage();
        engine::ScriptedEngine::setAnswersScriptsLater(true);
        for (const auto& step : c.steps) {
            if (auto seconds = std::get_if<double>(&step)) {
                foundation::RunLoop::main().advance(*seconds);
                continue;
            }
            std::string what = std::get<const char*>(step);
            if (what == kAnswers) {
                // One turn for the element, one for its address.
                for (int turn = 0; turn < 4; ++turn) foundation::RunLoop::main().runPending();
            } else if (what == kElsewhere) {
                onPicture(false);
                EXPECT_FALSE(touch(kStart));
            } else {
                EXPECT_FALSE(touch(what)) << what;
            }
        }
        engine::ScriptedEngine::setAnswersScriptsLater(false);
        if (c.sheets == 0) {
            EXPECT_EQ(page->timer != nullptr, c.timer);
        }
        EXPECT_EQ(imageSheetsOnScreen(), c.sheets);
        EXPECT_EQ(page->mbShowingShareTileSheet, c.sheets > 0);
        if (!c.timer) {
            // However long the finger now stays, no further sheet opens.
            foundation::RunLoop::main().advance(2.0);
            EXPECT_EQ(imageSheetsOnScreen(), c.sheets);
        }
    }
}

TEST_F(TouchProtocolTest, AContainerGoneBeforeTheAnswersOrTheTimer) {
    // Gone before the engine answers.
    engine::ScriptedEngine::setAnswersScriptsLater(true);
    touch(kStart);
    std::weak_ptr<app::WebViewController> gone = page;
    navigation()->popViewController(false);
    page.reset();
    foundation::RunLoop::main().advance(2);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(imageSheetsOnScreen(), 0u);

    // Gone while the timer runs.
    engine::ScriptedEngine::setAnswersScriptsLater(false);
    freshPage();
    touch(kStart);
    ASSERT_TRUE(page->timer);
    gone = page;
    navigation()->popViewController(false);
    page.reset();
    foundation::Log::clear();
    foundation::RunLoop::main().advance(2);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(imageSheetsOnScreen(), 0u);
    EXPECT_FALSE(logHas(kPicture));
}

TEST_F(TouchProtocolTest, TheImageSheetReportsToItsContainer) {
    touch(kStart);
    foundation::RunLoop::main().advance(0.8);
    ASSERT_EQ(imageSheetsOnScreen(), 1u);
    auto sheet =
        std::dynamic_pointer_cast<app::ShareTileSheetBase>(viewsOnScreen("ShareTileSheet2").at(0));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->columns(), 3);
    EXPECT_EQ(sheet->delegate.lock(), std::shared_ptr<app::ShareTileSheetDelegate>(page));
}
