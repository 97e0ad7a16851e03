#include "support/FeedbackFlow.h"

#include <ctime>
#include <optional>
#include <vector>

#include "app/AppConfig.h"
#include "platform/foundation/Log.h"
#include "platform/ui/MessageBar.h"
#include "platform/ui/URLCache.h"
#include "platform/ui/WebView.h"
#include "support/ImageHelpers.h"
#include "support/WebAddress.h"

namespace app {

namespace {

// A plain screen holding one web view that keeps filling it, as a web view
// with flexible width and height (autoresizing mask 18) does when the
// navigation controller fits the screen under its bar.
class FeedbackLinkPage : public ui::ViewController {
public:
    static std::shared_ptr<FeedbackLinkPage> create() {
        return std::shared_ptr<FeedbackLinkPage>(new FeedbackLinkPage());
    }
    void addFlexibleSubview(const std::shared_ptr<ui::View>& subview) {
        view()->addSubview(subview);
        flexible_.push_back(subview);
    }
    void viewDidLayoutSubviews() override {
        ui::Rect bounds = view()->bounds();
        for (const auto& weak : flexible_)
            if (auto subview = weak.lock()) subview->setFrame({{0, 0}, bounds.size});
    }

private:
    FeedbackLinkPage() = default;
    std::vector<std::weak_ptr<ui::View>> flexible_;
};

}  // namespace

std::string currentDateDescription() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

nlohmann::ordered_json feedbackExtInfo(const std::string& loginTime) {
    nlohmann::ordered_json info = nlohmann::ordered_json::object();
    info["loginTime"] = loginTime;
    info["visitPath"] = "登陆->关于->反馈";
    info["应用自定义扩展信息"] = "开发者可以根据需要设置不同的自定义信息，方便在反馈系统中查看";
    return info;
}

nlohmann::ordered_json feedbackCustomUISettings() {
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();
    settings["testKey1"] = "<font color=\"#FC8C19\">\"反馈\"</font> & 'quote'";
    settings["testKey2"] = "<b>\"示例\"</b> <i>'值'</i> <br/> \\\"转义\\\"";
    return settings;
}

std::shared_ptr<services::FeedbackClient> makeFeedbackClient(const std::string& appKey,
                                                             std::int32_t environment) {
    auto kit = services::FeedbackClient::create(appKey);
    kit->setEnvironment(environment);
    kit->setExtInfo(feedbackExtInfo(currentDateDescription()));
    kit->setCustomUIPlist(feedbackCustomUISettings());
    return kit;
}

void openFeedbackViewController(services::FeedbackClient* kit,
                                std::weak_ptr<ui::ViewController> presenter,
                                FeedbackBarActions actions) {
    if (!kit) {
        foundation::Log::write("feedback: no feedback client is set up; nothing to open");
        return;
    }
    kit->makeFeedbackViewController(
        [presenter = std::move(presenter), actions = std::move(actions)](
            std::shared_ptr<services::FeedbackViewController> screen,
            std::optional<services::FeedbackError> error) {
            if (!screen) {
                std::string message = kFeedbackFailureText;
                if (error) {
                    auto msg = error->userInfo.find("msg");
                    if (msg != error->userInfo.end() && msg->is_string())
                        message = msg->get<std::string>();
                }
                ui::MessageBar::sharedMessageBar().showMessageWithTitle(
                    message, std::nullopt, ui::MessageBarMessageType::Error);
                return;
            }
            screen->setTitle(kFeedbackScreenTitle);
            screen->navigationItem().setTitle(std::string(kFeedbackScreenTitle));
            auto navigation = ui::NavigationController::create(screen);
            if (auto owner = presenter.lock()) owner->presentViewController(navigation, true);

            auto& item = screen->navigationItem();
            auto quit = ui::BarButtonItem::create(kFeedbackQuitTitle, ui::BarButtonItemStyle::Plain,
                                                  actions.quit);
            item.setLeftBarButtonItem(quit);
            navigation->navigationBar()->setBackgroundImage(
                imageWithSolidColor(config().navigationBarColor));
            auto clean = ui::BarButtonItem::create(
                kFeedbackCleanTitle, ui::BarButtonItemStyle::Plain, actions.cleanMemory);
            item.setRightBarButtonItem(clean);
            clean->setTintColor(ui::Color::black());
            quit->setTintColor(ui::Color::black());

            std::weak_ptr<ui::NavigationController> weakNavigation = navigation;
            screen->setOpenURLBlock([weakNavigation](const std::string& url) {
                pushFeedbackLinkPage(weakNavigation, url);
            });
        });
}

void pushFeedbackLinkPage(const std::weak_ptr<ui::NavigationController>& navigation,
                          const std::string& url) {
    // The link comes from a remote page and opens in a fresh top-level
    // view, outside the engine's own rules for what a page may open: the
    // web containers' rule holds here too.
    if (!admitWebAddress(url, "feedback link")) return;
    auto page = FeedbackLinkPage::create();
    auto webView = ui::WebView::create(page->view()->bounds());
    page->addFlexibleSubview(webView);
    if (auto owner = navigation.lock()) owner->pushViewController(page, true);
    webView->loadRequest({url, "GET"});
}

void removeAllCachedResponses() {
    ui::URLCache::sharedURLCache().removeAllCachedResponses();
}

}  // namespace app
