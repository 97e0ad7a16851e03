// The platform's search bar and keyboard: typing, deleting and the search key
// reach the delegate; focus brings the keyboard with its notifications
// ("will" at once, "did" after the slide), and ending editing, resigning or
// leaving the screen sends it away. The field edits as a desktop field does:
// editing keys, the pasteboard (answering at once or later), an input
// method's composition, and clicks and drags placing the caret where the
// text was drawn; the host's input method hears of every change.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextLine.h"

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
        ui::Pasteboard::general().reset();
        UiTest::TearDown();
    }
    // The description's selected range: start and length in characters.
    std::vector<long> selectedRange() const {
        nlohmann::ordered_json description;
        bar->writeDescription(description);
        return description["selectedRange"].get<std::vector<long>>();
    }
    // A point of the window over the caret position before byte `offset`
    // of the bar's text (the bar directly in the window, the text not
    // scrolled).
    ui::Point pointBefore(std::size_t offset) const {
        ui::TextLine line(bar->text(), bar->font());
        ui::Rect text = bar->textRect();
        return {bar->frame().minX() + text.minX() + line.caretX(offset) + 0.5,
                bar->frame().minY() + (text.minY() + text.height() / 2)};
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

TEST_F(SearchBarTest, EditingKeysChangeTheTextWhereTheCaretIsAndTellTheDelegateOfEachChange) {
    bar->becomeFirstResponder();
    auto& keyboard = ui::Keyboard::shared();
    keyboard.insertText("abd");
    recorder->calls.clear();
    using enum ui::EditingCommand;
    bar->performEditing(MoveLeft);  // moves tell no one
    keyboard.insertText("c");
    bar->performEditing(MoveToStart);
    bar->performEditing(DeleteForward);
    bar->performEditing(SelectToEnd);
    EXPECT_EQ(selectedRange(), (std::vector<long>{0, 3}));
    bar->performEditing(Copy);
    EXPECT_EQ(ui::Pasteboard::general().string(), "bcd");
    bar->performEditing(MoveRight);
    bar->performEditing(SelectLeft);
    bar->performEditing(Cut);
    EXPECT_EQ(ui::Pasteboard::general().string(), "d");
    bar->performEditing(Paste);
    bar->performEditing(Paste);
    bar->performEditing(SelectAll);
    keyboard.deleteBackward();
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"change abcd", "change bcd", "change bc",
                                                         "change bcd", "change bcdd", "change "}));
}

TEST_F(SearchBarTest, APasteGoesWhereTheCaretIsWhenTheClipboardAnswers) {
    std::vector<ui::Pasteboard::Reply> pending;
    ui::Pasteboard::general().setSystemReader(
        [&](ui::Pasteboard::Reply reply) { pending.push_back(std::move(reply)); });
    bar->becomeFirstResponder();
    ui::Keyboard::shared().insertText("ab");
    recorder->calls.clear();
    bar->performEditing(ui::EditingCommand::Paste);
    bar->performEditing(ui::EditingCommand::MoveToStart);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(recorder->calls.empty());
    pending[0]("XY");
    EXPECT_EQ(bar->text(), "XYab");
    EXPECT_EQ(selectedRange(), (std::vector<long>{2, 0}));
    // No text on the clipboard, or an answer after the field lost the
    // keyboard: nothing changes.
    bar->performEditing(ui::EditingCommand::Paste);
    pending[1](std::nullopt);
    bar->performEditing(ui::EditingCommand::Paste);
    bar->resignFirstResponder();
    pending[2]("late");
    EXPECT_EQ(bar->text(), "XYab");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"change XYab", "end"}));
}

TEST_F(SearchBarTest, ACompositionShowsInTheFieldButIsNoTextUntilCommitted) {
    bar->becomeFirstResponder();
    recorder->calls.clear();
    bar->setMarkedText("u4e2d", 5);
    nlohmann::ordered_json description;
    bar->writeDescription(description);
    EXPECT_EQ(description["text"], "");
    EXPECT_EQ(description["markedText"], "u4e2d");
    double composing = bar->caretRect().minX();
    EXPECT_GT(composing, bar->textRect().minX() + 10);  // after the composition
    bar->insertText("中");
    bar->setMarkedText("", 0);
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"change 中"});
    // The surrounding text an input method asks for: text, caret, anchor.
    auto surrounding = bar->surroundingText();
    ASSERT_TRUE(surrounding);
    EXPECT_EQ(surrounding->text, "中");
    EXPECT_EQ(surrounding->caret, 3u);
    bar->deleteSurrounding(-1, 1);
    EXPECT_EQ(recorder->calls.back(), "change ");
    // Unfinished when the field loses the keyboard, it is dropped.
    bar->setMarkedText("ni", 2);
    bar->resignFirstResponder();
    EXPECT_EQ(bar->editing().displayText(), "");
}

TEST_F(SearchBarTest, AClickPutsTheCaretWhereTheTextWasDrawnAndADragSelects) {
    auto window = showInWindow(RecordingController::make("root", &journal));
    window->addSubview(bar);
    bar->setText("abcdef");
    auto& application = ui::Application::shared();
    application.tap(pointBefore(3));
    EXPECT_TRUE(bar->isFirstResponder());
    EXPECT_EQ(selectedRange(), (std::vector<long>{3, 0}));
    application.tap({bar->frame().maxX() - 12, pointBefore(0).y});  // past the text: its end
    EXPECT_EQ(selectedRange(), (std::vector<long>{6, 0}));
    // Pressed before "b", dragged to before "e", released there.
    application.press(pointBefore(1));
    application.drag(pointBefore(4));
    EXPECT_EQ(selectedRange(), (std::vector<long>{1, 3}));
    application.drag({pointBefore(0).x - 20, pointBefore(0).y});  // back past the start
    application.release({pointBefore(0).x - 20, pointBefore(0).y});
    EXPECT_EQ(selectedRange(), (std::vector<long>{0, 1}));
    EXPECT_EQ(bar->editing().caret(), 0u);
}

TEST_F(SearchBarTest, TheHostHearsOfFocusAndOfEveryChangeAndTheCaretStaysInTheField) {
    int heard = 0;
    ui::Keyboard::shared().setChangeHandler([&] { ++heard; });
    auto other = ui::SearchBar::create(ui::Rect::make(0, 0, 100, 34));
    bar->becomeFirstResponder();
    EXPECT_EQ(heard, 1);
    auto start = bar->caretRectInScreen();
    ui::Keyboard::shared().insertText("w");
    bar->performEditing(ui::EditingCommand::MoveLeft);
    bar->setText("by code");
    other->setText("not the owner");  // not heard
    EXPECT_EQ(heard, 4);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->minY(), bar->frame().minY() + bar->caretRect().minY());
    // A long text scrolls: the caret stays inside the field.
    ui::Keyboard::shared().insertText(std::string(200, 'w'));
    EXPECT_LE(bar->caretRect().maxX(), bar->textRect().maxX());
    EXPECT_GT(bar->caretRect().minX(), bar->textRect().minX() + bar->textRect().width() / 2);
    bar->resignFirstResponder();
    EXPECT_EQ(heard, 6);
}

}  // namespace
