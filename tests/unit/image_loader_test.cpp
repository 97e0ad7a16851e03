// The image loader against a real server on 127.0.0.1: a picture fills its
// view later, on the main loop; the memory cache answers the second time
// without a transfer until the HTTP client's cache is cleared; a view asked
// for a second address shows only the last; bad bytes and error statuses
// leave the view as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HttpTestSupport.h"
#include "TestSupport.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPClient.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"

using foundation::RunLoop;
using testing_support::LocalHttpServer;
using ui::ImageLoader;

namespace {

constexpr double kDeadline = 30;

// A PNG of w by h pixels in one colour.
std::string pngOf(int w, int h, double red) {
    graphics::ImageContext context({static_cast<double>(w), static_cast<double>(h)}, true, 1);
    cairo_set_source_rgb(context.cr(), red, 0, 0);
    cairo_paint(context.cr());
    return context.image()->pngData().value();
}

class ImageLoaderTest : public testing_support::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        RunLoop::main().useRealClock();
        foundation::HTTPClient::clearCache();
        server.serve("/red.png", pngOf(4, 3, 1), "image/png");
        server.serve("/black.png", pngOf(2, 2, 0), "image/png");
        server.serve("/junk.png", "not a picture", "image/png");
        server.serve("/missing.png", "gone", "text/plain", 404);
        server.start();
    }
    void TearDown() override {
        waitUntilIdle();
        PlatformTest::TearDown();
    }
    static void waitUntilIdle() {
        EXPECT_TRUE(
            RunLoop::main().run(kDeadline, [] { return ImageLoader::pendingCount() == 0; }));
    }
    LocalHttpServer server;
};

TEST_F(ImageLoaderTest, APictureArrivesLaterAndIsKept) {
    auto view = ui::ImageView::create(ui::Rect::make(0, 0, 40, 40));
    ImageLoader::setImageWithURL(view, server.url("/red.png"));
    EXPECT_FALSE(view->image()) << "filled within the call";
    waitUntilIdle();
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->pixelWidth(), 4);
    EXPECT_EQ(view->image()->pixelHeight(), 3);
    EXPECT_EQ(server.hits(), 1);

    // A second view of the same address: from memory, at once.
    auto again = ui::ImageView::create(ui::Rect::make(0, 0, 40, 40));
    ImageLoader::setImageWithURL(again, server.url("/red.png"));
    EXPECT_EQ(again->image(), view->image());
    EXPECT_EQ(server.hits(), 1);

    // Clearing the HTTP client's cache forgets the pictures too.
    foundation::HTTPClient::clearCache();
    EXPECT_EQ(ImageLoader::cachedImageCount(), 0u);
    auto third = ui::ImageView::create(ui::Rect::make(0, 0, 40, 40));
    ImageLoader::setImageWithURL(third, server.url("/red.png"));
    waitUntilIdle();
    EXPECT_TRUE(third->image());
    EXPECT_EQ(server.hits(), 2);
}

TEST_F(ImageLoaderTest, TheLastAddressAskedForWins) {
    auto view = ui::ImageView::create(ui::Rect::make(0, 0, 40, 40));
    ImageLoader::setImageWithURL(view, server.url("/red.png"));
    ImageLoader::setImageWithURL(view, server.url("/black.png"));
    waitUntilIdle();
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->pixelWidth(), 2);
}

TEST_F(ImageLoaderTest, FailuresLeaveTheViewAsItWas) {
    for (const char* path : {"/junk.png", "/missing.png"}) {
        SCOPED_TRACE(path);
        foundation::Log::clear();
        auto view = ui::ImageView::create(ui::Rect::make(0, 0, 40, 40));
        ImageLoader::setImageWithURL(view, server.url(path));
        waitUntilIdle();
        EXPECT_FALSE(view->image());
        EXPECT_EQ(ImageLoader::cachedImage(server.url(path)), nullptr);
    }
}

TEST_F(ImageLoaderTest, AViewGoneBeforeThePictureIsLeftAlone) {
    auto view = ui::ImageView::create(ui::Rect::make(0, 0, 40, 40));
    ImageLoader::setImageWithURL(view, server.url("/red.png"));
    view.reset();
    waitUntilIdle();
    // The picture is still kept for the next view that wants it.
    EXPECT_TRUE(ImageLoader::cachedImage(server.url("/red.png")));
}

}  // namespace
