#pragma once
// A search bar: a rounded text field with a magnifier and a placeholder,
// that takes the keyboard when tapped or asked to. It edits as a desktop
// text field does (see EditableText): a caret and a selection moved by keys,
// clicks and drags, cut, copy and paste through the general pasteboard, and
// an input method's composition shown underlined at the caret. Every change
// of the text by input tells the delegate the new text; the keyboard's
// search key and the bookmark button (drawn only when shown) tell it too.
// Text set by code tells no one.
#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/View.h"

namespace ui {

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual void searchBarTextDidChange(SearchBar&, const std::string& /*searchText*/) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarBookmarkButtonClicked(SearchBar&) {}
};

enum class SearchBarStyle { Default, Prominent, Minimal };
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad };

class SearchBar : public View, public KeyInput {
public:
    static constexpr double kFieldHeight = 28;
    static constexpr double kFieldMargin = 8;
    static constexpr double kBookmarkWidth = 28;

    static std::shared_ptr<SearchBar> create(Rect frame = {});
    const char* className() const override { return "SearchBar"; }

    const std::string& text() const { return editor_.text(); }
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    SearchBarStyle searchBarStyle() const { return style_; }
    void setSearchBarStyle(SearchBarStyle style);
    bool showsBookmarkButton() const { return showsBookmark_; }
    void setShowsBookmarkButton(bool shows);
    graphics::Font font() const { return font_; }

    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    // Takes the keyboard (true when it has it afterwards).
    bool becomeFirstResponder();
    // Gives it up (true when it no longer has it).
    bool resignFirstResponder();
    bool isFirstResponder() const { return firstResponder_; }

    // Input: a tap on the bookmark button (only where it shows).
    void tapBookmarkButton();
    // Input: a click (extend false) or a drag (extend true) at a point of
    // the window puts the caret at the character boundary nearest to it.
    void placeCaretAt(Point locationInWindow, bool extend);
    // The field's rectangle and the bookmark button's, in the bar's coordinates.
    Rect fieldRect() const;
    Rect bookmarkRect() const;
    // Where the text goes in the field, and the caret as drawn, in the
    // bar's coordinates.
    Rect textRect() const;
    Rect caretRect() const;
    // The editing state: caret, selection and composition.
    const EditableText& editing() const { return editor_; }

    // KeyInput.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void pressReturn() override;
    View& keyInputView() override { return *this; }
    void keyboardTakenAway() override;
    void performEditing(EditingCommand command) override;
    void setMarkedText(const std::string& text, std::size_t cursor) override;
    std::optional<Surrounding> surroundingText() const override;
    void deleteSurrounding(long offset, long count) override;
    std::optional<Rect> caretRectInScreen() const override;

    void draw(cairo_t* cr, Rect bounds) const override;
    // Adds the text, the placeholder, whether it has the keyboard, the
    // composition and the selected range (start and length in characters).
    void writeDescription(nlohmann::ordered_json& into) const override;

protected:
    using View::View;
    // Taken off the screen, it gives up the keyboard.
    void willMoveToSuperview(View* superview) override;

private:
    void textChanged();
    // The caret or the selection moved.
    void caretMoved();
    void paste();
    // How far the text is scrolled left so that the caret shows.
    double scrollOffset(double caretX) const;
    EditableText editor_;
    std::string placeholder_;
    KeyboardType keyboardType_ = KeyboardType::Default;
    SearchBarStyle style_ = SearchBarStyle::Default;
    bool showsBookmark_ = false;
    bool firstResponder_ = false;
    graphics::Font font_ = graphics::Font::systemFont(14);
    std::weak_ptr<SearchBarDelegate> delegate_;
};

}  // namespace ui
