#include "platform/services/FeedbackClient.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/CallRecorder.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace services {

namespace {

struct FarSide {
    FeedbackClient::Answer answer = FeedbackClient::Answer::Screen;
    std::string pageURL;
};

FarSide& farSide() {
    static FarSide side;
    return side;
}

std::string compact(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

const char* choiceName(FeedbackClient::Answer answer) {
    switch (answer) {
        case FeedbackClient::Answer::Screen:
            return "ok";
        case FeedbackClient::Answer::Error:
            return "error";
        case FeedbackClient::Answer::ErrorWithoutMessage:
            break;
    }
    return "error-no-msg";
}

}  // namespace

// --- the screen ---------------------------------------------------------------

std::shared_ptr<FeedbackViewController> FeedbackViewController::create(std::string pageURL) {
    std::shared_ptr<FeedbackViewController> screen(new FeedbackViewController());
    screen->pageURL_ = std::move(pageURL);
    return screen;
}

void FeedbackViewController::loadView() {
    // A clear root view: whatever lies behind the bars is the window's.
    setView(ui::View::create(ui::Screen::main().bounds()));
    webView_ = ui::WebView::create(ui::Screen::main().bounds());
    webView_->setDelegate(std::static_pointer_cast<FeedbackViewController>(shared_from_this()));
    view()->addSubview(webView_);
    if (pageURL_.empty()) {
        foundation::Log::write("feedback: no feedback page is set; the screen stays empty");
        return;
    }
    webView_->loadRequest({pageURL_, "GET"});
}

void FeedbackViewController::viewDidLayoutSubviews() {
    if (!webView_) return;
    ui::Rect bounds = view()->bounds();
    double top = 0;
    auto navigation = navigationController();
    if (navigation && !navigation->isNavigationBarHidden()) {
        double barBottom = ui::Screen::main().statusBarHeight() + ui::NavigationBar::kHeight;
        top = std::max(0.0, barBottom - view()->frame().minY());
    }
    webView_->setFrame(
        ui::Rect::make(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
}

bool FeedbackViewController::webViewShouldStartLoadWithRequest(
    ui::WebView&, const foundation::URLRequest& request, ui::NavigationType type) {
    if (type != ui::NavigationType::LinkClicked) return true;
    CallRecorder::record("feedback.openURL(" + request.url + ")");
    // A copy: the block may replace itself or release this screen.
    if (auto open = openURL_)
        open(request.url);
    else
        foundation::Log::write("feedback: a link was followed but no URL-opening callback is set");
    return false;
}

// --- the client ---------------------------------------------------------------

std::shared_ptr<FeedbackClient> FeedbackClient::create(const std::string& appKey) {
    CallRecorder::record("feedback.create(" + appKey + ")");
    return std::shared_ptr<FeedbackClient>(new FeedbackClient(appKey));
}

void FeedbackClient::setEnvironment(int environment) {
    CallRecorder::record("feedback.setEnvironment(" + std::to_string(environment) + ")");
    environment_ = environment;
}

void FeedbackClient::setExtInfo(const Dictionary& info) {
    CallRecorder::record("feedback.setExtInfo(" + compact(info) + ")");
    extInfo_ = info;
}

void FeedbackClient::setCustomUIPlist(const Dictionary& settings) {
    CallRecorder::record("feedback.setCustomUIPlist(" + compact(settings) + ")");
    customUI_ = settings;
}

void FeedbackClient::makeFeedbackViewController(Completion completion) {
    CallRecorder::record("feedback.makeFeedbackViewController()");
    if (!completion) {
        foundation::Log::write("feedback: asked for a screen without a completion; ignored");
        return;
    }
    // The reply does not need the client: it arrives even when the client
    // has been released meanwhile.
    Answer answer = farSide().answer;
    std::string page = farSide().pageURL;
    foundation::RunLoop::main().schedule(kAnswerDelaySeconds, [answer, page, completion] {
        CallRecorder::record(std::string("feedback.answer(") + choiceName(answer) + ")");
        switch (answer) {
            case Answer::Screen:
                completion(FeedbackViewController::create(page), std::nullopt);
                return;
            case Answer::Error: {
                FeedbackError error{1, Dictionary::object()};
                error.userInfo["msg"] = kErrorMessage;
                completion(nullptr, error);
                return;
            }
            case Answer::ErrorWithoutMessage:
                completion(nullptr, FeedbackError{2, Dictionary::object()});
                return;
        }
    });
}

void FeedbackClient::setAnswer(Answer answer) {
    farSide().answer = answer;
}

FeedbackClient::Answer FeedbackClient::answer() {
    return farSide().answer;
}

bool FeedbackClient::setAnswerChoice(const std::string& choice) {
    for (Answer answer : {Answer::Screen, Answer::Error, Answer::ErrorWithoutMessage})
        if (choice == choiceName(answer)) {
            farSide().answer = answer;
            return true;
        }
    return false;
}

void FeedbackClient::setPageURL(const std::string& url) {
    farSide().pageURL = url;
}

std::string FeedbackClient::pageURL() {
    return farSide().pageURL;
}

void FeedbackClient::reset() {
    farSide() = FarSide{};
}

}  // namespace services
