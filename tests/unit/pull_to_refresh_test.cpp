// Pull-to-refresh in a web container: the engine reports a pull past the top
// of the page (as the window's drag or wheel does), the web view's scroll
// view follows it, the header reloads the page and springs back when the
// reload has finished.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "platform/services/SystemSounds.h"
#include "support/DragReloadHeader.h"

using namespace testing_support;

namespace {

class PullToRefreshTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        auto& sounds = services::SystemSounds::shared();
        sounds.setOutputEnabled(false);
        sounds.setPlayRecorder([this](const std::string& path) {
            played.push_back(std::filesystem::path(path).filename().string());
        });
    }
    void TearDown() override {
        services::SystemSounds::shared().setPlayRecorder({});
        AppTest::TearDown();
    }
    std::shared_ptr<app::DragReloadHeader> headerOf(const app::WebViewController& page) {
        return std::dynamic_pointer_cast<app::DragReloadHeader>(
            page.webView->scrollView()->viewWithTag(app::DragReloadHeader::kTag));
    }
    void pull(engine::WebEngine& engine, std::initializer_list<double> distances) {
        engine.client()->enginePullBegan();
        for (double d : distances) engine.client()->enginePullMoved(d);
        engine.client()->enginePullEnded();
    }
    std::vector<std::string> played;
};

TEST_F(PullToRefreshTest, APullPastTheThresholdReloadsThePage) {
    launch();
    auto& root = *delegate->mwebVc;
    auto& engine = engineOf(root);
    engine.finishLoad();
    auto header = headerOf(root);
    ASSERT_TRUE(header);
    auto scroll = root.webView->scrollView();
    EXPECT_TRUE(scroll->clipsToBounds());
    int scrollsBefore = engine.scrollCount();

    engine.client()->enginePullBegan();
    engine.client()->enginePullMoved(40);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(scroll->contentOffset().y, -40);
    // The page moves down in its view by the pull.
    EXPECT_EQ(root.webView->pageFrame().minY(), 40);
    EXPECT_EQ(header->state(), app::DragReloadHeader::Normal);
    engine.client()->enginePullMoved(90);
    EXPECT_EQ(header->state(), app::DragReloadHeader::Ready);
    EXPECT_EQ(played, std::vector<std::string>{"psst1.wav"});
    engine.client()->enginePullEnded();
    EXPECT_EQ(engine.reloadCount(), 0);
    foundation::RunLoop::main().advance(1);
    EXPECT_EQ(engine.reloadCount(), 1);
    EXPECT_EQ(header->state(), app::DragReloadHeader::Loading);
    // Held 60 points down while the page reloads.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -60);
    EXPECT_DOUBLE_EQ(root.webView->pageFrame().minY(), 60);
    EXPECT_DOUBLE_EQ(root.webView->pageFrame().height(), root.webView->frame().height() - 60);

    engine.finishLoad();
    EXPECT_EQ(header->state(), app::DragReloadHeader::Normal);
    EXPECT_EQ(played, (std::vector<std::string>{"psst1.wav", "pop.wav"}));
    EXPECT_DOUBLE_EQ(root.webView->pageFrame().minY(), 60);  // springs back over 0.3 s
    foundation::RunLoop::main().advance(0.3);
    EXPECT_EQ(root.webView->pageFrame().minY(), 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // Offsets above the top of the page never reach the engine's scrolling.
    EXPECT_EQ(engine.scrollCount(), scrollsBefore);
}

TEST_F(PullToRefreshTest, AShortPullOrAFailedReloadLeavesThingsAsTheyWere) {
    launch();
    auto& root = *delegate->mwebVc;
    auto& engine = engineOf(root);
    auto header = headerOf(root);
    pull(engine, {20, 65});
    foundation::RunLoop::main().advance(1);
    EXPECT_EQ(engine.reloadCount(), 0);
    EXPECT_EQ(header->state(), app::DragReloadHeader::Normal);
    EXPECT_EQ(root.webView->pageFrame().minY(), 0);
    EXPECT_TRUE(played.empty());

    // A reload that fails leaves the header loading until a load finishes.
    pull(engine, {70});
    foundation::RunLoop::main().advance(1);
    EXPECT_EQ(engine.reloadCount(), 1);
    engine.failLoad("offline");
    EXPECT_EQ(header->state(), app::DragReloadHeader::Loading);
    engine.finishLoad();
    EXPECT_EQ(header->state(), app::DragReloadHeader::Normal);
}

// While a refresh holds the page down, the engine hears that a new pull
// starts 60 points down; pulls to distances from there move the page from
// where it is held, down and up.
TEST_F(PullToRefreshTest, APullWhileLoadingStartsWhereThePageIsHeld) {
    launch();
    auto& root = *delegate->mwebVc;
    auto& engine = engineOf(root);
    auto* client = engine.client();
    auto scroll = root.webView->scrollView();
    EXPECT_EQ(client->enginePulledDistance(), 0);
    pull(engine, {90});
    foundation::RunLoop::main().advance(1);
    ASSERT_EQ(headerOf(root)->state(), app::DragReloadHeader::Loading);
    EXPECT_DOUBLE_EQ(client->enginePulledDistance(), 60);

    client->enginePullBegan();
    client->enginePullMoved(100);
    EXPECT_DOUBLE_EQ(root.webView->pageFrame().minY(), 100);
    client->enginePullMoved(30);
    EXPECT_DOUBLE_EQ(root.webView->pageFrame().minY(), 30);
    client->enginePullEnded();
    foundation::RunLoop::main().advance(1);
    // Let go above the held 60 points, it rests where it was let go.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, -30);
    EXPECT_DOUBLE_EQ(client->enginePulledDistance(), 30);
    EXPECT_EQ(engine.reloadCount(), 1);

    engine.finishLoad();
    foundation::RunLoop::main().advance(1);
    EXPECT_EQ(client->enginePulledDistance(), 0);
}

// Reports from the engine that arrive without a pull under way change nothing.
TEST_F(PullToRefreshTest, StrayPullReportsAreIgnored) {
    launch();
    auto& root = *delegate->mwebVc;
    auto& engine = engineOf(root);
    engine.client()->enginePullMoved(120);
    engine.client()->enginePullEnded();
    foundation::RunLoop::main().advance(1);
    EXPECT_EQ(root.webView->scrollView()->contentOffset().y, 0);
    EXPECT_EQ(engine.reloadCount(), 0);
    engine.client()->enginePullBegan();
    engine.client()->enginePullMoved(-50);  // pulled back up past the start
    EXPECT_EQ(root.webView->scrollView()->contentOffset().y, 0);
    engine.client()->enginePullMoved(NAN);
    EXPECT_EQ(root.webView->scrollView()->contentOffset().y, 0);
    engine.client()->enginePullEnded();
}

}  // namespace
