// The container's side of sharing: which target a sheet's button posts to,
// with which link, title, text and picture, and what stays set on the share
// client's configuration afterwards.
#include <gtest/gtest.h>

#include "CommandChannelSupport.h"
#include "platform/services/ShareClient.h"

using namespace testing_support;

namespace {

class ShareDispatchTest : public CommandChannelTest {
protected:
    void SetUp() override {
        CommandChannelTest::SetUp();
        root->strShareTitle = "Title";
        root->strShareText = "Text";
        root->strShareLink = "http://a.test/page";
        root->strShareImg = "http://a.test/p.png";
        services::CallRecorder::clear();
    }
    // The record of a post to the target with the text, and the entry and
    // message type the configuration then held.
    static std::string post(const std::string& target, const std::string& text,
                            const std::string& entry) {
        return "share.post([" + target + "], \"" + text +
               "\", resource(1, \"http://a.test/p.png\"), " + target + ": " + entry + ")";
    }
    void tapTarget(int sheet, std::int64_t index) {
        root->nShareFromWhere = sheet;
        services::CallRecorder::clear();
        foundation::Log::clear();
        root->didClickOnImageIndex(index);
    }
};

TEST_F(ShareDispatchTest, EachButtonOfEachSheetPostsToItsTarget) {
    struct Case {
        int sheet;  // nShareFromWhere: 0 content, 1 image
        std::int64_t index;
        std::vector<std::string> posts;
    };
    const std::string link = "link \"http://a.test/page\" ";
    const Case cases[] = {
        // Moments carries the text as its title; the others the title.
        {0, 0, {post("wxtimeline", "Text", link + "title \"Text\" wxMessageType 0")}},
        {0, 1, {post("wxsession", "Text", link + "title \"Title\" wxMessageType 0")}},
        {0, 2, {post("qq", "Text", link + "title \"Title\" qqMessageType 0")}},
        {0, 3, {post("qzone", "Text", link + "title \"Title\"")}},
        {0, 4, {}},
        {0, -1, {}},
        // Image shares: WeChat gets the empty text and an image message.
        {1, 0, {post("wxtimeline", "", "link null title null wxMessageType 2")}},
        {1, 1, {post("wxsession", "", "link null title null wxMessageType 2")}},
        {1, 2, {post("qq", "Text", link + "title \"Title\" qqMessageType 1")}},
        {1, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sheet " << c.sheet << " index " << c.index);
        services::ShareClient::reset();
        tapTarget(c.sheet, c.index);
        EXPECT_EQ(services::CallRecorder::calls(), c.posts);
        // Whatever it did, the index is logged.
        EXPECT_EQ(logCount(std::to_string(static_cast<std::int32_t>(c.index))), 1);
    }
}

TEST_F(ShareDispatchTest, ImageMessageTypesStaySetForLaterShares) {
    tapTarget(1, 1);  // an image to WeChat chat
    tapTarget(0, 0);  // then a page to Moments
    EXPECT_EQ(
        services::CallRecorder::calls(),
        std::vector<std::string>{post(
            "wxtimeline", "Text", "link \"http://a.test/page\" title \"Text\" wxMessageType 2")});

    tapTarget(1, 2);  // an image to QQ
    services::CallRecorder::clear();
    root->shareToQQ();  // then the page's QQ command
    EXPECT_EQ(services::CallRecorder::calls(),
              std::vector<std::string>{post(
                  "qq", "Text", "link \"http://a.test/page\" title \"Title\" qqMessageType 1")});
}

TEST_F(ShareDispatchTest, OnlyAnAnsweredShareIsLogged) {
    for (int code : {200, 500}) {
        SCOPED_TRACE(code);
        services::ShareClient::setPostResponseCode(code);
        tapTarget(0, 1);
        EXPECT_EQ(logCount("分享成功！"), 0);  // the answer comes later
        foundation::RunLoop::main().runPending();
        EXPECT_EQ(logCount("分享成功！"), code == 200 ? 1 : 0);
    }
}

TEST_F(ShareDispatchTest, OneSheetAtATime) {
    root->shareBtnClicked();
    EXPECT_TRUE(root->mbShowingShareTileSheet);
    EXPECT_EQ(root->nShareFromWhere, 0);
    EXPECT_EQ(countOnScreen("ShareTileSheet"), 1u);
    root->shareBtnClicked();
    EXPECT_EQ(countOnScreen("ShareTileSheet"), 1u);

    root->didClickOnCancelButton();
    EXPECT_EQ(logCount("didClickOnCancelButton"), 1);
    EXPECT_TRUE(root->mbShowingShareTileSheet);
    root->disAppear();
    EXPECT_EQ(logCount("disAppear"), 1);
    EXPECT_FALSE(root->mbShowingShareTileSheet);
    root->shareBtnClicked();
    EXPECT_TRUE(root->mbShowingShareTileSheet);
}

// A long press shares the picture that was pressed, as the page's image
// share command shares the picture it names.
TEST_F(ShareDispatchTest, ALongPressSharesThePressedPicture) {
    root->imgURL = "http://a.test/pressed.png";
    root->gesState = 0;
    root->handleLongTouch();
    EXPECT_EQ(imageSheetsOnScreen(), 1u);
    EXPECT_EQ(root->strShareImg, "http://a.test/pressed.png");
    root->didClickOnImageIndex(0);
    ASSERT_EQ(services::CallRecorder::calls().size(), 1u);
    EXPECT_NE(services::CallRecorder::calls()[0].find("resource(1, \"http://a.test/pressed.png\")"),
              std::string::npos);
}

TEST_F(ShareDispatchTest, AContentShareCommandLeavesAnImageSheetOnScreenAsItIs) {
    // The image sheet is up; the page then asks for a content share.
    root->imgURL = "http://a.test/pressed.png";
    root->gesState = 0;
    root->handleLongTouch();
    ASSERT_EQ(imageSheetsOnScreen(), 1u);
    ASSERT_EQ(root->nShareFromWhere, 1);
    foundation::Log::clear();
    EXPECT_FALSE(send(commandURL("app_share_shareFromPage", {{"content", "C"}})));
    EXPECT_TRUE(logHas("app_share_shareFromPage: a share sheet is already up; its kind is kept"));
    EXPECT_EQ(imageSheetsOnScreen(), 1u);
    // Its Moments button still posts an image message, not a content share.
    tapTarget(1, 0);
    ASSERT_EQ(services::CallRecorder::calls().size(), 1u);
    EXPECT_NE(services::CallRecorder::calls()[0].find("wxMessageType 2"), std::string::npos)
        << services::CallRecorder::calls()[0];
}

TEST_F(ShareDispatchTest, ANewWindowOpensOnlyWebPages) {
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "news.html", ""}) {
        SCOPED_TRACE(link);
        EXPECT_FALSE(send(commandURL("app_util_openNewWindow", {{"title", "T"}, {"link", link}})));
        EXPECT_EQ(navigation()->viewControllers().size(), 1u);
    }
    EXPECT_FALSE(
        send(commandURL("app_util_openNewWindow", {{"title", "T"}, {"link", "https://a.test/"}})));
    EXPECT_EQ(navigation()->viewControllers().size(), 2u);
}

// The action-sheet handler no screen uses: its third button saves the image
// sheet's picture or copies the decoded link; the last one does nothing.
TEST_F(ShareDispatchTest, ActionSheetThirdButtonCopiesOrSavesAndTheLastCancels) {
    root->strShareLink = "http%3A%2F%2Fa.test%2Fpage";
    root->nShareFromWhere = 0;
    root->actionSheetClickedButtonAtIndex(2, 4);
    EXPECT_EQ(ui::Pasteboard::general().string(), std::optional<std::string>("http://a.test/page"));
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);

    ui::Pasteboard::general().reset();
    root->actionSheetClickedButtonAtIndex(3, 4);
    EXPECT_FALSE(ui::Pasteboard::general().string());
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);

    // A link that does not decode is not copied.
    root->strShareLink = "%ZZ";
    root->actionSheetClickedButtonAtIndex(2, 4);
    EXPECT_FALSE(ui::Pasteboard::general().string());
}

}  // namespace
