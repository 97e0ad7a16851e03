#pragma once
// The text of a one-line field being edited: the text, the caret and the
// selection's anchor, and an input method's composition (the marked text)
// shown at the caret but not yet part of the text. Plain state without any
// drawing or toolkit, so that every editing rule can be tried in a table.
//
// Positions are byte offsets into the UTF-8 text, always on a cursor stop:
// the caret steps over whole characters as the reader sees them (a letter
// with its combining marks, an emoji sequence), by pango's rules. The
// selection runs between the anchor and the caret; they are equal when
// nothing is selected.
//
// Edits that do not come from the input method (moves, deletes, a new text)
// end a composition; the method is told to forget it by whoever feeds it.
#include <cstddef>
#include <string>

namespace ui {

// What a desktop's editing keys ask of a text field.
enum class EditingCommand {
    MoveLeft,
    MoveRight,
    MoveToStart,
    MoveToEnd,
    SelectLeft,
    SelectRight,
    SelectToStart,
    SelectToEnd,
    SelectAll,
    DeleteBackward,
    DeleteForward,
    Cut,
    Copy,
    Paste,
};

class EditableText {
public:
    // A field holds at most this many bytes: a longer insertion is cut at a
    // character, so that a huge paste cannot stall every redraw.
    static constexpr std::size_t kMaxBytes = 4096;

    const std::string& text() const { return text_; }
    // Replaces the text; the caret goes to its end, nothing is selected.
    void setText(const std::string& text);

    std::size_t caret() const { return caret_; }
    std::size_t anchor() const { return anchor_; }
    std::size_t selectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t selectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool hasSelection() const { return caret_ != anchor_; }
    std::string selectedText() const;

    // A command from the keys. The clipboard is the caller's: it copies the
    // selection before Cut (which removes it here) and Copy, and inserts
    // what Paste brings; Copy and Paste change nothing here. True when the
    // text changed.
    bool perform(EditingCommand command);

    // Typed or committed text at the caret, in place of the selection;
    // invalid UTF-8 is refused and control characters are dropped (one
    // line). True when the text changed.
    bool insert(const std::string& text);
    // Removes the selection; true when there was one.
    bool deleteSelection();
    // The caret at the cursor stop nearest to a byte offset; with `extend`
    // the anchor stays (a drag), else it follows (a click).
    void placeCaret(std::size_t offset, bool extend);

    // The composition at the caret, with its own cursor (a byte offset into
    // it); an empty text ends it. Starting one replaces the selection, as
    // typing would: true when that changed the text.
    bool setMarkedText(const std::string& text, std::size_t cursor);
    const std::string& markedText() const { return marked_; }
    std::size_t markedCursor() const { return markedCursor_; }

    // The text as shown: the composition inside it at the caret, and where
    // the caret shows in that.
    std::string displayText() const;
    std::size_t displayCaret() const { return caret_ + markedCursor_; }

    // An input method's deletion around the caret: `count` characters
    // starting `offset` characters from it (negative: before it). Ranges
    // reaching past either end are refused. True when the text changed.
    bool deleteSurrounding(long offset, long count);

private:
    std::size_t previousStop(std::size_t offset) const;
    std::size_t nextStop(std::size_t offset) const;
    void moveTo(std::size_t offset, bool extend);
    void replaceSelection(const std::string& with);
    void endComposition();

    std::string text_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::string marked_;
    std::size_t markedCursor_ = 0;
};

}  // namespace ui
