#pragma once
// Shared pieces of the page command channel's tests: command URLs written as
// a page writes them, and the share sheets on screen.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Pasteboard.h"
#include "share/ShareTileSheetBase.h"
#include "web/WebViewController.h"

namespace testing_support {

class CommandChannelTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ui::Pasteboard::general().reset();
        launch();
        root = delegate->mwebVc;
        foundation::Log::clear();
    }
    void TearDown() override {
        for (auto& alert : ui::AlertView::visibleAlerts()) alert->removeFromSuperview();
        root.reset();
        AppTest::TearDown();
    }

    // "qrlncall://NAME?p=" and the JSON, percent-encoded once, as pages
    // write it. A value that must arrive with escapes of its own (for the
    // parameters decoded twice) is written with them in the JSON.
    static std::string commandURL(const std::string& name, const nlohmann::json& params) {
        return "qrlncall://" + name + "?p=" + foundation::percentEncode(params.dump());
    }

    // The page asks its container to load the URL; the container's answer.
    bool send(const std::string& url, ui::NavigationType type = ui::NavigationType::Other) {
        return engineOf(*root).navigate(url, type);
    }
    bool sendTo(app::WebViewController& page, const std::string& url,
                ui::NavigationType type = ui::NavigationType::Other) {
        return engineOf(page).navigate(url, type);
    }

    // Every view of that class in the window's tree.
    std::vector<std::shared_ptr<ui::View>> viewsOnScreen(const std::string& className) const {
        std::vector<std::shared_ptr<ui::View>> found;
        std::function<void(const std::shared_ptr<ui::View>&)> walk =
            [&](const std::shared_ptr<ui::View>& view) {
                if (className == view->className()) found.push_back(view);
                for (const auto& sub : view->subviews()) walk(sub);
            };
        walk(delegate->window);
        return found;
    }
    std::size_t countOnScreen(const std::string& className) const {
        return viewsOnScreen(className).size();
    }
    std::size_t imageSheetsOnScreen() const { return countOnScreen("ShareTileSheet2"); }

    std::shared_ptr<app::WebViewController> root;
};

}  // namespace testing_support
