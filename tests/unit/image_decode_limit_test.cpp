// Pictures from outside: only JPEG, PNG, GIF and WebP reach a decoder, told
// by their leading bytes, whether they come as bytes or as a file; and they
// are refused once their header declares more pixels than the decoder
// takes: a file of a few bytes can declare a size that would take gigabytes
// and many seconds to decode.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "../common/TestPhotos.h"
#include "TestSupport.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GifFrameCheck.h"
#include "platform/graphics/Image.h"

namespace {

// A 4 by 3 picture in a format gdk-pixbuf writes ("png", "bmp", "ico", "tiff").
std::string savedAs(const char* type) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 3);
    gdk_pixbuf_fill(pixbuf, test_photos::kGround);
    gchar* buffer = nullptr;
    gsize size = 0;
    std::string bytes;
    if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, nullptr, nullptr))
        bytes.assign(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return bytes;
}

// A 1 by 1 GIF and a 1 by 1 lossless WebP.
const std::string kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    43);
const std::string kWebP(
    "RIFF\x1a\x00\x00\x00WEBPVP8L\x0d\x00\x00\x00\x2f\x00\x00\x00\x10\x07\x10"
    "\x11\x11\x88\x88\xfe\x07\x00",
    34);
// Targa: no signature, only a header (uncompressed true colour, 1 by 1, 24
// bits, top-left origin), then one pixel.
const std::string kTga(std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x01\0\x01\0\x18\x20", 18) +
                       "\x10\x20\x30");
const std::string kXpm =
    "/* XPM */\nstatic char *p[] = {\n\"2 2 1 1\",\n\"a c #ff0000\",\n\"aa\",\n\"aa\"};\n";
const std::string kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\">"
    "<rect width=\"4\" height=\"3\" fill=\"red\"/></svg>";

class PictureReaderTest : public testing_support::PlatformTest {
protected:
    std::string file(const std::string& bytes) {
        std::string path = dataDir + "/picture-" + std::to_string(files_++);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The bytes read as a download, or as a file of the album (a thumbnail
    // of 64 pixels a side); the log cleared first.
    foundation::Result<std::shared_ptr<graphics::Image>> read(const std::string& bytes,
                                                              bool asFile) {
        foundation::Log::clear();
        return asFile ? graphics::Image::thumbnailFromFile(file(bytes), 64)
                      : graphics::Image::fromData(bytes);
    }
    static bool logged(const std::string& start) {
        for (const auto& line : foundation::Log::lines())
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }

private:
    int files_ = 0;
};

TEST_F(PictureReaderTest, OnlyTheFourWebFormatsReachADecoder) {
    ASSERT_FALSE(savedAs("bmp").empty());
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;  // offered to the decoder
        int width;      // when decoded: every decoder here has decoded it
    };
    const Case cases[] = {
        {"JPEG", test_photos::jpegPhoto(8, 6), true, 8},
        {"PNG", savedAs("png"), true, 4},
        {"GIF", kGif, true, 1},
        // No WebP decoder may be installed: then it is no picture, as any
        // picture its decoder cannot read.
        {"WebP", kWebP, true, 1},
        {"BMP", savedAs("bmp"), false, 0},
        {"ICO", savedAs("ico"), false, 0},
        {"TGA", kTga, false, 0},
        {"XPM", kXpm, false, 0},
        {"TIFF", savedAs("tiff"), false, 0},
        {"SVG", kSvg, false, 0},
        {"ANI (a RIFF that is no WebP)", std::string("RIFF\x04\0\0\0ACON", 12), false, 0},
        {"empty", "", false, 0},
        {"short: two bytes of a JPEG", "\xFF\xD8", false, 0},
        {"short: the start of a GIF", "GIF8", false, 0},
        {"short: the start of a WebP", "RIFF\x1a\0\0\0WEB", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool asFile : {false, true}) {
            SCOPED_TRACE(asFile ? "a file" : "bytes");
            auto picture = read(c.bytes, asFile);
            if (!c.accepted) {
                EXPECT_FALSE(picture) << "decoded";
                EXPECT_EQ(picture.error().rfind("no picture: ", 0), 0u) << picture.error();
                EXPECT_TRUE(logged("picture refused: ")) << picture.error();
                continue;
            }
            EXPECT_EQ(picture.error().find("not JPEG, PNG, GIF or WebP"), std::string::npos);
            if (picture) {
                EXPECT_EQ(picture.value()->pixelWidth(), asFile ? 64 : c.width);
            } else {
                // Only a missing decoder may turn a picture of these away.
                EXPECT_NE(picture.error().find("decoder here"), std::string::npos)
                    << picture.error();
                EXPECT_TRUE(logged("picture refused: no ")) << picture.error();
            }
        }
    }
    // The refusal names what came instead.
    foundation::Log::clear();
    EXPECT_FALSE(graphics::Image::fromData(savedAs("bmp")));
    EXPECT_TRUE(logged("picture refused: not JPEG, PNG, GIF or WebP (first bytes: 42 4d"));
    EXPECT_FALSE(graphics::Image::fromData(""));
    EXPECT_TRUE(logged("picture refused: empty data"));
}

TEST_F(PictureReaderTest, ADecoderReadsOnlyItsOwnFormat) {
    // The leading bytes of a PNG on an SVG document: the PNG decoder alone
    // is asked, and it finds no PNG.
    const std::string disguised = std::string("\x89PNG\r\n\x1A\n", 8) + kSvg;
    for (bool asFile : {false, true}) {
        SCOPED_TRACE(asFile ? "a file" : "bytes");
        EXPECT_FALSE(read(disguised, asFile));
    }
}

TEST_F(PictureReaderTest, DeclaredSizesOverTheLimitAreRefusedFromTheHeader) {
    const auto limit = static_cast<std::uint32_t>(graphics::Image::kMaxDecodedPixels);
    struct Case {
        const char* what;
        std::uint32_t width, height;
        bool tooLarge;
    };
    const Case cases[] = {
        {"one row over the limit", 1000, limit / 1000 + 1, true},
        {"a page's save that froze the window", 10000, 10000, true},
        {"a bomb", 20000, 20000, true},
        {"a long strip", 1000000, 101, true},
        {"at the limit: read on", 1000, limit / 1000, false},
        {"under the limit: read on", 3000, 2000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string header = test_photos::pngHeaderDeclaring(c.width, c.height);
        for (bool asFile : {false, true}) {
            SCOPED_TRACE(asFile ? "a file" : "bytes");
            auto decoded = read(header, asFile);
            if (c.tooLarge) {
                EXPECT_FALSE(decoded) << "decoded";
                EXPECT_NE(decoded.error().find("too large"), std::string::npos) << decoded.error();
                EXPECT_TRUE(logged("picture refused: too large"));
            } else if (decoded) {
                // The decoder makes what it can of a file cut short; a
                // thumbnail's longer side fits the box.
                const auto& picture = *decoded.value();
                if (asFile)
                    EXPECT_EQ(std::max(picture.pixelWidth(), picture.pixelHeight()), 64);
                else
                    EXPECT_EQ(picture.pixelWidth(), static_cast<int>(c.width));
            } else {
                EXPECT_EQ(decoded.error().find("too large"), std::string::npos) << decoded.error();
            }
        }
    }
}

// A JPEG whose frame header declares width by height pixels, with the few
// pixels of a small photo after it.
std::string jpegDeclaring(int width, int height) {
    std::string bytes = test_photos::jpegPhoto(16, 16);
    const std::size_t frame = bytes.find("\xff\xc0");
    if (frame == std::string::npos) return {};
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 255);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 255);
    return bytes;
}

// The most memory the process has held (kB), since it started or since
// the last reset; none where the system keeps no such figure for us.
std::optional<long> peakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return std::nullopt;
}
std::optional<long> resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return peakMemory();
}

// A GIF of a 1 by 1 screen whose one frame declares width by height pixels
// (and holds one).
std::string gifFrameDeclaring(int width, int height) {
    std::string bytes = kGif;
    const std::size_t frame = bytes.find(',');
    bytes[frame + 5] = static_cast<char>(width & 255);
    bytes[frame + 6] = static_cast<char>(width >> 8);
    bytes[frame + 7] = static_cast<char>(height & 255);
    bytes[frame + 8] = static_cast<char>(height >> 8);
    return bytes;
}

TEST_F(PictureReaderTest, ABombIsRefusedBeforeItsPixelsAreTaken) {
    // The decoder would take (and fill) the declared pixels as soon as it
    // has read the size: hundreds of megabytes to over a gigabyte here.
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;
    };
    const Case cases[] = {
        {"a JPEG", jpegDeclaring(20000, 20000), "too large: 20000x20000 pixels"},
        {"a GIF's frame", gifFrameDeclaring(20000, 20000),
         "too large: a frame of 20000x20000 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool asFile : {false, true}) {
            SCOPED_TRACE(asFile ? "a file" : "bytes");
            auto before = resetPeakMemory();
            auto picture = read(c.bytes, asFile);
            auto after = peakMemory();
            EXPECT_FALSE(picture) << "decoded";
            EXPECT_NE(picture.error().find(c.why), std::string::npos) << picture.error();
            EXPECT_TRUE(logged(std::string("picture refused: ") + c.why));
            if (before && after) {
                EXPECT_LT(*after - *before, 64 * 1024) << "kB taken";
            }
        }
    }
}

TEST(GifFrameCheck, StopsAtAFrameOverTheLimitHoweverTheBytesArrive) {
    // A screen with a colour table, an extension, a frame with a colour
    // table of its own, stray bytes the decoder passes over, a second frame.
    const std::string small = gifFrameDeclaring(3, 2);
    const std::size_t firstFrame = small.find(',');
    const std::string frame = small.substr(firstFrame, small.size() - 1 - firstFrame);
    std::string framed = frame;
    framed[9] = static_cast<char>(0x80);  // a local colour table of two colours
    framed.insert(10, "\x01\x02\x03\x04\x05\x06");
    const std::string many = small.substr(0, small.size() - 1) + std::string("\0x", 2) + framed +
                             std::string(
                                 "!\xfe\x03"
                                 "abc\0",
                                 8) +
                             frame + ";";
    const std::string over =
        many.substr(0, many.size() - 1) + gifFrameDeclaring(5000, 5000).substr(firstFrame);
    const std::string empty =
        many.substr(0, many.size() - 1) + gifFrameDeclaring(0, 5).substr(firstFrame);
    struct Case {
        const char* what;
        std::string bytes;
        std::string refusal;  // none: read to the end
    };
    const Case cases[] = {
        {"frames within the limit", many, ""},
        {"a frame over it after them", over, "too large: a frame of 5000x5000 pixels"},
        {"an empty frame", empty, "an empty frame (0x5 pixels)"},
        {"bytes after the trailer are not read", many + gifFrameDeclaring(5000, 5000), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, c.bytes.size()}) {
            SCOPED_TRACE(piece);
            graphics::GifFrameCheck check(1000);
            foundation::Status read;
            for (std::size_t at = 0; read && at < c.bytes.size(); at += piece)
                read = check.read(std::string_view(c.bytes).substr(at, piece));
            EXPECT_EQ(read.error(), c.refusal);
        }
    }
    // The decoder reads the same structure: it makes a picture of it.
    EXPECT_TRUE(graphics::Image::fromData(many));
}

TEST_F(PictureReaderTest, PicturesUnderTheLimitStillDecode) {
    auto decoded = graphics::Image::fromData(test_photos::jpegPhoto(640, 480));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded.value()->pixelWidth(), 640);
    EXPECT_EQ(decoded.value()->pixelHeight(), 480);
    // A thumbnail fits the box, turned upright.
    auto thumbnail =
        graphics::Image::thumbnailFromFile(file(test_photos::jpegPhoto(640, 480, 6)), 64);
    ASSERT_TRUE(thumbnail) << thumbnail.error();
    EXPECT_EQ(thumbnail.value()->pixelWidth(), 48);
    EXPECT_EQ(thumbnail.value()->pixelHeight(), 64);
}

}  // namespace
