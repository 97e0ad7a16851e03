// The editing rules of a one-line text field, as tables: a state written as
// text with "|" for the caret and "^" for the selection's anchor (left out
// when nothing is selected), the commands or input applied, the state after
// and whether the text changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/EditableText.h"

using ui::EditableText;
using ui::EditingCommand;
using enum ui::EditingCommand;

namespace {

class EditableTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::Log::setEchoToStderr(false);
        foundation::Log::clear();
    }
};

bool logged(const std::string& line) {
    auto lines = foundation::Log::lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

EditableText parse(const std::string& state) {
    std::string text;
    std::size_t caret = std::string::npos, anchor = std::string::npos;
    for (char c : state) {
        if (c == '|')
            caret = text.size();
        else if (c == '^')
            anchor = text.size();
        else
            text += c;
    }
    EditableText editor;
    editor.setText(text);
    if (caret == std::string::npos) caret = text.size();
    editor.placeCaret(anchor == std::string::npos ? caret : anchor, false);
    editor.placeCaret(caret, true);
    return editor;
}

std::string show(const EditableText& editor) {
    std::string out;
    const std::string& text = editor.text();
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (editor.hasSelection() && i == editor.anchor()) out += '^';
        if (i == editor.caret()) out += '|';
        if (i < text.size()) out += text[i];
    }
    return out;
}

struct CommandCase {
    const char* before;
    std::vector<EditingCommand> commands;
    const char* after;
    bool changed;
};

TEST_F(EditableTextTest, KeysMoveSelectAndDeleteByWholeCharacters) {
    const CommandCase cases[] = {
        // Moves, and a selection collapsing to the side moved to.
        {"abc|", {MoveLeft}, "ab|c", false},
        {"|abc", {MoveLeft}, "|abc", false},
        {"a|bc", {MoveRight, MoveRight, MoveRight}, "abc|", false},
        {"ab|c", {MoveToStart}, "|abc", false},
        {"a|bc", {MoveToEnd}, "abc|", false},
        {"a^bc|", {MoveLeft}, "a|bc", false},
        {"a|bc^", {MoveRight}, "abc|", false},
        {"a^bc|", {MoveToStart}, "|abc", false},
        // Shift with them: the anchor stays.
        {"|abc", {SelectRight, SelectRight}, "^ab|c", false},
        {"^ab|c", {SelectLeft, SelectLeft}, "|abc", false},
        {"ab|c", {SelectToStart}, "|ab^c", false},
        {"a|bc", {SelectToEnd}, "a^bc|", false},
        {"a|bc", {SelectAll}, "^abc|", false},
        {"", {SelectAll}, "|", false},
        // Characters as a reader sees them: a letter with its combining
        // mark, Chinese, a flag of two code points.
        {"e\xCC\x81|x", {MoveLeft}, "|e\xCC\x81x", false},
        {"|e\xCC\x81x", {SelectRight}, "^e\xCC\x81|x", false},
        {"中文|", {MoveLeft}, "中|文", false},
        {"\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3|",
         {MoveLeft},
         "|\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3",
         false},
        // Deleting: one character, or the selection.
        {"ab|c", {DeleteBackward}, "a|c", true},
        {"|abc", {DeleteBackward}, "|abc", false},
        {"ab|c", {DeleteForward}, "ab|", true},
        {"abc|", {DeleteForward}, "abc|", false},
        {"中文|", {DeleteBackward}, "中|", true},
        {"e\xCC\x81|", {DeleteBackward}, "|", true},
        {"a^bc|", {DeleteBackward}, "a|", true},
        {"a|b^c", {DeleteForward}, "a|c", true},
        // The clipboard's: Cut removes the selection (the caller copied
        // it), Copy and Paste change nothing here.
        {"a^bc|", {Cut}, "a|", true},
        {"ab|c", {Cut}, "ab|c", false},
        {"a^bc|", {Copy}, "a^bc|", false},
        {"a^bc|", {Paste}, "a^bc|", false},
        {"abc|", {SelectAll, Cut}, "|", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        EditableText editor = parse(c.before);
        bool changed = false;
        for (auto command : c.commands) changed = editor.perform(command) || changed;
        EXPECT_EQ(show(editor), c.after);
        EXPECT_EQ(changed, c.changed);
    }
}

TEST_F(EditableTextTest, InsertionGoesAtTheCaretInPlaceOfTheSelection) {
    struct Case {
        const char* before;
        std::string inserted;
        const char* after;
        bool changed;
    };
    const Case cases[] = {
        {"ab|", "c", "abc|", true},
        {"|bc", "a", "a|bc", true},
        {"a^bc|", "中", "a中|", true},
        {"a|bc^", "XY", "aXY|", true},
        {"|", "x\ny\tz", "xyz|", true},                 // one line: controls dropped
        {"a^b|", "\n", "a^b|", false},                  // nothing left: the selection stays
        {"ab|", std::string("\xff", 1), "ab|", false},  // not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        EditableText editor = parse(c.before);
        EXPECT_EQ(editor.insert(c.inserted), c.changed);
        EXPECT_EQ(show(editor), c.after);
    }
}

TEST_F(EditableTextTest, AFieldHoldsAtMostItsLimitCutBetweenCharacters) {
    EditableText editor;
    editor.setText(std::string(EditableText::kMaxBytes - 4, 'a'));
    EXPECT_TRUE(editor.insert("中中"));  // 3 + 3 bytes: one fits
    EXPECT_EQ(editor.text().size(), EditableText::kMaxBytes - 1);
    EXPECT_FALSE(editor.insert("中"));
    EXPECT_TRUE(editor.insert("bc"));
    EXPECT_EQ(editor.text().size(), EditableText::kMaxBytes);
    EXPECT_EQ(editor.text().back(), 'b');
    EXPECT_TRUE(logged("text field: a field holds 4096 bytes; 3 inserted bytes dropped"));
    // Replacing a selection makes room.
    editor.perform(SelectAll);
    EXPECT_TRUE(editor.insert("x"));
    EXPECT_EQ(editor.text(), "x");
}

TEST_F(EditableTextTest, ACompositionShowsAtTheCaretUntilCommittedOrMovedAway) {
    EditableText editor = parse("a^bc|");
    // Starting one replaces the selection, as typing would.
    EXPECT_TRUE(editor.setMarkedText("u4e2d", 5));
    EXPECT_EQ(editor.text(), "a");
    EXPECT_EQ(editor.displayText(), "au4e2d");
    EXPECT_EQ(editor.displayCaret(), 6u);
    EXPECT_FALSE(editor.setMarkedText("u4e2", 4));  // changing it leaves the text
    EXPECT_EQ(editor.text(), "a");
    // The method commits, then ends the composition.
    EXPECT_TRUE(editor.insert("中"));
    EXPECT_FALSE(editor.setMarkedText("", 0));
    EXPECT_EQ(show(editor), "a中|");
    EXPECT_EQ(editor.displayText(), "a中");

    // In the middle, with its own cursor (bytes, at a character).
    editor = parse("ab|c");
    editor.setMarkedText("你好", 4);  // inside the second character: its start
    EXPECT_EQ(editor.markedCursor(), 3u);
    EXPECT_EQ(editor.displayText(), "ab你好c");
    EXPECT_EQ(editor.displayCaret(), 5u);
    editor.setMarkedText("ni", 99);
    EXPECT_EQ(editor.markedCursor(), 2u);
    // Keys, clicks and new text end it.
    editor.perform(MoveLeft);
    EXPECT_EQ(editor.markedText(), "");
    EXPECT_EQ(editor.displayText(), "abc");
    editor.setMarkedText("ni", 2);
    editor.placeCaret(0, false);
    EXPECT_EQ(editor.markedText(), "");
    editor.setMarkedText("ni", 2);
    editor.setText("new");
    EXPECT_EQ(editor.displayText(), "new");
}

TEST_F(EditableTextTest, TheInputMethodDeletesAroundTheCaretInsideTheText) {
    struct Case {
        const char* before;
        long offset, count;
        const char* after;
        bool changed;
    };
    const Case cases[] = {
        {"ab|cd", -1, 2, "a|d", true},    {"ab|cd", -2, 1, "b|cd", true},
        {"ab|cd", 0, 1, "ab|d", true},    {"中文|", -1, 1, "中|", true},
        {"ab|cd", 1, 5, "ab|cd", false},  {"ab|cd", -3, 1, "ab|cd", false},
        {"^ab|cd", -1, 1, "^a|cd", true}, {"ab|cd", 0, 0, "ab|cd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " " + std::to_string(c.offset) + "," +
                     std::to_string(c.count));
        EditableText editor = parse(c.before);
        EXPECT_EQ(editor.deleteSurrounding(c.offset, c.count), c.changed);
        EXPECT_EQ(show(editor), c.after);
    }
}

TEST_F(EditableTextTest, APlacedCaretStandsBetweenCharactersAndNewTextIsValid) {
    EditableText editor;
    editor.setText("中文");
    editor.placeCaret(4, false);  // inside 文: before it
    EXPECT_EQ(show(editor), "中|文");
    editor.placeCaret(99, true);
    EXPECT_EQ(show(editor), "中^文|");
    EXPECT_EQ(editor.selectedText(), "文");

    editor.setText(std::string("a\xff", 2));
    EXPECT_EQ(editor.text(), "a\xEF\xBF\xBD");  // the replacement character
    EXPECT_TRUE(logged("text field: text is not valid UTF-8; invalid bytes replaced"));
}

}  // namespace
