// The picture upload's plain pieces: the upright redraw by orientation code,
// the EXIF orientation of photos, the size factor and crop box, the redraw
// decision after a crop, the multipart body and the reply call.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "../common/TestPhotos.h"
#include "TestSupport.h"
#include "platform/graphics/Image.h"
#include "web/UploadCropPlan.h"
#include "web/UploadRequest.h"
#include "web/WebViewController.h"

namespace {

using app::WebViewController;
using graphics::Color;
using graphics::ImageOrientation;

// A stored picture of 40 by 20 pixels: red left column, blue right column.
std::shared_ptr<graphics::Image> storedPicture(ImageOrientation orientation) {
    graphics::ImageContext context({40, 20}, true, 1);
    context.fillRect(graphics::Rect::make(0, 0, 40, 20), Color::rgb(0, 1, 0));
    context.fillRect(graphics::Rect::make(0, 0, 4, 20), Color::rgb(1, 0, 0));
    context.fillRect(graphics::Rect::make(36, 0, 4, 20), Color::rgb(0, 0, 1));
    auto image = context.image();
    return graphics::Image::fromSurface(image->surface(), 1, orientation);
}

// Which stored edge (red "left", blue "right") lies along an edge of the
// upright picture, read in the middle of that edge.
std::string colourAt(const graphics::Image& image, int x, int y) {
    Color c = image.pixelAt(x, y);
    if (c.red > 0.7 && c.green < 0.3 && c.blue < 0.3) return "red";
    if (c.blue > 0.7 && c.red < 0.3 && c.green < 0.3) return "blue";
    if (c.green > 0.7 && c.red < 0.3 && c.blue < 0.3) return "green";
    return "other";
}

struct Edges {
    std::string top, bottom, left, right;
    bool operator==(const Edges&) const = default;
};

Edges edgesOf(const graphics::Image& image) {
    int w = image.pixelWidth(), h = image.pixelHeight();
    return {colourAt(image, w / 2, 0), colourAt(image, w / 2, h - 1), colourAt(image, 0, h / 2),
            colourAt(image, w - 1, h / 2)};
}

std::ostream& operator<<(std::ostream& out, const Edges& e) {
    return out << "top " << e.top << ", bottom " << e.bottom << ", left " << e.left << ", right "
               << e.right;
}

}  // namespace

TEST(UploadPictures, EachOrientationCodeIsRedrawnUprightAtItsDisplayedSize) {
    struct Case {
        ImageOrientation orientation;
        int code;
        double shownWidth, shownHeight;
        Edges edges;  // where the stored red and blue columns end up
    };
    const Case cases[] = {
        {ImageOrientation::Up, 0, 40, 20, {"green", "green", "red", "blue"}},
        {ImageOrientation::Down, 1, 40, 20, {"green", "green", "blue", "red"}},
        // Turned a quarter anticlockwise: the stored left edge goes down.
        {ImageOrientation::Left, 2, 20, 40, {"blue", "red", "green", "green"}},
        // Turned a quarter clockwise: the stored left edge goes up.
        {ImageOrientation::Right, 3, 20, 40, {"red", "blue", "green", "green"}},
        // The mirrored ones are drawn as stored, stretched to the size.
        {ImageOrientation::UpMirrored, 4, 40, 20, {"green", "green", "red", "blue"}},
        {ImageOrientation::DownMirrored, 5, 40, 20, {"green", "green", "red", "blue"}},
        {ImageOrientation::LeftMirrored, 6, 20, 40, {"green", "green", "red", "blue"}},
        {ImageOrientation::RightMirrored, 7, 20, 40, {"green", "green", "red", "blue"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("orientation code " + std::to_string(c.code));
        auto picture = storedPicture(c.orientation);
        EXPECT_EQ(static_cast<int>(picture->orientation()), c.code);
        EXPECT_EQ(picture->size().width, c.shownWidth);
        EXPECT_EQ(picture->size().height, c.shownHeight);
        auto upright = WebViewController::scaledImage(*picture, picture->size(), 0);
        ASSERT_TRUE(upright);
        EXPECT_EQ(upright->orientation(), ImageOrientation::Up);
        EXPECT_EQ(upright->scale(), 1);
        EXPECT_EQ(upright->pixelWidth(), c.shownWidth);
        EXPECT_EQ(upright->pixelHeight(), c.shownHeight);
        EXPECT_EQ(edgesOf(*upright), c.edges);
    }
}

TEST(UploadPictures, TheCanvasHasNoAlphaAndWholePixels) {
    auto picture = storedPicture(ImageOrientation::Up);
    struct Case {
        double width, height;
        int pixelWidth, pixelHeight;  // 0: no picture
    };
    const Case cases[] = {
        {300, 150, 300, 150}, {299.99997, 150.5, 299, 150},  // cut, not rounded
        {0.5, 10, 0, 0},      {-3, 10, 0, 0},
        {NAN, 10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height));
        cairo_surface_t* bitmap =
            WebViewController::newScaledImage(picture->surface(), 0, {c.width, c.height}, 0);
        if (c.pixelWidth == 0) {
            EXPECT_EQ(bitmap, nullptr);
            continue;
        }
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(cairo_image_surface_get_format(bitmap), CAIRO_FORMAT_RGB24);
        EXPECT_EQ(cairo_image_surface_get_width(bitmap), c.pixelWidth);
        EXPECT_EQ(cairo_image_surface_get_height(bitmap), c.pixelHeight);
        cairo_surface_destroy(bitmap);
    }
    EXPECT_EQ(WebViewController::newScaledImage(nullptr, 0, {10, 10}, 0), nullptr);
    EXPECT_EQ(WebViewController::scaledImage(*picture, {0, 0}, 0), nullptr);
}

TEST(UploadPictures, ExifOrientationOfAPhotoGivesItsCode) {
    struct Case {
        int exif;
        int code;
        double shownWidth, shownHeight;
    };
    // Stored 64 by 32.
    const Case cases[] = {
        {0, 0, 64, 32}, {1, 0, 64, 32}, {2, 4, 64, 32}, {3, 1, 64, 32}, {4, 5, 64, 32},
        {5, 6, 32, 64}, {6, 3, 32, 64}, {7, 7, 32, 64}, {8, 2, 32, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("EXIF orientation " + std::to_string(c.exif));
        auto photo = graphics::Image::fromData(test_photos::jpegPhoto(64, 32, c.exif));
        ASSERT_TRUE(photo) << photo.error();
        EXPECT_EQ(static_cast<int>((*photo)->orientation()), c.code);
        EXPECT_EQ((*photo)->size().width, c.shownWidth);
        EXPECT_EQ((*photo)->size().height, c.shownHeight);
    }
}

TEST(UploadCropPlan, SizeFactorOutputWidthAndCropBox) {
    struct Case {
        std::uint64_t width, height;
        double scale;
        float factor;
        double outputWidth, boxWidth, boxHeight;
    };
    const float f291 = 300.0f / 291, f299 = 300.0f / 299;
    const Case cases[] = {
        {100, 50, 2, 3.0f, 300, 150, 75},
        {291, 100, 2, f291, static_cast<double>(f291 * 291.0f),
         static_cast<double>(f291 * 291.0f) / 2, static_cast<double>(f291 * 100.0f) / 2},
        {299, 299, 2, f299, static_cast<double>(f299 * 299.0f),
         static_cast<double>(f299 * 299.0f) / 2, static_cast<double>(f299 * 299.0f) / 2},
        {300, 150, 2, 1.0f, 300, 150, 75},
        {600, 300, 2, 1.0f, 600, 300, 150},
        {600, 300, 3, 1.0f, 600, 200, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height) + " at scale " +
                     std::to_string(c.scale));
        auto plan = app::uploadCropPlan(c.width, c.height, c.scale);
        EXPECT_EQ(plan.factor, c.factor);
        EXPECT_EQ(plan.outputWidth, c.outputWidth);
        EXPECT_EQ(plan.boxWidth, c.boxWidth);
        EXPECT_EQ(plan.boxHeight, c.boxHeight);
        // The crop comes out at the asked width, or about 300 when less is asked.
        EXPECT_NEAR(plan.outputWidth, c.width < 300 ? 300 : static_cast<double>(c.width), 1e-3);
    }
    // Single precision shows: 291 asked gives 299.99997, not 300.
    EXPECT_NEAR(app::uploadCropPlan(291, 100, 2).outputWidth, 299.99997, 1e-5);
    EXPECT_LT(app::uploadCropPlan(291, 100, 2).outputWidth, 300);
}

TEST(UploadCropPlan, RedrawDecisionAfterTheCrop) {
    struct Case {
        const char* what;
        double pixelWidth, pixelHeight, askedWidth, askedHeight;
        float factor;
        bool redraw;
    };
    const Case cases[] = {
        {"larger than asked", 640, 320, 600, 300, 1, false},
        {"as asked", 600, 300, 600, 300, 1, false},
        {"one row short", 600, 299, 600, 300, 1, true},
        {"narrower", 599, 300, 600, 300, 1, true},
        {"a square crop, wide ask", 600, 600, 600, 300, 1, false},
        {"a square crop, tall ask", 600, 600, 600, 800, 1, true},
        {"asked under 300, crop larger", 300, 150, 100, 50, 3, true},
        {"asked 299", 300, 300, 299, 299, 300.0f / 299, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::uploadCropNeedsRedraw(c.pixelWidth, c.pixelHeight, c.askedWidth,
                                             c.askedHeight, c.factor),
                  c.redraw);
    }
}

TEST(UploadCropPlan, AskedSizesWhosePicturesWouldBeTooLargeAreRefused) {
    struct Case {
        const char* what;
        std::uint64_t width, height;
        bool refused;
    };
    const Case cases[] = {
        {"the usual small ask", 100, 50, false},
        {"300 by 150", 300, 150, false},
        {"600 by 300", 600, 300, false},
        {"a phone screen", 750, 1334, false},
        {"a 12-megapixel photo", 4032, 3024, false},
        {"1 by 27: a crop of 300 by 8100", 1, 27, false},
        {"1 by 28: a crop of 300 by 8400", 1, 28, true},
        {"8192 wide, tall enough for the side", 8192, 1, true},  // upright: 8192 by 10923
        {"5477 by 1: upright 5477 by 7303, under 40 million", 5477, 1, false},
        {"5478 by 1: upright just over 40 million", 5478, 1, true},
        {"4000 by 8192", 4000, 8192, false},
        {"4000 by 8193", 4000, 8193, true},
        {"5000 by 8000: 40 million", 5000, 8000, false},
        {"5001 by 8000", 5001, 8000, true},
        {"8000 by 8000", 8000, 8000, true},
        {"32767 by 32767", 32767, 32767, true},
        {"a huge width", 2147483647, 300, true},
        {"a huge height", 300, 2147483647, true},
        {"1 by 2147483647", 1, 2147483647, true},
        {"2147483647 by 1", 2147483647, 1, true},
        {"both huge", 2147483647, 2147483647, true},
        {"beyond 32 bits", std::uint64_t{1} << 40, 300, true},
        {"no crop: one size 0", 2147483647, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto why = app::uploadSizeRefusal(c.width, c.height);
        EXPECT_EQ(why.has_value(), c.refused) << why.value_or("");
        if (why) {
            EXPECT_NE(why->find("8192 pixels a side and 40000000 pixels"), std::string::npos);
        }
    }
}

TEST(UploadRequestBody, BytesAsTheServerReadsThem) {
    const std::string boundary = app::kUploadBoundary;
    ASSERT_EQ(boundary.size(), 56u);
    EXPECT_EQ(boundary.find_first_not_of('-'), 27u);
    EXPECT_EQ(app::uploadContentType(), "multipart/form-data; boundary=" + boundary);

    const std::string jpeg("\xff\xd8\xff\xe0 JPEG \r\n--\0 bytes\xff\xd9", 22);
    const std::string body = app::uploadRequestBody("pic", jpeg);
    const std::string expected = "\r\n--" + boundary +
                                 "\r\n"
                                 "Content-Disposition: form-data; name=\"name\"\r\n\r\n"
                                 "pic"
                                 "\r\n--" +
                                 boundary +
                                 "\r\n"
                                 "Content-Disposition: form-data; name=\"pic\"; "
                                 "filename=\"upload.jpg\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n" +
                                 jpeg + "\r\n--" + boundary + "--\r\n";
    EXPECT_EQ(body, expected);
    EXPECT_EQ(body.substr(0, 2), "\r\n");
    // Each boundary line: 29 hyphens, then the digits; two lines and the
    // closing delimiter, whatever the picture's bytes hold.
    const std::string line = "\r\n" + std::string(29, '-') + boundary.substr(27);
    std::vector<std::size_t> lines;
    for (std::size_t at = body.find(line); at != std::string::npos; at = body.find(line, at + 1))
        lines.push_back(at);
    const std::size_t second =
        62 + std::string("Content-Disposition: form-data; name=\"name\"\r\n\r\n").size() + 3;
    EXPECT_EQ(lines, (std::vector<std::size_t>{0, second, body.size() - 64}));
    EXPECT_EQ(body.substr(body.size() - boundary.size() - 8), "\r\n--" + boundary + "--\r\n");
}

TEST(UploadRequestBody, NamesAreEscapedAsBrowsersDoSoTheBodyKeepsItsTwoParts) {
    const std::string boundary = app::kUploadBoundary;
    const std::string delimiter = "\r\n--" + boundary;
    struct Case {
        const char* what;
        std::string name;
        std::string written;
    };
    const Case cases[] = {
        {"plain", "pic", "pic"},
        {"a double quote", "a\"b", "a%22b"},
        {"CR", "a\rb", "a%0Db"},
        {"LF", "a\nb", "a%0Ab"},
        {"CR LF", "a\r\nb", "a%0D%0Ab"},
        {"a percent sign, left alone as browsers do", "a%22b%", "a%22b%"},
        {"other text as it is", "图 片;=\t'\\", "图 片;=\t'\\"},
        {"a header smuggled in", "pic\"\r\nContent-Type: text/html\r\nX: \"",
         "pic%22%0D%0AContent-Type: text/html%0D%0AX: %22"},
        {"a whole part smuggled in",
         "pic\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"admin\"\r\n\r\n1",
         "pic%0D%0A--" + boundary +
             "%0D%0AContent-Disposition: form-data; name=%22admin%22%0D%0A%0D%0A1"},
    };
    const std::string jpeg("\xff\xd8\xff\xe0 JPEG \xff\xd9", 12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string body = app::uploadRequestBody(c.name, jpeg);
        // The same bytes in both places; the rest as before.
        EXPECT_EQ(body, delimiter + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n" +
                            c.written + delimiter + "\r\nContent-Disposition: form-data; name=\"" +
                            c.written +
                            "\"; filename=\"upload.jpg\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\n" +
                            jpeg + delimiter + "--\r\n");
        // Two boundary lines and the closing delimiter, nothing more.
        std::size_t delimiters = 0;
        for (std::size_t at = body.find(delimiter); at != std::string::npos;
             at = body.find(delimiter, at + 1))
            ++delimiters;
        EXPECT_EQ(delimiters, 3u);
    }
}

TEST(UploadReply, TheCallThePageGets) {
    struct Case {
        const char* what;
        std::string callback;
        std::string body;
        std::string call;
    };
    const Case cases[] = {
        {"a JSON object", "uploaded", R"({"ok":1,"url":"/p/1.jpg"})",
         R"(javascript:uploaded({"ok":1,"url":"/p/1.jpg"}))"},
        {"a quoted string", "uploaded", "\"done\"", "javascript:uploaded(\"done\")"},
        {"a plain word", "uploaded", "done", "javascript:uploaded(done)"},
        {"an empty reply", "uploaded", "", "javascript:uploaded()"},
        {"no UTF-8", "uploaded", "\xff\xfe ok", "javascript:uploaded((null))"},
        {"a cut UTF-8 letter", "uploaded", "\xe5\x9b", "javascript:uploaded((null))"},
        {"Chinese", "uploaded", "\"上传成功\"", "javascript:uploaded(\"上传成功\")"},
        {"no callback name", "", "{}", "javascript:(null)({})"},
        {"neither", "", "\x80", "javascript:(null)((null))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::uploadReplyCall(c.callback, app::uploadReplyText(c.body)), c.call);
    }
}
