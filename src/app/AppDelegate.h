#pragma once
// The application delegate: launch, activation, push notifications, incoming
// URLs and the status-bar tap.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/DataLoader.h"
#include "platform/services/AdSplash.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "web/WebViewController.h"

namespace app {

class AppDelegate : public ui::ApplicationDelegate, public services::AdSplashDelegate {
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

    // Update check (AppDelegateUpdate.cpp): the descriptor's address on the
    // update server, the download's time-outs, and the evaluation of a
    // downloaded descriptor on the main thread.
    static constexpr const char* kUpdateDescriptorPath = "/ios/quorlinapp.xml";
    static std::string updateDescriptorURL();
    static foundation::LoadLimits& updateDownloadLimits();
    void fetchedUpdateInfo(const std::string& data);

    // Splash advertisement (AppDelegateSplash.cpp).
    static constexpr double kSplashLogoWidth = 215, kSplashLogoHeight = 60;
    static constexpr double kSplashLogoBottomMargin = 20;
    void ShowBaiduSplashAd();
    void RemoveBaiduSplashAd();
    std::string publisherId() override;
    void splashSuccessPresentScreen(services::AdSplash& splash) override;
    void splashFailPresentScreen(services::AdSplash& splash, std::int32_t reason) override;
    void splashDidClick(services::AdSplash& splash) override;
    void splashDidDismissScreen(services::AdSplash& splash) override;

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<services::AdSplash> splash;
    std::shared_ptr<ui::View> customSplashView;
    std::shared_ptr<WebViewController> mwebVc;

private:
    bool routeIncomingURL(const foundation::URL& url);
};

}  // namespace app
