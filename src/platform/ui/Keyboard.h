#pragma once
// The on-screen keyboard, as far as the application sees it: which view has
// it (the first responder for text), its frame, and the notifications the
// platform posts on the default notification centre when it comes up and
// goes away. The keys themselves come from the desktop's keyboard (the
// runner hands them in) or from tests.
//
// A view that takes text becomes the keyboard's owner; the first owner
// brings the keyboard up ("will show", then "did show"), and the last one
// to resign sends it away ("will hide", then "did hide"). Focus passing from
// one owner to another posts nothing. The "will" notifications go out at
// once, the "did" ones when the keyboard's slide ends, on the run loop's
// clock (a change of direction before then drops the pending one). Each notification carries the
// keyboard's frames in screen points under kFrameBeginKey and kFrameEndKey
// (graphics::Rect) and the animation's length under kAnimationDurationKey
// (double).
//
// A desktop's input method follows the keyboard through the host's change
// handler: it runs when the owner changes, and when the owner's text or
// caret moved by other means than the method's own input (a click, a key,
// code), so that the method can drop a composition and place its candidate
// window at the caret.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/ui/EditableText.h"

namespace ui {

class View;

// A view that takes the keyboard's input.
class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    // The return key (the search key on a search keyboard).
    virtual void pressReturn() = 0;
    // The view itself: ending editing in a tree takes the keyboard from an
    // owner inside it.
    virtual View& keyInputView() = 0;
    // The keyboard was taken away (another owner, or editing ended).
    virtual void keyboardTakenAway() {}

    // Fields that edit more than the end of their text answer the rest; the
    // defaults ignore them.
    virtual void performEditing(EditingCommand) {}
    // An input method's composition: shown at the caret, not yet text, with
    // its own cursor (a byte offset into it); empty ends it.
    virtual void setMarkedText(const std::string& /*text*/, std::size_t /*cursor*/) {}
    // The text around the caret for an input method: the text, and the
    // caret and the selection's anchor as byte offsets into it.
    struct Surrounding {
        std::string text;
        std::size_t caret = 0, anchor = 0;
    };
    virtual std::optional<Surrounding> surroundingText() const { return std::nullopt; }
    // An input method's deletion of `count` characters, `offset` characters
    // from the caret.
    virtual void deleteSurrounding(long /*offset*/, long /*count*/) {}
    // Where the caret stands, in screen points (the candidate window goes
    // there).
    virtual std::optional<graphics::Rect> caretRectInScreen() const { return std::nullopt; }
};

class Keyboard {
public:
    static constexpr double kHeight = 216;
    static constexpr double kAnimationDuration = 0.25;
    static constexpr const char* kWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* kDidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* kWillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* kDidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* kFrameBeginKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* kFrameEndKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* kAnimationDurationKey = "UIKeyboardAnimationDurationUserInfoKey";

    static Keyboard& shared();

    std::shared_ptr<KeyInput> owner() const { return owner_.lock(); }
    bool isVisible() const { return !owner_.expired(); }
    // Where it stands when up (the bottom of the screen), in screen points.
    graphics::Rect shownFrame() const;
    // Below the screen.
    graphics::Rect hiddenFrame() const;

    // Gives the keyboard to a view; the previous owner loses it.
    void attach(const std::shared_ptr<KeyInput>& owner);
    // Takes it from this owner (nothing happens for any other).
    void detach(const KeyInput& owner);
    // Takes it from an owner inside this tree (ending editing there). True
    // when there was one.
    bool detachWithin(const View& root);

    // Input, delivered to the owner; dropped when there is none.
    void insertText(const std::string& text);
    void deleteBackward();
    void pressReturn();

    // The host's handler (see above); empty to disconnect.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }
    // The owner's text, caret or selection changed; from any other input it
    // is ignored.
    void inputChanged(const KeyInput& input);

    // Tests: no owner, nothing pending, no handler.
    void reset();

private:
    Keyboard() = default;
    void post(const char* name, graphics::Rect begin, graphics::Rect end);
    // "Will" now, "did" when the slide ends.
    void slide(bool up);
    void notifyHost();
    std::weak_ptr<KeyInput> owner_;
    std::function<void()> changed_;
    std::uint64_t pendingDid_ = 0;
};

}  // namespace ui
