#pragma once
// The application object: its delegate, windows, status bar, network
// activity indicator and URL opening; and the entry points through which the
// system (here: the desktop runner and tests) delivers launch, activation,
// push notifications, incoming URLs and touches.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/ui/View.h"

namespace ui {

class Application;
class Window;

using Dictionary = nlohmann::ordered_json;

class ApplicationDelegate : public std::enable_shared_from_this<ApplicationDelegate> {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application&,
                                                          const Dictionary& /*launchOptions*/) {
        return true;
    }
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveRemoteNotification(Application&,
                                                         const Dictionary& /*payload*/) {}
    // The three URL-opening entries; the system calls the newest one.
    virtual bool applicationOpenURL(Application&, const foundation::URL&,
                                    const Dictionary& /*options*/) {
        return false;
    }
    virtual bool applicationOpenURL(Application&, const foundation::URL&,
                                    const std::string& /*sourceApplication*/,
                                    const Dictionary& /*annotation*/) {
        return false;
    }
    virtual bool applicationHandleOpenURL(Application&, const foundation::URL&) { return false; }
    // Touches no view handled, the status bar's among them.
    virtual void touchesBegan(const TouchSet&, const TouchEvent&) {}
};

class Application {
public:
    static Application& shared();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate);  // owned
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }

    // Windows made visible, in order; the last is frontmost.
    const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }
    std::shared_ptr<Window> keyWindow() const { return key_.lock(); }
    void addWindow(const std::shared_ptr<Window>& window);

    Rect statusBarFrame() const;
    bool isNetworkActivityIndicatorVisible() const { return activity_; }
    void setNetworkActivityIndicatorVisible(bool visible);

    // Asks the system to open a URL (another app, the store); recorded and
    // handed to the opener the host installs. True when it was handed on.
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedURLs() const { return opened_; }
    void setURLOpener(std::function<bool(const std::string&)> opener) {
        opener_ = std::move(opener);
    }

    // --- the system's side -------------------------------------------------
    // Launch: didFinishLaunching, then didBecomeActive.
    bool launch(const Dictionary& launchOptions = Dictionary::object());
    void becomeActive();
    void resignActive();
    void receiveRemoteNotification(const Dictionary& payload);
    // An incoming URL from another application; returns the delegate's answer.
    bool handleIncomingURL(const std::string& url, const std::string& sourceApplication = "");
    // A tap at a point of the screen: a tap in the status bar, or one that no
    // control takes, travels the responder chain to the delegate.
    void tap(Point pointInScreen);
    // A press, its moves and its release at points of the screen. Released
    // without moving further than kTapSlop it is a tap at the release
    // point; moved further over a plain view, the nearest enabled pan
    // recognizer at or above it follows the pointer until the release.
    static constexpr double kTapSlop = 5;
    void press(Point pointInScreen);
    void drag(Point pointInScreen);
    void release(Point pointInScreen);
    // A wheel zoom at a point of the screen (see ZoomInput.h); true when a
    // view zoomed.
    bool zoomAtPoint(Point pointInScreen, double factor);

    // Tests: forget windows, delegate, recorded URLs and state.
    void reset();

private:
    Application() = default;
    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::shared_ptr<Window>> windows_;
    std::weak_ptr<Window> key_;
    bool activity_ = false;
    std::vector<std::string> opened_;
    std::function<bool(const std::string&)> opener_;
    // The press under way: where it started and last was, the pan recognizer it may
    // become, whether it has moved beyond a tap and whether it is a pan.
    struct Press {
        Point start, last;
        std::weak_ptr<PanGestureRecognizer> pan;
        bool moved = false;
        bool panning = false;
    };
    std::optional<Press> press_;
};

// The platform's application main: installs the delegate, launches, runs the
// main loop until it is quit, and returns 0.
int applicationMain(std::shared_ptr<ApplicationDelegate> delegate,
                    const Dictionary& launchOptions = Dictionary::object());

}  // namespace ui
