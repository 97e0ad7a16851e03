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
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Geometry.h"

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

    // Tests: no owner, nothing pending.
    void reset();

private:
    Keyboard() = default;
    void post(const char* name, graphics::Rect begin, graphics::Rect end);
    // "Will" now, "did" when the slide ends.
    void slide(bool up);
    std::weak_ptr<KeyInput> owner_;
    std::uint64_t pendingDid_ = 0;
};

}  // namespace ui
