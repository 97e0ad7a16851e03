#pragma once
// Typed self references for objects owned through std::shared_ptr.
//
// A callback that may outlive the call that made it (an engine reply, a timer,
// a post to the main loop) must not keep its object alive, and must not run
// on an object that is gone. weakSelf(this) gives the typed weak reference;
// weakCall(this, fn) wraps fn so that it runs on the object only while it
// lives and is dropped silently afterwards.
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace foundation {

// The object as a shared pointer of its own type. Empty while no
// shared_ptr owns it yet (inside its constructor, say).
template <class T>
std::shared_ptr<T> sharedSelf(T* self) {
    auto owner = self->weak_from_this().lock();
    if (!owner) return nullptr;
    if constexpr (std::is_same_v<typename decltype(owner)::element_type, T>)
        return owner;
    else
        return std::static_pointer_cast<T>(std::move(owner));
}

template <class T>
std::shared_ptr<const T> sharedSelf(const T* self) {
    return sharedSelf(const_cast<T*>(self));
}

template <class T>
std::weak_ptr<T> weakSelf(T* self) {
    return sharedSelf(self);
}

// A callable taking any arguments that runs fn(object, arguments...) while
// the object lives; the object is held for the length of the call, so fn may
// drop the last other reference to it.
template <class T, class F>
auto weakCall(T* self, F fn) {
    return [weak = weakSelf(self), fn = std::move(fn)](auto&&... args) {
        if (auto strong = weak.lock())
            std::invoke(fn, *strong, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace foundation
