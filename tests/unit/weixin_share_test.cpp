// WeChat messages through the application's own handler: the thumbnail rule,
// the Moments message, the default link, the placeholder, the page commands
// that send them, and the completion of a share.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "../common/TestPhotos.h"
#include "CommandChannelSupport.h"
#include "WeChatTestSupport.h"
#include "share/WeixinShareHandler.h"

using namespace testing_support;

namespace {

using app::WeixinShareHandler;
using services::WeChatClient;

// A picture of random pixels: its PNG hardly compresses.
std::shared_ptr<graphics::Image> noise(int width, int height) {
    graphics::ImageContext context({static_cast<double>(width), static_cast<double>(height)}, true,
                                   1);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            context.fillRect(
                graphics::Rect::make(x, y, 1, 1),
                graphics::Color::rgb255(random() % 256, random() % 256, random() % 256));
    return context.image();
}

class WeixinShareTest : public CommandChannelTest {
protected:
    void SetUp() override {
        CommandChannelTest::SetUp();
        // Transfers that earlier tests left under way finish first: the
        // global queue's threads are few.
        foundation::GlobalQueue::defaultPriority().waitIdle();
        WeixinShareHandler::resetShared();
    }
    void TearDown() override {
        foundation::GlobalQueue::defaultPriority().waitIdle();
        foundation::RunLoop::main().runPending();
        WeixinShareHandler::resetShared();
        CommandChannelTest::TearDown();
    }
    // The message request that the next send makes (the picture download
    // runs on the global queue first).
    services::SendMessageToWXReq nextMessage(const std::function<void()>& send) {
        WeChatClient::reset();
        WeChatClient::registerApp(app::config().weChatAppId);
        send();
        EXPECT_TRUE(runUntil([] { return WeChatClient::lastMessageRequest().has_value(); }));
        return WeChatClient::lastMessageRequest().value_or(services::SendMessageToWXReq{});
    }
};

TEST(ThumbnailRule, FactorForEncodedSizes) {
    struct Case {
        std::size_t bytes;
        std::optional<double> factor;
    };
    const Case cases[] = {
        {0, std::nullopt},
        {32'000, std::nullopt},
        {32'999, std::nullopt},
        {33'000, 1.0},
        {40'000, 1.0},
        {63'999, 1.0},
        {64'000, std::sqrt(2.0)},
        {95'999, std::sqrt(2.0)},
        {96'000, std::sqrt(3.0)},
        {128'000, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        auto factor = WeixinShareHandler::thumbnailScaleFactor(c.bytes, 32);
        ASSERT_EQ(factor.has_value(), c.factor.has_value());
        if (factor) {
            EXPECT_DOUBLE_EQ(*factor, *c.factor);
        }
    }
}

TEST_F(WeixinShareTest, ThumbnailOfRealPictures) {
    // Small: passed on as it is.
    auto small = noise(20, 20);
    EXPECT_EQ(WeixinShareHandler::scaledImage(small, 32), small);
    // Big: redrawn smaller by the root of the whole quotient, at scale 1.
    auto big = noise(300, 300);
    auto bytes = big->pngData();
    ASSERT_TRUE(bytes);
    std::uint64_t quotient = (bytes->size() / 1000) / 32;
    ASSERT_GE(quotient, 4u);
    auto thumb = WeixinShareHandler::scaledImage(big, 32);
    ASSERT_TRUE(thumb);
    EXPECT_NE(thumb, big);
    EXPECT_EQ(thumb->scale(), 1);
    EXPECT_NEAR(thumb->size().width, 300 / std::sqrt(static_cast<double>(quotient)), 1);
    EXPECT_NEAR(thumb->size().height, 300 / std::sqrt(static_cast<double>(quotient)), 1);
}

TEST_F(WeixinShareTest, WebPageMessages) {
    WeChatApiServer server;
    server.picture = noise(300, 300)->pngData().valueOr("");
    struct Case {
        const char* what;
        bool moments;
        std::string title, text, link, image;
        std::string expectTitle, expectDescription, expectLink;
        int scene;
        bool placeholder;
    };
    const std::string siteRoot = app::config().siteRootURL;
    const Case cases[] = {
        {"chat", false, "T", "X", "http://a.test/p", server.url("/picture"), "T", "X",
         "http://a.test/p", 0, false},
        {"Moments: the text is the title", true, "T", "X", "http://a.test/p",
         server.url("/picture"), "X", "X", "http://a.test/p", 1, false},
        {"empty link: the site's root", false, "T", "X", "", "", "T", "X", siteRoot, 0, true},
        {"Moments, empty link", true, "T", "X", "", "", "X", "X", siteRoot, 1, true},
        {"picture that is none: the placeholder", false, "T", "X", "L", server.url("/nothing"), "T",
         "X", "L", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto handler = WeixinShareHandler::sharedHandler();
        auto message = nextMessage([&] {
            if (c.moments)
                handler->sendLinkContentToFriends(c.title, c.text, c.link, c.image, nullptr);
            else
                handler->sendLinkContent(c.title, c.text, c.link, c.image, nullptr);
        });
        EXPECT_FALSE(message.bText);
        EXPECT_EQ(message.scene, c.scene);
        EXPECT_EQ(message.message.title, c.expectTitle);
        EXPECT_EQ(message.message.description, c.expectDescription);
        auto* page = std::get_if<services::WXWebpageObject>(&message.message.mediaObject);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->webpageUrl, c.expectLink);
        ASSERT_TRUE(message.message.thumbImage);
        if (c.placeholder) {
            EXPECT_EQ(message.message.thumbImage->resourceName(), "weixin_thumb.png");
        } else {
            EXPECT_LT(message.message.thumbImage->size().width, 300);
        }
    }
}

TEST_F(WeixinShareTest, APictureTooLargeToDecodeSendsThePlaceholder) {
    WeChatApiServer server;
    server.picture = test_photos::pngHeaderDeclaring(20000, 20000);
    auto handler = WeixinShareHandler::sharedHandler();
    for (bool image : {false, true}) {
        SCOPED_TRACE(image ? "image message" : "web page message");
        auto message = nextMessage([&] {
            if (image)
                handler->sendImageContent(server.url("/picture"), nullptr);
            else
                handler->sendLinkContent("T", "X", "http://a.test/", server.url("/picture"),
                                         nullptr);
        });
        ASSERT_TRUE(message.message.thumbImage);
        EXPECT_EQ(message.message.thumbImage->resourceName(), "weixin_thumb.png");
        if (image) {
            auto* object = std::get_if<services::WXImageObject>(&message.message.mediaObject);
            ASSERT_TRUE(object);
            // The placeholder's JPEG stands in for the picture.
            auto sent = graphics::Image::fromData(object->imageData);
            ASSERT_TRUE(sent) << sent.error();
            EXPECT_EQ(sent.value()->pixelWidth(),
                      graphics::Image::named("weixin_thumb.png")->pixelWidth());
        }
    }
}

TEST_F(WeixinShareTest, PageCommandsSendWithoutACompletion) {
    auto message = nextMessage([&] {
        send(commandURL("app_share_shareToCircle", {{"title", ""}, {"content", "C"}}));
    });
    EXPECT_EQ(message.scene, 1);
    EXPECT_EQ(message.message.title, "C");
    EXPECT_FALSE(WeixinShareHandler::sharedHandler()->callback);
    message = nextMessage([&] {
        send(commandURL("app_share_shareToWeixin",
                        {{"title", "T"}, {"content", "C"}, {"url", "http://a.test/"}}));
    });
    EXPECT_EQ(message.scene, 0);
    EXPECT_EQ(message.message.title, "T");
    EXPECT_EQ(std::get<services::WXWebpageObject>(message.message.mediaObject).webpageUrl,
              "http://a.test/");
    // WeChat's answer changes nothing.
    ASSERT_TRUE(runUntil([] {
        auto calls = services::CallRecorder::calls();
        return !calls.empty() && calls.back().find("://message?errCode=0") != std::string::npos;
    }));
}

TEST_F(WeixinShareTest, AShareCompletionHearsWeChatsAnswer) {
    for (auto choice : {services::WeChatChoice::Approve, services::WeChatChoice::Deny}) {
        WeChatClient::setAuthorizationChoice(choice);
        std::optional<bool> result;
        WeixinShareHandler::sharedHandler()->sendTextContentToFriends(
            "hello", [&](bool success) { result = success; });
        ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, choice == services::WeChatChoice::Approve);
    }
    auto message = WeChatClient::lastMessageRequest();
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->bText);
    EXPECT_EQ(message->text, "hello");
    EXPECT_EQ(message->scene, 1);
}

TEST_F(WeixinShareTest, RedrawnUprightForEachOrientation) {
    auto source = noise(40, 20);
    struct Case {
        graphics::ImageOrientation orientation;
    };
    for (auto orientation : {graphics::ImageOrientation::Up, graphics::ImageOrientation::Down,
                             graphics::ImageOrientation::Left, graphics::ImageOrientation::Right}) {
        auto drawn = WeixinShareHandler::newScaledImage(*source, orientation, {30, 10},
                                                        app::InterpolationQuality::High);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->pixelWidth(), 30);
        EXPECT_EQ(drawn->pixelHeight(), 10);
    }
    EXPECT_FALSE(WeixinShareHandler::newScaledImage(*source, graphics::ImageOrientation::Up,
                                                    {0, 10}, app::InterpolationQuality::Default));
}

}  // namespace
