#include "platform/ui/Keyboard.h"

#include <any>
#include <map>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace ui {

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

graphics::Rect Keyboard::shownFrame() const {
    graphics::Rect screen = Screen::main().bounds();
    return graphics::Rect::make(0, screen.height() - kHeight, screen.width(), kHeight);
}

graphics::Rect Keyboard::hiddenFrame() const {
    graphics::Rect screen = Screen::main().bounds();
    return graphics::Rect::make(0, screen.height(), screen.width(), kHeight);
}

void Keyboard::post(const char* name, graphics::Rect begin, graphics::Rect end) {
    std::map<std::string, std::any> info;
    info[kFrameBeginKey] = begin;
    info[kFrameEndKey] = end;
    info[kAnimationDurationKey] = kAnimationDuration;
    foundation::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
}

void Keyboard::attach(const std::shared_ptr<KeyInput>& owner) {
    foundation::assertMainThread("Keyboard::attach");
    if (!owner) return;
    auto previous = owner_.lock();
    if (previous == owner) return;
    owner_ = owner;
    if (previous) {
        // Focus moves; the keyboard stays where it is.
        previous->keyboardTakenAway();
        notifyHost();
        return;
    }
    slide(true);
    notifyHost();
}

void Keyboard::detach(const KeyInput& owner) {
    foundation::assertMainThread("Keyboard::detach");
    auto current = owner_.lock();
    if (current.get() != &owner) return;
    owner_.reset();
    current->keyboardTakenAway();
    slide(false);
    notifyHost();
}

void Keyboard::inputChanged(const KeyInput& input) {
    if (owner_.lock().get() == &input) notifyHost();
}

void Keyboard::notifyHost() {
    // A copy: the handler may replace itself.
    if (auto handler = changed_) handler();
}

void Keyboard::slide(bool up) {
    auto& loop = foundation::RunLoop::main();
    if (pendingDid_) loop.cancel(pendingDid_);
    graphics::Rect from = up ? hiddenFrame() : shownFrame();
    graphics::Rect to = up ? shownFrame() : hiddenFrame();
    post(up ? kWillShowNotification : kWillHideNotification, from, to);
    pendingDid_ = loop.schedule(kAnimationDuration, [this, up, from, to] {
        pendingDid_ = 0;
        post(up ? kDidShowNotification : kDidHideNotification, from, to);
    });
}

void Keyboard::reset() {
    owner_.reset();
    changed_ = {};
    if (pendingDid_) foundation::RunLoop::main().cancel(pendingDid_);
    pendingDid_ = 0;
}

bool Keyboard::detachWithin(const View& root) {
    auto current = owner_.lock();
    if (!current || !current->keyInputView().isDescendantOf(&root)) return false;
    detach(*current);
    return true;
}

void Keyboard::insertText(const std::string& text) {
    if (auto current = owner_.lock()) current->insertText(text);
}

void Keyboard::deleteBackward() {
    if (auto current = owner_.lock()) current->deleteBackward();
}

void Keyboard::pressReturn() {
    if (auto current = owner_.lock()) current->pressReturn();
}

}  // namespace ui
