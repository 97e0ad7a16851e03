#pragma once
// The search screen opened from the start page of an application launched
// in-process, with the site's root on a local HTTP server that records the
// request targets and answers what the test sets.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "HttpTestSupport.h"
#include "platform/foundation/HTTPClient.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "screens/SearchViewController.h"

namespace testing_support {

class SearchScreenTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        foundation::HTTPClient::clearCache();
        server.routes().Get("/ajax/searchShenqis",
                            [this](const httplib::Request& request, httplib::Response& response) {
                                std::lock_guard lock(mutex_);
                                targets_.push_back(request.target);
                                response.status = replyStatus_;
                                response.set_content(replyBody_, replyType_);
                            });
        server.start();
        app::config().siteRootURL = server.url("/");
    }

    // Launches and taps the start page's search button.
    std::shared_ptr<app::SearchViewController> openSearch() {
        if (!delegate) launch();
        delegate->mwebVc->searchButtonClicked();
        foundation::RunLoop::main().advance(1);  // the push and the keyboard's slide
        auto screen =
            std::dynamic_pointer_cast<app::SearchViewController>(navigation()->topViewController());
        EXPECT_TRUE(screen);
        return screen;
    }

    static void storeHistory(const std::vector<std::string>& keywords) {
        foundation::UserDefaults::standard().setObject(app::SearchViewController::kHistoryKey,
                                                       foundation::UserDefaults::Value(keywords));
    }
    static std::optional<foundation::UserDefaults::Value> storedHistory() {
        return foundation::UserDefaults::standard().objectForKey(
            app::SearchViewController::kHistoryKey);
    }

    // Runs the main loop's posted tasks until the search's reply or failure
    // has been handled (its log line), or a deadline passes.
    static bool waitForSearchEnd(std::size_t endsBefore) {
        for (int i = 0; i < 2000; ++i) {
            foundation::RunLoop::main().runPending();
            if (searchEnds() > endsBefore) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    static std::size_t searchEnds() {
        std::size_t count = 0;
        for (const auto& line : foundation::Log::lines())
            if (line.rfind("search: status=", 0) == 0 ||
                line.rfind("search: the request failed", 0) == 0)
                ++count;
        return count;
    }
    // Presses the search key after typing the keyword, and waits for the end.
    bool search(app::SearchViewController& screen, const std::string& keyword) {
        screen.searchBar->setText(keyword);
        std::size_t before = searchEnds();
        screen.searchBarSearchButtonClicked(*screen.searchBar);
        return waitForSearchEnd(before);
    }

    std::vector<std::string> targets() {
        std::lock_guard lock(mutex_);
        return targets_;
    }

    // Every label text in a view's tree, depth first.
    static std::vector<std::string> texts(const ui::View& view) {
        std::vector<std::string> found;
        if (auto label = dynamic_cast<const ui::Label*>(&view)) found.push_back(label->text());
        for (const auto& sub : view.subviews()) {
            auto more = texts(*sub);
            found.insert(found.end(), more.begin(), more.end());
        }
        return found;
    }
    // The HUDs on the application's last window.
    std::size_t hudCount() const {
        std::size_t count = 0;
        for (const auto& sub : delegate->window->subviews())
            if (std::string(sub->className()) == "ProgressHUD") ++count;
        return count;
    }

    // What the search API answers from now on.
    void answer(std::string body, std::string type = "text/html; charset=utf-8", int status = 200) {
        std::lock_guard lock(mutex_);
        replyBody_ = std::move(body);
        replyType_ = std::move(type);
        replyStatus_ = status;
    }

    LocalHttpServer server;

private:
    std::mutex mutex_;
    int replyStatus_ = 200;
    std::string replyBody_ = R"({"status":1,"data":[]})";
    std::string replyType_ = "text/html; charset=utf-8";
    std::vector<std::string> targets_;
};

}  // namespace testing_support
