#pragma once
// A fixture that launches the application in-process on the scripted engine
// and the manual clock.
#include <algorithm>
#include <memory>

#include "UiTestSupport.h"
#include "app/AppConfig.h"
#include "app/AppDelegate.h"
#include "app/Globals.h"
#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/services/AdSettings.h"
#include "platform/services/CallRecorder.h"
#include "platform/services/PaymentClient.h"
#include "platform/services/ShareClient.h"
#include "platform/services/WeChatClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "share/WeixinShareHandler.h"

namespace testing_support {

// On top of a clean application: the application's own process-wide state
// and the service stand-ins start afresh too.
class AppTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        app::resetGlobals();
        app::config() = app::AppConfig{};
        app::config().siteRootURL = "http://127.0.0.1:9/";
        // Every activation asks the update server: with none, the check ends
        // at once on the main thread (one log line during the launch), and
        // no download of one test reaches a later one. Tests of the check
        // give a server of their own.
        app::config().updateServer = "";
        services::CallRecorder::setEcho(false);
        services::CallRecorder::clear();
        services::ShareClient::reset();
        services::WeChatClient::reset();
        services::PaymentClient::shared().reset();
        services::AdSettings::reset();
    }
    void TearDown() override {
        delegate.reset();
        // The WeChat handler keeps the last login's container: a fresh
        // handler for every test, so no container outlives its test.
        app::WeixinShareHandler::resetShared();
        UiTest::TearDown();
    }

    // Launches a fresh application delegate, as the system does.
    void launch() {
        delegate = std::make_shared<app::AppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ui::Application::shared().launch();
        foundation::RunLoop::main().runPending();
    }

    std::shared_ptr<ui::NavigationController> navigation() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(
            delegate->window->rootViewController());
    }

    // The scripted engine behind a controller's content web view.
    static engine::ScriptedEngine& engineOf(const app::WebViewController& controller) {
        return dynamic_cast<engine::ScriptedEngine&>(controller.webView->engine());
    }

    static bool logHas(const std::string& line) {
        auto lines = foundation::Log::lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static long logCount(const std::string& line) {
        auto lines = foundation::Log::lines();
        return std::count(lines.begin(), lines.end(), line);
    }

    std::shared_ptr<app::AppDelegate> delegate;
};

}  // namespace testing_support
