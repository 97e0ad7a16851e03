#pragma once
// A search bar: a rounded text field with a magnifier and a placeholder,
// that takes the keyboard when tapped or asked to. Typing and deleting tell
// the delegate the new text; the keyboard's search key and the bookmark
// button (drawn only when shown) tell it too. Text set by code tells no one.
#include <memory>
#include <string>

#include "platform/graphics/Font.h"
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

    const std::string& text() const { return text_; }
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
    // The field's rectangle and the bookmark button's, in the bar's coordinates.
    Rect fieldRect() const;
    Rect bookmarkRect() const;

    // KeyInput.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void pressReturn() override;
    View& keyInputView() override { return *this; }
    void keyboardTakenAway() override;

    void draw(cairo_t* cr, Rect bounds) const override;
    // Adds the text, the placeholder and whether it has the keyboard.
    void writeDescription(nlohmann::ordered_json& into) const override;

protected:
    using View::View;
    // Taken off the screen, it gives up the keyboard.
    void willMoveToSuperview(View* superview) override;

private:
    void textChanged();
    std::string text_;
    std::string placeholder_;
    KeyboardType keyboardType_ = KeyboardType::Default;
    SearchBarStyle style_ = SearchBarStyle::Default;
    bool showsBookmark_ = false;
    bool firstResponder_ = false;
    graphics::Font font_ = graphics::Font::systemFont(14);
    std::weak_ptr<SearchBarDelegate> delegate_;
};

}  // namespace ui
