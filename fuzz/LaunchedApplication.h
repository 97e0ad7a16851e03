#pragma once
// The whole application for one fuzz input: launched as the system launches
// it (the application delegate, its window and start page) on the scripted
// engine and the manual clock, with its site on a closed local port, no
// update server and WeChat's API out of reach; and everything that input
// made taken down again, so no input sees another's state and nothing grows
// from one input to the next.
//
// Include FuzzedApplication.h first (once per fuzz binary).
#include <memory>
#include <string>

#include "app/AppConfig.h"
#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "platform/foundation/HTTPClient.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/AdSettings.h"
#include "platform/services/CallRecorder.h"
#include "platform/services/PaymentClient.h"
#include "platform/services/ShareClient.h"
#include "platform/services/WeChatClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "share/WeixinShareHandler.h"
#include "web/WebViewController.h"

namespace fuzzing {

// The start page's address: a closed port, never loaded by the scripted
// engine, but a page of the site (the WeChat login is for those only).
inline constexpr const char* kFuzzSite = "http://127.0.0.1:9/";

inline std::shared_ptr<app::AppDelegate> launchApplication() {
    app::resetGlobals();
    app::config() = app::AppConfig{};
    app::config().siteRootURL = kFuzzSite;
    // With no update server the activation's check ends at once.
    app::config().updateServer = "";
    app::config().weChatAPI = "http://127.0.0.1:9";
    services::CallRecorder::setEcho(false);
    services::ShareClient::reset();
    services::WeChatClient::reset();
    services::PaymentClient::shared().reset();
    services::AdSettings::reset();
    auto delegate = std::make_shared<app::AppDelegate>();
    ui::Application::shared().setDelegate(delegate);
    ui::Application::shared().launch();
    foundation::RunLoop::main().runPending();
    return delegate;
}

// The root container's navigation controller.
inline std::shared_ptr<ui::NavigationController> navigationOf(const app::AppDelegate& delegate) {
    return delegate.window ? std::dynamic_pointer_cast<ui::NavigationController>(
                                 delegate.window->rootViewController())
                           : nullptr;
}

inline engine::ScriptedEngine& engineOf(const app::WebViewController& controller) {
    return dynamic_cast<engine::ScriptedEngine&>(controller.webView->engine());
}

// Lets go of the application and of every service's state; what is still
// under way runs out first.
inline void tearDownApplication(std::shared_ptr<app::AppDelegate>& delegate) {
    settle();
    for (auto& alert : ui::AlertView::visibleAlerts()) alert->removeFromSuperview();
    delegate.reset();
    ui::Application::shared().reset();
    // The handler keeps the last login's completion, and with it a container.
    app::WeixinShareHandler::resetShared();
    services::ShareClient::reset();
    services::WeChatClient::reset();
    services::PaymentClient::shared().reset();
    ui::Pasteboard::general().reset();
    settle();
    foundation::HTTPClient::clearCache();
    ui::ImageLoader::clearMemoryCache();
    foundation::Log::clear();
    services::CallRecorder::clear();
    ui::Animator::shared().clearRecords();
}

}  // namespace fuzzing
