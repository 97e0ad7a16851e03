// Every way a web page is opened goes through one rule: only http and https
// addresses with a host load (anything else is logged, nothing loads and no
// empty screen is pushed), no more than the stack's limit of web containers
// stand on the navigation stack, and a new container's web view is made
// related to its opener's, so that they share one web process.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandChannelSupport.h"
#include "platform/ui/TableView.h"
#include "screens/SearchViewController.h"
#include "screens/SettingViewController.h"
#include "shell/RemoteCommands.h"
#include "support/FeedbackFlow.h"

using namespace testing_support;

namespace {

using app::WebViewController;

constexpr double kSettle = 1;  // longer than any push animation

const char* const kNotWebPages[] = {
    "file:///etc/passwd",
    "javascript:alert(document.cookie)",
    "data:text/html,<script>alert(1)</script>",
    "about:blank",
    "http://",
    "https:///no-host",
    "http:relative/path",
    "//127.0.0.1:9/scheme-relative",
    "qrlncall://app_share_refresh",
    "not a url at all",
};

class PageOpeningTest : public CommandChannelTest {
protected:
    std::size_t stackSize() const { return navigation()->viewControllers().size(); }
    std::shared_ptr<ui::ViewController> top() const { return navigation()->topViewController(); }
    static void settle() { foundation::RunLoop::main().advance(kSettle); }

    // One way of opening a page at an address, as its creator does it; who
    // the refusal's log line names, and the container the page opens from
    // (whose web process it shares; none for screens without a container).
    struct Creator {
        const char* who;
        std::function<void(const std::string& address)> open;
    };

    std::vector<Creator> creators() {
        return {
            {"push",
             [this](const std::string& address) {
                 delegate->applicationDidReceiveRemoteNotification(
                     ui::Application::shared(), {{"url", address}, {"title", "T"}});
             }},
            {"app_util_openNewWindow",
             [this](const std::string& address) {
                 auto sender = std::dynamic_pointer_cast<WebViewController>(top());
                 sendTo(*sender,
                        commandURL("app_util_openNewWindow", {{"title", "W"}, {"link", address}}));
             }},
            {"search result", [this](const std::string& address) { tapSearchResult(address); }},
            {"关于我们",
             [this](const std::string& address) {
                 app::config().releaseNotesURL = address;
                 root->abountBtnClicked();
             }},
            {"关于我们",
             [this](const std::string& address) {
                 app::config().releaseNotesURL = address;
                 auto settings = app::SettingViewController::create();
                 navigation()->pushViewController(settings, false);
                 settle();
                 settings->tableView->tapRowAtIndexPath({0, 0});
             }},
        };
    }

    // A search screen pushed on top, showing one result at `address`, whose
    // row is tapped.
    void tapSearchResult(const std::string& address) {
        auto screen = app::SearchViewController::create();
        navigation()->pushViewController(screen, false);
        settle();
        app::SearchResultItem item;
        item.url = address;
        item.title = "R";
        screen->searchArray = {item};
        screen->showFilter = false;
        screen->tableView->reloadData();
        screen->tableView->tapRowAtIndexPath({0, 0});
        // A refused result leaves the screen as it was.
        EXPECT_EQ(screen->searchBar->isHidden(), top() != screen);
    }

    // Takes everything above the start page off the stack.
    void backToStart() {
        while (stackSize() > 1) navigation()->popViewController(false);
        settle();
    }
};

TEST_F(PageOpeningTest, EveryCreatorRefusesWhatIsNoWebPage) {
    const auto all = creators();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& creator = all[i];
        for (const std::string address : kNotWebPages) {
            SCOPED_TRACE(std::string(creator.who) + " #" + std::to_string(i) + ": " + address);
            backToStart();
            foundation::Log::clear();
            const auto engines = engine::ScriptedEngine::live().size();
            creator.open(address);
            settle();
            // Nothing was pushed above the screen the creator stands on
            // (the search and settings screens stay on top of the start).
            EXPECT_FALSE(std::dynamic_pointer_cast<WebViewController>(top()) && stackSize() > 1);
            EXPECT_EQ(engine::ScriptedEngine::live().size(), engines);
            EXPECT_TRUE(logHas(std::string(creator.who) + ": not opening \"" + address +
                               "\": only http and https pages are opened"))
                << testing::PrintToString(foundation::Log::lines());
        }
        // A web page opens, from the start page's web process.
        SCOPED_TRACE(std::string(creator.who) + " #" + std::to_string(i) + ": a web page");
        backToStart();
        creator.open("http://127.0.0.1:9/page.html");
        settle();
        auto page = std::dynamic_pointer_cast<WebViewController>(top());
        ASSERT_TRUE(page);
        ASSERT_NE(page, root);
        EXPECT_EQ(engineOf(*page).loadedURLs(),
                  std::vector<std::string>{"http://127.0.0.1:9/page.html"});
        EXPECT_EQ(engineOf(*page).relatedTo(), engineOf(*root).serial());
    }
}

TEST_F(PageOpeningTest, FeedbackLinksAndOpenPageRefuseWhatIsNoWebPage) {
    std::vector<std::string> journal;
    auto feedback = ui::NavigationController::create(RecordingController::make("root", &journal));
    for (const std::string address : kNotWebPages) {
        SCOPED_TRACE(address);
        foundation::Log::clear();
        app::pushFeedbackLinkPage(feedback, address);
        settle();
        EXPECT_EQ(feedback->viewControllers().size(), 1u);
        EXPECT_TRUE(logHas("feedback link: not opening \"" + address +
                           "\": only http and https pages are opened"));

        EXPECT_EQ(shell::runRemoteCommand("open-page 2 " + address),
                  "error: only http and https pages are opened");
        settle();
        EXPECT_EQ(stackSize(), 1u);
    }
    app::pushFeedbackLinkPage(feedback, "http://127.0.0.1:9/faq.html");
    settle();
    EXPECT_EQ(feedback->viewControllers().size(), 2u);
}

TEST_F(PageOpeningTest, AContainerMadeAnyOtherWayLoadsOnlyWebPages) {
    // A creator that does not come through the door (the plain initialiser,
    // as a future one might): the container itself still refuses.
    for (const std::string address : kNotWebPages) {
        SCOPED_TRACE(address);
        backToStart();
        foundation::Log::clear();
        auto page = WebViewController::create();
        page->url = address;
        navigation()->pushViewController(page, false);
        settle();
        ASSERT_TRUE(page->webView);
        EXPECT_TRUE(engineOf(*page).loadedURLs().empty());
        EXPECT_TRUE(logHas("web container: not opening \"" + address +
                           "\": only http and https pages are opened"));
        // A clicked link of the page is loaded again only when it is a page.
        auto loaded = engineOf(*root).loadedURLs().size();
        foundation::Log::clear();
        send(address, ui::NavigationType::LinkClicked);
        EXPECT_EQ(engineOf(*root).loadedURLs().size(), loaded);
        if (std::string(address).rfind("qrlncall:", 0) != 0) {
            EXPECT_TRUE(logHas("link: not opening \"" + address +
                               "\": only http and https pages are opened"));
        }
    }
}

TEST_F(PageOpeningTest, TheStartPageLoadsOnlyAWebPage) {
    for (const std::string address : {"file:///etc/passwd", "javascript:1", "http://"}) {
        SCOPED_TRACE(address);
        delegate.reset();
        root.reset();
        foundation::Log::clear();
        app::config().siteRootURL = address;
        launch();
        ASSERT_TRUE(delegate->mwebVc->webView);
        EXPECT_TRUE(engineOf(*delegate->mwebVc).loadedURLs().empty());
        EXPECT_TRUE(logHas("web container: not opening \"" + address +
                           "\": only http and https pages are opened"));
    }
}

TEST_F(PageOpeningTest, TheStackStopsAtItsLimitForEveryCreator) {
    const std::size_t limit = WebViewController::kMaxStackedContainers;
    ASSERT_GE(limit, 2u);
    // Windows opened by the page on top, each from the one below it; each
    // new web view is related to its opener's.
    while (stackSize() < limit) {
        auto sender = std::dynamic_pointer_cast<WebViewController>(top());
        ASSERT_TRUE(sender);
        sendTo(*sender, commandURL("app_util_openNewWindow",
                                   {{"title", "W"}, {"link", "http://127.0.0.1:9/w"}}));
        settle();
        auto opened = std::dynamic_pointer_cast<WebViewController>(top());
        ASSERT_NE(opened, sender) << "window " << stackSize() << " was not opened";
        EXPECT_EQ(engineOf(*opened).relatedTo(), engineOf(*sender).serial());
        EXPECT_EQ(opened->opener.lock(), sender);
    }
    const auto full = navigation()->viewControllers();
    const auto engines = engine::ScriptedEngine::live().size();
    const std::string refusal =
        "\"http://127.0.0.1:9/more\": " + std::to_string(limit) + " web pages are open already";

    auto all = creators();
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(std::string(all[i].who) + " #" + std::to_string(i));
        foundation::Log::clear();
        all[i].open("http://127.0.0.1:9/more");
        settle();
        EXPECT_TRUE(logHas(std::string(all[i].who) + ": not opening " + refusal))
            << testing::PrintToString(foundation::Log::lines());
        // The search and settings screens may stay; no container was added.
        std::size_t containers = 0;
        for (const auto& screen : navigation()->viewControllers())
            if (std::dynamic_pointer_cast<WebViewController>(screen)) ++containers;
        EXPECT_EQ(containers, limit);
        while (stackSize() > full.size()) navigation()->popViewController(false);
        settle();
        EXPECT_EQ(engine::ScriptedEngine::live().size(), engines);
    }
    // A page below the top asks as well: refused the same way.
    foundation::Log::clear();
    send(commandURL("app_util_openNewWindow", {{"link", "http://127.0.0.1:9/more"}}));
    settle();
    EXPECT_TRUE(logHas("app_util_openNewWindow: not opening " + refusal));
    EXPECT_EQ(navigation()->viewControllers(), full);
    // The control socket's open-page tells its caller.
    EXPECT_EQ(shell::runRemoteCommand("open-page 2 http://127.0.0.1:9/more"),
              "error: the page was not opened (the log says why)");
    EXPECT_EQ(navigation()->viewControllers(), full);

    // One window closed, one may open again.
    navigation()->popViewController(false);
    settle();
    send(commandURL("app_util_openNewWindow", {{"link", "http://127.0.0.1:9/again"}}));
    settle();
    EXPECT_EQ(stackSize(), limit);
}

TEST_F(PageOpeningTest, PushedAndSearchedPagesShareTheWebProcessOfTheContainerBelow) {
    delegate->applicationDidReceiveRemoteNotification(
        ui::Application::shared(), {{"url", "http://127.0.0.1:9/pushed"}, {"title", "T"}});
    settle();
    auto pushed = std::dynamic_pointer_cast<WebViewController>(top());
    ASSERT_TRUE(pushed && pushed != root);
    EXPECT_EQ(engineOf(*pushed).relatedTo(), engineOf(*root).serial());
    // A search screen on top of the pushed page opens from the topmost
    // container below it.
    tapSearchResult("http://127.0.0.1:9/found");
    settle();
    auto found = std::dynamic_pointer_cast<WebViewController>(top());
    ASSERT_TRUE(found && found != pushed);
    EXPECT_EQ(engineOf(*found).relatedTo(), engineOf(*pushed).serial());
    // An opener that is gone leaves a fresh web view.
    auto orphan = WebViewController::createForPage("http://127.0.0.1:9/o", *root, "test");
    ASSERT_TRUE(orphan);
    orphan->opener.reset();
    navigation()->pushViewController(orphan, false);
    settle();
    EXPECT_EQ(engineOf(*orphan).relatedTo(), 0u);
}

}  // namespace
