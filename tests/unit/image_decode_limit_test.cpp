// Pictures from outside are refused once their header declares more pixels
// than the decoder takes: a file of a few bytes can declare a size that
// would take gigabytes and many seconds to decode.
#include <gtest/gtest.h>

#include <string>

#include "../common/TestPhotos.h"
#include "platform/graphics/Image.h"

namespace {

TEST(ImageDecodeLimit, DeclaredSizesOverTheLimitAreRefusedFromTheHeader) {
    struct Case {
        const char* what;
        std::uint32_t width, height;
        bool tooLarge;
    };
    const Case cases[] = {
        {"just over the limit", 10001, 10000, true},
        {"a bomb", 20000, 20000, true},
        {"a long strip", 1000000, 101, true},
        {"under the limit: read on", 3000, 2000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto decoded =
            graphics::Image::fromData(test_photos::pngHeaderDeclaring(c.width, c.height));
        if (c.tooLarge) {
            ASSERT_FALSE(decoded);
            EXPECT_NE(decoded.error().find("too large"), std::string::npos) << decoded.error();
        } else if (decoded) {
            // The decoder makes what it can of a file cut short.
            EXPECT_EQ(decoded.value()->pixelWidth(), static_cast<int>(c.width));
        } else {
            EXPECT_EQ(decoded.error().find("too large"), std::string::npos) << decoded.error();
        }
    }
}

TEST(ImageDecodeLimit, PicturesUnderTheLimitStillDecode) {
    auto decoded = graphics::Image::fromData(test_photos::jpegPhoto(640, 480));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded.value()->pixelWidth(), 640);
    EXPECT_EQ(decoded.value()->pixelHeight(), 480);
}

}  // namespace
