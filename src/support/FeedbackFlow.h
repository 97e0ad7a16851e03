#pragma once
// The feedback flow that the web container and the settings screen each
// carry out the same way: a feedback client set up with the key, the
// environment, the extra information and the custom UI settings; its
// screen presented in a navigation controller of its own with "返回" and
// "清除缓存", links inside it pushed there as untitled pages; a failure shown
// on the message bar.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "app/AppConfig.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/services/FeedbackClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

namespace app {

// Shown on the message bar when the service's error carries no "msg".
inline constexpr const char* kFeedbackFailureText = "接口调用失败，请保持网络通畅！";
inline constexpr const char* kFeedbackScreenTitle = "反馈";
inline constexpr const char* kFeedbackQuitTitle = "返回";
inline constexpr const char* kFeedbackCleanTitle = "清除缓存";

// The current date and time as the platform's date description writes it:
// "2026-12-12 18:13:31 +0000" (UTC).
std::string currentDateDescription();
// The extra information handed over with each new client.
nlohmann::ordered_json feedbackExtInfo(const std::string& loginTime);
// The two custom UI settings (fixed sample texts).
nlohmann::ordered_json feedbackCustomUISettings();

// A new client: made with the key, then given the environment, the extra
// information (with the current time) and the custom UI settings, in this
// order.
std::shared_ptr<services::FeedbackClient> makeFeedbackClient(const std::string& appKey,
                                                             std::int32_t environment);

// What the presenter gives the feedback screen's two bar buttons; each is
// called with the button's item and must hold its target weakly.
struct FeedbackBarActions {
    ui::BarButtonItem::Action quit;
    ui::BarButtonItem::Action cleanMemory;
};

// Asks the client for its screen. When it comes, it is titled, put in a new
// navigation controller that the presenter (when it still exists) presents,
// given its bar buttons, the yellow bar and its URL-opening callback. An
// error goes to the message bar. Nothing holds the presenter meanwhile.
void openFeedbackViewController(services::FeedbackClient* kit,
                                std::weak_ptr<ui::ViewController> presenter,
                                FeedbackBarActions actions);

// What a screen that offers feedback does when asked for it (the web
// container's menu, the settings screen): the feedback key taken, a new
// client made with it and the screen's environment and kept in its
// feedbackKit, then the screen's own openFeedbackViewController().
template <class Presenter>
void startFeedback(Presenter& presenter) {
    presenter.appKey = config().feedbackAppKey;
    presenter.feedbackKit = makeFeedbackClient(presenter.appKey, presenter.environment);
    presenter.openFeedbackViewController();
}

// The presenter's openFeedbackViewController(): its feedbackKit's screen
// opened with bar buttons that call the presenter's own actionQuitFeedback()
// and actionCleanMemory(item), holding it weakly.
template <class Presenter>
void openFeedbackViewControllerFor(Presenter& presenter) {
    FeedbackBarActions actions;
    actions.quit = foundation::weakCall(
        &presenter, [](Presenter& self, const ui::BarButtonItem&) { self.actionQuitFeedback(); });
    actions.cleanMemory = foundation::weakCall(&presenter, &Presenter::actionCleanMemory);
    openFeedbackViewController(presenter.feedbackKit.get(), foundation::weakSelf(&presenter),
                               std::move(actions));
}

// The URL-opening callback's work: an untitled plain page with a web view
// filling it, pushed on the feedback navigation controller (when it still
// exists), loading the URL's text as it is.
void pushFeedbackLinkPage(const std::weak_ptr<ui::NavigationController>& navigation,
                          const std::string& url);

// "清除缓存": the shared URL cache emptied (HTTP replies and the web views'
// cached responses).
void removeAllCachedResponses();

}  // namespace app
