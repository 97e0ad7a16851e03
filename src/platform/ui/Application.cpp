#include "platform/ui/Application.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/ZoomInput.h"

namespace ui {

namespace {
const char* const kSourceApplicationKey = "UIApplicationOpenURLOptionsSourceApplicationKey";
}

Application& Application::shared() {
    static Application application;
    return application;
}

void Application::setDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
    if (!window) return;
    // A window made visible again moves to the front.
    std::erase(windows_, window);
    windows_.push_back(window);
    key_ = window;
    setNeedsDisplay();
}

Rect Application::statusBarFrame() const {
    const Screen& screen = Screen::main();
    return Rect::make(0, 0, screen.bounds().width(), screen.statusBarHeight());
}

void Application::setNetworkActivityIndicatorVisible(bool visible) {
    activity_ = visible;
    setNeedsDisplay();
}

bool Application::openURL(const std::string& url) {
    opened_.push_back(url);
    if (opener_) return opener_(url);
    foundation::Log::write("open URL: " + url);
    return false;
}

bool Application::launch(const Dictionary& launchOptions) {
    auto delegate = delegate_;  // held: the delegate may replace itself
    if (!delegate) {
        foundation::Log::write("application: launched without a delegate");
        return false;
    }
    bool launched = delegate->applicationDidFinishLaunchingWithOptions(*this, launchOptions);
    becomeActive();
    return launched;
}

void Application::becomeActive() {
    if (auto delegate = delegate_) delegate->applicationDidBecomeActive(*this);
}

void Application::resignActive() {
    if (auto delegate = delegate_) delegate->applicationWillResignActive(*this);
}

void Application::receiveRemoteNotification(const Dictionary& payload) {
    if (auto delegate = delegate_)
        delegate->applicationDidReceiveRemoteNotification(*this, payload);
}

bool Application::handleIncomingURL(const std::string& url, const std::string& sourceApplication) {
    auto parsed = foundation::URL::parse(url);
    if (!parsed) {
        foundation::Log::write("application: incoming URL is not a URL: \"" +
                               foundation::Log::excerpt(url) + "\"");
        return false;
    }
    auto delegate = delegate_;
    if (!delegate) {
        foundation::Log::write("application: incoming URL without a delegate: " +
                               foundation::Log::excerpt(url));
        return false;
    }
    Dictionary options = Dictionary::object();
    options[kSourceApplicationKey] = sourceApplication;
    return delegate->applicationOpenURL(*this, *parsed, options);
}

void Application::tap(Point pointInScreen) {
    TouchSet touches{Touch{pointInScreen}};
    TouchEvent event{touches};
    // The status bar lies above every window; no view sees its touches.
    if (statusBarFrame().contains(pointInScreen)) {
        if (auto delegate = delegate_) delegate->touchesBegan(touches, event);
        return;
    }
    auto window = keyWindow();
    if (!window) {
        foundation::Log::write("application: tap with no window on screen; ignored");
        return;
    }
    Point inWindow{pointInScreen.x - window->frame().minX(),
                   pointInScreen.y - window->frame().minY()};
    touches = TouchSet{Touch{inWindow}};
    event = TouchEvent{touches};
    auto hit = window->hitTest(inWindow);
    if (!hit) return;  // outside the window
    if (auto control = std::dynamic_pointer_cast<Control>(hit)) {
        // A disabled control swallows the tap, as on the platform.
        if (control->isEnabled())
            control->sendActionsForControlEvent(ControlEvent::TouchUpInside, event);
        return;
    }
    // Gesture recognizers see the tap before the responder chain: the nearest
    // enabled one at or above the view that was hit takes it.
    for (auto view = hit; view; view = view->superview())
        for (const auto& recognizer : view->gestureRecognizers())
            if (recognizer->isEnabled()) {
                recognizer->recognize(inWindow);
                return;
            }
    passTouchesUpResponderChain(hit, touches, event);
}

void Application::reset() {
    // Moved out first: tearing them down may call back into the application.
    auto delegate = std::move(delegate_);
    auto windows = std::move(windows_);
    delegate_.reset();
    windows_.clear();
    key_.reset();
    Keyboard::shared().reset();
    activity_ = false;
    opened_.clear();
    opener_ = {};
    press_.reset();
}

int applicationMain(std::shared_ptr<ApplicationDelegate> delegate,
                    const Dictionary& launchOptions) {
    Application& application = Application::shared();
    application.setDelegate(std::move(delegate));
    application.launch(launchOptions);
    foundation::RunLoop::main().run();
    return 0;
}

namespace {
Point distance(Point from, Point to) {
    return {to.x - from.x, to.y - from.y};
}
}  // namespace

void Application::press(Point pointInScreen) {
    // A release the system never delivered ends the pan it left behind.
    if (press_ && press_->panning) release(press_->last);
    press_ = Press{pointInScreen, pointInScreen, {}, false, false};
    auto window = keyWindow();
    if (!window || statusBarFrame().contains(pointInScreen)) return;
    Point inWindow{pointInScreen.x - window->frame().minX(),
                   pointInScreen.y - window->frame().minY()};
    auto hit = window->hitTest(inWindow);
    // Controls keep their presses.
    if (!hit || std::dynamic_pointer_cast<Control>(hit)) return;
    for (auto view = hit; view; view = view->superview())
        for (const auto& recognizer : view->panGestureRecognizers())
            if (recognizer->isEnabled()) {
                press_->pan = recognizer;
                recognizer->setStartLocation(inWindow);
                return;
            }
}

void Application::drag(Point pointInScreen) {
    if (!press_) return;
    if (!std::isfinite(pointInScreen.x) || !std::isfinite(pointInScreen.y)) {
        foundation::Log::write("application: drag to a point off the plane; ignored");
        return;
    }
    press_->last = pointInScreen;
    Point moved = distance(press_->start, pointInScreen);
    if (!press_->moved && std::hypot(moved.x, moved.y) <= kTapSlop) return;
    press_->moved = true;
    auto pan = press_->pan.lock();
    if (!pan || !pan->isEnabled()) return;
    if (press_->panning) {
        pan->change(moved);
    } else {
        press_->panning = true;
        pan->begin(moved);
    }
}

void Application::release(Point pointInScreen) {
    if (!press_) return;
    // Not yet a pan: the release may still make it one.
    if (!press_->panning) drag(pointInScreen);
    auto ended = std::move(*press_);
    press_.reset();
    if (ended.panning) {
        if (auto pan = ended.pan.lock()) pan->end(distance(ended.start, pointInScreen));
        return;
    }
    if (!ended.moved && std::isfinite(pointInScreen.x) && std::isfinite(pointInScreen.y))
        tap(pointInScreen);
}

bool Application::zoomAtPoint(Point pointInScreen, double factor) {
    auto window = keyWindow();
    if (!window || statusBarFrame().contains(pointInScreen)) return false;
    Point inWindow{pointInScreen.x - window->frame().minX(),
                   pointInScreen.y - window->frame().minY()};
    return ui::zoomAtPoint(*window, inWindow, factor);
}

}  // namespace ui
