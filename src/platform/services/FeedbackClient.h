#pragma once
// Stand-in for the feedback service's client: made with the application's
// key, given an environment, extra information and custom UI settings, it
// makes the service's feedback screen and answers, once, through a
// completion on a later turn of the main loop (as the service's round trip
// does): with the screen, or with an error whose user information may carry
// a message under "msg".
//
// The far side is played here: the screen shows the feedback page that
// setPageURL names (a page of the demo site); which answer comes is chosen
// by setAnswer (`--feedback ok|error|error-no-msg`, tests). The answer
// comes whether or not the client still exists, as a reply in flight does.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace services {

// The service's screen: its page in a web view that fills it below the bars. A link the
// user follows inside it is not loaded there: the URL's text goes to the
// URL-opening callback.
class FeedbackViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    using OpenURLBlock = std::function<void(const std::string& url)>;

    static std::shared_ptr<FeedbackViewController> create(std::string pageURL);
    void loadView() override;
    // The page starts below a navigation bar that lies over the screen (a
    // translucent one), as the platform's top layout guide places it.
    void viewDidLayoutSubviews() override;

    void setOpenURLBlock(OpenURLBlock block) { openURL_ = std::move(block); }
    bool hasOpenURLBlock() const { return static_cast<bool>(openURL_); }
    const std::string& pageURL() const { return pageURL_; }
    std::shared_ptr<ui::WebView> webView() const { return webView_; }

    bool webViewShouldStartLoadWithRequest(ui::WebView& webView,
                                           const foundation::URLRequest& request,
                                           ui::NavigationType type) override;

private:
    FeedbackViewController() = default;
    std::string pageURL_;
    OpenURLBlock openURL_;
    std::shared_ptr<ui::WebView> webView_;
};

struct FeedbackError {
    int code = 0;
    nlohmann::ordered_json userInfo = nlohmann::ordered_json::object();
};

class FeedbackClient {
public:
    enum class Answer { Screen, Error, ErrorWithoutMessage };
    // How long the service takes to answer.
    static constexpr double kAnswerDelaySeconds = 0.3;
    // The message an error answer carries under "msg".
    static constexpr const char* kErrorMessage = "反馈服务暂不可用（演示）";

    using Dictionary = nlohmann::ordered_json;
    using Completion = std::function<void(std::shared_ptr<FeedbackViewController> screen,
                                          std::optional<FeedbackError> error)>;

    static std::shared_ptr<FeedbackClient> create(const std::string& appKey);

    const std::string& appKey() const { return appKey_; }
    void setEnvironment(int environment);
    int environment() const { return environment_; }
    void setExtInfo(const Dictionary& info);
    const Dictionary& extInfo() const { return extInfo_; }
    void setCustomUIPlist(const Dictionary& settings);
    const Dictionary& customUIPlist() const { return customUI_; }

    // Main thread. The completion runs once, on the main loop, after
    // kAnswerDelaySeconds.
    void makeFeedbackViewController(Completion completion);

    // --- the far side ---------------------------------------------------
    static void setAnswer(Answer answer);
    static Answer answer();
    // "ok", "error" or "error-no-msg"; false (nothing changed) otherwise.
    static bool setAnswerChoice(const std::string& choice);
    static void setPageURL(const std::string& url);
    static std::string pageURL();
    // Tests: the screen answer and no page.
    static void reset();

private:
    explicit FeedbackClient(std::string appKey) : appKey_(std::move(appKey)) {}
    std::string appKey_;
    int environment_ = 0;
    Dictionary extInfo_ = Dictionary::object();
    Dictionary customUI_ = Dictionary::object();
};

}  // namespace services
