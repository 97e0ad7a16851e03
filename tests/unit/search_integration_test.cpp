// The search screen against the demo site's search API over real HTTP on
// 127.0.0.1: the signature checks out and the results are listed with their
// pictures, a tap opens the result's page in layout 2; an error status, a
// body that is no JSON and a keyword split at its ampersand end in the
// no-result view.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "DemoServer.h"
#include "SearchService.h"
#include "SearchTestSupport.h"
#include "platform/ui/ImageLoader.h"
#include "web/WebViewController.h"

using namespace testing_support;

namespace {

class SearchAgainstDemoTest : public SearchScreenTest {
protected:
    void SetUp() override {
        SearchScreenTest::SetUp();
        ASSERT_TRUE(demoServer.start()) << demoServer.error();
        app::config().siteRootURL = demoServer.rootURL();
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(demoServer.port()); }
    demo::DemoServer demoServer;
};

TEST_F(SearchAgainstDemoTest, ResultsAreListedWithTheirPicturesAndATapOpensThePage) {
    auto screen = openSearch();
    ASSERT_TRUE(search(*screen, "神器"));
    ASSERT_FALSE(screen->showFilter);
    ASSERT_EQ(screen->searchArray.size(), 6u);
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 6);
    EXPECT_EQ(screen->searchArray[0].title, "手电筒神器");
    EXPECT_EQ(texts(*screen->tableView->cellForRowAtIndexPath({0, 0})),
              (std::vector<std::string>{"手电筒神器", "一键打开手电筒，夜里找东西不再难"}));
    // The pictures arrive from the demo site.
    auto picture = std::dynamic_pointer_cast<ui::ImageView>(
        screen->tableView->cellForRowAtIndexPath({0, 0})->contentView()->subviews()[0]);
    ASSERT_TRUE(picture);
    for (int i = 0; i < 2000 && !picture->image(); ++i) {
        foundation::RunLoop::main().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(picture->image());
    EXPECT_EQ(picture->image()->pixelWidth(), 160);

    // Letter case does not matter to the demo either.
    ASSERT_TRUE(search(*screen, "CAMERA"));
    ASSERT_EQ(screen->searchArray.size(), 1u);
    screen->tableView->tapRowAtIndexPath({0, 0});
    foundation::RunLoop::main().advance(1);
    auto page =
        std::dynamic_pointer_cast<app::WebViewController>(navigation()->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->nTitleType, 2);
    EXPECT_EQ(page->url, "http://" + host() + "/search/camera.html");
    EXPECT_EQ(page->strTitle, "Quorlin Camera 相机");
}

TEST_F(SearchAgainstDemoTest, ErrorStatusNoJsonAndASplitKeywordShowTheNoResultView) {
    auto screen = openSearch();
    struct Case {
        const char* keyword;
        const char* logged;  // how the reply ended
    };
    const Case cases[] = {
        {"error", "search: status=0"},
        {"nojson", "search: the request failed"},
        // The demo sees "a" and a signature made over "a&b": status -1.
        {"a&b", "search: status=-1"},
        {"不存在的东西", "search: status=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        foundation::Log::clear();
        ASSERT_TRUE(search(*screen, c.keyword));
        bool logged = false;
        for (const auto& line : foundation::Log::lines())
            logged = logged || line.rfind(c.logged, 0) == 0;
        EXPECT_TRUE(logged);
        ASSERT_TRUE(screen->notReasultView);
        EXPECT_EQ(screen->notReasultView->superview(), screen->view());
        EXPECT_TRUE(screen->tableView->isHidden());
        EXPECT_TRUE(screen->searchArray.empty());
    }
}

TEST(DemoSearchServiceTest, TheSignatureIsCheckedAndTheStatusIsAText) {
    std::string type;
    auto good = nlohmann::json::parse(
        demo::SearchService::reply("h:1", "咖啡", app::searchSignature("咖啡"), type));
    EXPECT_EQ(type, "text/html; charset=utf-8");
    EXPECT_EQ(good["status"], "1");
    ASSERT_EQ(good["data"].size(), 1u);
    EXPECT_EQ(good["data"][0]["url"], "http://h:1/search/cafe.html");
    EXPECT_EQ(good["data"][0]["headImg"], "http://h:1/search/cafe.png");
    auto bad = nlohmann::json::parse(demo::SearchService::reply("h:1", "咖啡", "0000", type));
    EXPECT_EQ(bad["status"], -1);
    EXPECT_FALSE(bad.contains("data"));
}

}  // namespace
