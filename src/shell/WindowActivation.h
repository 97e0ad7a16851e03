#pragma once
// The desktop window's focus as the application's activations. The launch
// delivers the first activation itself, whether or not the window has the
// focus yet; after that, the window losing the focus resigns the application
// and the window getting it back activates it again. The window's first
// focus after the launch is therefore no activation of its own.
#include <functional>

namespace shell {

class WindowActivation {
public:
    // `resign` and `become` deliver the two events to the application.
    WindowActivation(std::function<void()> resign, std::function<void()> become);

    // The window's "is-active" as it is now; a repeated value changes nothing.
    void windowActiveChanged(bool active);
    // The application was resigned and has not been activated since.
    bool resigned() const { return resigned_; }

private:
    std::function<void()> resign_;
    std::function<void()> become_;
    bool resigned_ = false;
};

}  // namespace shell
