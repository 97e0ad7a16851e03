#pragma once
// The application delegate: launch, activation, push notifications, incoming
// URLs and the status-bar tap.
#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "web/WebViewController.h"

namespace app {

class AppDelegate : public ui::ApplicationDelegate {
public:
    static constexpr const char* kReviewedKey = "vemkoreviewed";

    bool applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                  const ui::Dictionary& launchOptions) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void applicationWillResignActive(ui::Application&) override {}
    void applicationDidEnterBackground(ui::Application&) override {}
    void applicationWillEnterForeground(ui::Application&) override {}
    void applicationWillTerminate(ui::Application&) override {}
    void applicationDidReceiveRemoteNotification(ui::Application& application,
                                                 const ui::Dictionary& payload) override;
    bool applicationOpenURL(ui::Application& application, const foundation::URL& url,
                            const ui::Dictionary& options) override;
    bool applicationOpenURL(ui::Application& application, const foundation::URL& url,
                            const std::string& sourceApplication,
                            const ui::Dictionary& annotation) override;
    bool applicationHandleOpenURL(ui::Application& application,
                                  const foundation::URL& url) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;
    void statusBarTouchedAction();

    // Builds the user agent from the web view's own and registers it as the
    // "UserAgent" default.
    void ModifyUseragent();

    // Splash advertisement.
    void ShowBaiduSplashAd();
    void RemoveBaiduSplashAd();

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<void> splash;
    std::shared_ptr<ui::View> customSplashView;
    std::shared_ptr<WebViewController> mwebVc;

private:
    bool routeIncomingURL(const foundation::URL& url);
};

}  // namespace app
