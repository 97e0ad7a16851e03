// The platform's search bar and keyboard: typing, deleting and the search key
// reach the delegate; focus brings the keyboard with its notifications
// ("will" at once, "did" after the slide), and ending editing, resigning or
// leaving the screen sends it away.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SearchBar.h"

using namespace testing_support;

namespace {

class RecordingSearchDelegate : public ui::SearchBarDelegate {
public:
    void searchBarTextDidBeginEditing(ui::SearchBar&) override { calls.push_back("begin"); }
    void searchBarTextDidEndEditing(ui::SearchBar&) override { calls.push_back("end"); }
    void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override {
        calls.push_back("change " + text);
    }
    void searchBarSearchButtonClicked(ui::SearchBar& bar) override {
        calls.push_back("search " + bar.text());
    }
    void searchBarBookmarkButtonClicked(ui::SearchBar&) override { calls.push_back("bookmark"); }
    std::vector<std::string> calls;
};

class SearchBarTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        for (const char* name :
             {ui::Keyboard::kWillShowNotification, ui::Keyboard::kDidShowNotification,
              ui::Keyboard::kWillHideNotification, ui::Keyboard::kDidHideNotification})
            foundation::NotificationCenter::defaultCenter().addObserver(
                this, name, [this](const foundation::Notification& note) {
                    auto it = note.userInfo.find(ui::Keyboard::kFrameEndKey);
                    const auto* end =
                        it == note.userInfo.end() ? nullptr : std::any_cast<ui::Rect>(&it->second);
                    posted.push_back(note.name + " " +
                                     (end ? std::to_string(static_cast<int>(end->minY())) + "+" +
                                                std::to_string(static_cast<int>(end->height()))
                                          : "?"));
                });
        bar->setDelegate(recorder);
    }
    void TearDown() override {
        foundation::NotificationCenter::defaultCenter().removeObserver(this);
        UiTest::TearDown();
    }
    std::shared_ptr<ui::SearchBar> bar = ui::SearchBar::create(ui::Rect::make(10, 5, 313, 34));
    std::shared_ptr<RecordingSearchDelegate> recorder = std::make_shared<RecordingSearchDelegate>();
    std::vector<std::string> posted;
    std::vector<std::string> journal;
};

TEST_F(SearchBarTest, FocusBringsTheKeyboardAndItsNotificationsOnTheClock) {
    EXPECT_TRUE(bar->becomeFirstResponder());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    // 667 - 216 = 451: the keyboard's top.
    EXPECT_EQ(posted, std::vector<std::string>{"UIKeyboardWillShowNotification 451+216"});
    foundation::RunLoop::main().advance(ui::Keyboard::kAnimationDuration);
    EXPECT_EQ(posted.back(), "UIKeyboardDidShowNotification 451+216");
    posted.clear();
    EXPECT_TRUE(bar->becomeFirstResponder());  // already: nothing new
    EXPECT_TRUE(bar->resignFirstResponder());
    foundation::RunLoop::main().advance(1);
    EXPECT_EQ(posted, (std::vector<std::string>{"UIKeyboardWillHideNotification 667+216",
                                                "UIKeyboardDidHideNotification 667+216"}));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"begin", "end"}));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(SearchBarTest, FocusPassingBetweenFieldsPostsNothing) {
    auto other = ui::SearchBar::create(ui::Rect::make(0, 0, 100, 34));
    bar->becomeFirstResponder();
    foundation::RunLoop::main().advance(1);
    posted.clear();
    other->becomeFirstResponder();
    foundation::RunLoop::main().advance(1);
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(bar->isFirstResponder());
    EXPECT_TRUE(other->isFirstResponder());
    EXPECT_EQ(recorder->calls.back(), "end");
}

TEST_F(SearchBarTest, TypingDeletingAndTheSearchKeyReachTheDelegate) {
    ui::Keyboard::shared().insertText("dropped");  // no field has the keyboard
    bar->becomeFirstResponder();
    recorder->calls.clear();
    auto& keyboard = ui::Keyboard::shared();
    keyboard.insertText("A");
    keyboard.insertText("é");
    keyboard.insertText("中");
    keyboard.insertText("\n\t");  // controls are no text for one line
    keyboard.deleteBackward();    // takes the whole character
    keyboard.pressReturn();
    bar->setText("set");                          // by code: no call
    keyboard.insertText(std::string("\xff", 1));  // not UTF-8
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"change A", "change Aé", "change Aé中",
                                                         "change Aé", "search Aé"}));
    EXPECT_EQ(bar->text(), "set");
    bar->setText("");
    keyboard.deleteBackward();  // nothing to delete: no call
    EXPECT_EQ(recorder->calls.size(), 5u);
}

TEST_F(SearchBarTest, EndingEditingOrLeavingTheScreenSendsTheKeyboardAway) {
    auto screen = ui::View::create(ui::Rect::make(0, 0, 375, 667));
    auto unrelated = ui::View::create();
    screen->addSubview(bar);
    bar->becomeFirstResponder();
    unrelated->endEditing(true);
    EXPECT_TRUE(bar->isFirstResponder());
    screen->endEditing(true);
    EXPECT_FALSE(bar->isFirstResponder());
    bar->becomeFirstResponder();
    bar->removeFromSuperview();
    EXPECT_FALSE(bar->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(SearchBarTest, ATapInTheWindowFocusesTheFieldAndTheBookmarkOnlyWhenShown) {
    auto window = showInWindow(RecordingController::make("root", &journal));
    window->addSubview(bar);
    ui::Application::shared().tap({100, 22});
    EXPECT_TRUE(bar->isFirstResponder());
    bar->tapBookmarkButton();
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"begin"});
    bar->setShowsBookmarkButton(true);
    bar->tapBookmarkButton();
    EXPECT_EQ(recorder->calls.back(), "bookmark");
    EXPECT_LT(bar->fieldRect().maxX(), bar->bookmarkRect().maxX());
}

}  // namespace
