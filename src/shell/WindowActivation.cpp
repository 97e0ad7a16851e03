#include "shell/WindowActivation.h"

#include <utility>

#include "platform/foundation/Log.h"

namespace shell {

WindowActivation::WindowActivation(std::function<void()> resign, std::function<void()> become)
    : resign_(std::move(resign)), become_(std::move(become)) {}

void WindowActivation::windowActiveChanged(bool active) {
    if (active == !resigned_) return;
    // The state changes first: the application may run the main loop inside
    // the call, and a change it brings must not be delivered twice.
    resigned_ = !active;
    if (active) {
        foundation::Log::write("window: has the focus again; the application becomes active");
        if (become_) become_();
    } else {
        foundation::Log::write("window: lost the focus; the application resigns active");
        if (resign_) resign_();
    }
}

}  // namespace shell
