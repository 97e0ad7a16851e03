#include "app/AppDelegate.h"

#include "app/AppConfig.h"
#include "app/Globals.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/PaymentClient.h"
#include "platform/services/PushClient.h"
#include "platform/services/ShareClient.h"
#include "platform/services/VendorUpdateClient.h"
#include "platform/services/WeChatClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "support/QVZUser.h"
#include "support/StubTrace.h"

namespace app {

bool AppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application&,
                                                           const ui::Dictionary& launchOptions) {
    // Only the exact text "1" counts as reviewed. Decided once: the update
    // check of the first activation may clear gInReview, and that must not
    // bring the splash into this run.
    auto reviewed = foundation::UserDefaults::standard().objectForKey(kReviewedKey);
    const bool inReview =
        !(reviewed && reviewed->is_string() && reviewed->get<std::string>() == "1");
    gInReview = inReview;

    // Registered before any web view of the application exists.
    ModifyUseragent();

    const auto& c = config();
    services::PushClient::startWithAppkey(c.serviceAppKey, launchOptions);
    services::PushClient::registerForRemoteNotifications();
    services::PushClient::setAutoAlert(false);
    services::PushClient::setLogEnabled(true);

    services::AnalyticsClient::startWithAppkey(c.serviceAppKey, 1, "");
    services::WeChatClient::registerApp(c.weChatAppId);
    services::VendorUpdateClient::checkWithAppkey(c.serviceAppKey, "");

    services::ShareClient::setAppKey(c.serviceAppKey);
    services::ShareClient::setWXAppId(c.weChatAppId, c.weChatAppSecret, c.siteRootURL);
    services::ShareClient::setQQAppId(c.qqAppId, c.qqAppKey, c.siteRootURL);

    services::PaymentClient::shared().setAppURLScheme(c.paymentReturnScheme);

    window = ui::Window::create(ui::Screen::main().bounds());
    window->setBackgroundColor(ui::Color::white());

    mwebVc = WebViewController::create();
    mwebVc->url = c.siteRootURL;
    mwebVc->strTitle = c.rootTitle;
    mwebVc->nTitleType = 0;

    auto navigation = ui::NavigationController::create(mwebVc);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();

    if (!inReview) ShowBaiduSplashAd();
    return true;
}

void AppDelegate::ModifyUseragent() {
    {
        QVZUser user;
        auto uuid = user.getUUID();
        // No identifier: the token carries what the platform prints for null.
        gDeviceUUID = uuid.value_or("(null)");
    }

    // The web view's own agent. The engine tells it at once (no view and no
    // page needed), so the launch goes on in one piece and the first page is
    // the only one that starts a web process.
    gUserAgent = ui::WebView::engineUserAgent();
    // Built by concatenation: no buffer can cut a long version short.
    gUserAgent += "{clientTag:qrln-iphone};{token:" + gDeviceUUID +
                  "};{app_version:" + config().bundleVersion + "}";
    foundation::UserDefaults::standard().registerDefaults({{"UserAgent", gUserAgent}});
}

void AppDelegate::applicationDidReceiveRemoteNotification(ui::Application&,
                                                          const ui::Dictionary& payload) {
    services::PushClient::didReceiveRemoteNotification(payload);
    if (!payload.is_object()) return;
    auto url = payload.find("url");
    if (url == payload.end() || !url->is_string() || url->get<std::string>().empty()) return;
    const std::string& address = url->get_ref<const std::string&>();
    // The container refuses what is no web page (see createForPage).
    auto title = payload.find("title");
    std::string titleText =
        (title != payload.end() && title->is_string()) ? title->get<std::string>() : "";
    if (mwebVc) mwebVc->openpageForNotify(address, titleText);
}

bool AppDelegate::routeIncomingURL(const foundation::URL& url) {
    if (url.scheme() == config().paymentReturnScheme) {
        services::PaymentClient::shared().handleOpenURL(url);
        return true;
    }
    return services::ShareClient::handleOpenURL(url);
}

bool AppDelegate::applicationOpenURL(ui::Application&, const foundation::URL& url,
                                     const ui::Dictionary&) {
    return routeIncomingURL(url);
}

bool AppDelegate::applicationOpenURL(ui::Application&, const foundation::URL& url,
                                     const std::string&, const ui::Dictionary&) {
    return routeIncomingURL(url);
}

bool AppDelegate::applicationHandleOpenURL(ui::Application&, const foundation::URL& url) {
    return routeIncomingURL(url);
}

void AppDelegate::touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) {
    ui::ApplicationDelegate::touchesBegan(touches, event);
    const auto& all = event.allTouches.empty() ? touches : event.allTouches;
    if (all.empty()) return;
    // Containment in the whole status-bar rectangle, both coordinates.
    if (ui::Application::shared().statusBarFrame().contains(all.front().locationInWindow))
        statusBarTouchedAction();
}

void AppDelegate::statusBarTouchedAction() {
    foundation::NotificationCenter::defaultCenter().post(
        WebViewController::kStatusBarTappedNotification);
}

}  // namespace app
