// The general pasteboard and the photo album: text kept and handed to the
// host's clipboard; pictures saved as new JPEG files in a real folder, never
// over another file, with the outcome on a later turn of the run loop.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/PhotoAlbum.h"

namespace fs = std::filesystem;
using foundation::RunLoop;

namespace {

class PasteboardTest : public testing_support::PlatformTest {
protected:
    void TearDown() override {
        ui::Pasteboard::general().reset();
        PlatformTest::TearDown();
    }
};

TEST_F(PasteboardTest, KeepsTheTextAndHandsItToTheSystem) {
    auto& pasteboard = ui::Pasteboard::general();
    EXPECT_FALSE(pasteboard.string());
    pasteboard.setString("without a host");
    EXPECT_EQ(pasteboard.string(), "without a host");

    std::vector<std::string> written;
    pasteboard.setSystemWriter([&](const std::string& text) { written.push_back(text); });
    for (const char* text : {"内容", "", "line\nbreak"}) pasteboard.setString(text);
    EXPECT_EQ(written, (std::vector<std::string>{"内容", "", "line\nbreak"}));
    EXPECT_EQ(pasteboard.string(), "line\nbreak");

    pasteboard.setSystemWriter(nullptr);
    pasteboard.setString("after");
    EXPECT_EQ(written.size(), 3u);
    EXPECT_EQ(pasteboard.string(), "after");
    pasteboard.reset();
    EXPECT_FALSE(pasteboard.string());
}

std::shared_ptr<graphics::Image> picture(graphics::Size size, graphics::Color color) {
    graphics::ImageContext context(size, true, 1);
    context.fillRect(graphics::Rect::make(0, 0, size.width, size.height), color);
    return context.image();
}

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string stampAt(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &local);
    return text;
}

class PhotoAlbumTest : public testing_support::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        album = fs::path(dataDir) / "nested" / "Album";
        ui::PhotoAlbum::setDirectory(album.string());
    }
    void TearDown() override {
        ui::PhotoAlbum::setDirectory("");
        PlatformTest::TearDown();
    }

    // Saves, lets the global queue write and runs the loop's turn that
    // reports; nothing when no report came.
    std::optional<foundation::Status> save(std::shared_ptr<graphics::Image> image) {
        std::optional<foundation::Status> outcome;
        ui::PhotoAlbum::saveImage(std::move(image),
                                  [&](foundation::Status status) { outcome = std::move(status); });
        EXPECT_FALSE(outcome) << "reported before a later turn";
        foundation::GlobalQueue::defaultPriority().waitIdle();
        RunLoop::main().runPending();
        return outcome;
    }

    fs::path album;
};

TEST_F(PhotoAlbumTest, SavesNewJpegFilesInAFolderItMakesPrivate) {
    auto red = picture({40, 30}, graphics::Color::rgb(1, 0, 0));
    auto blue = picture({20, 10}, graphics::Color::rgb(0, 0, 1));
    for (const auto& image : {red, blue, red}) {
        auto outcome = save(image);
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(*outcome) << outcome->error();
    }
    EXPECT_EQ(modeOf(album), 0700u);
    auto files = ui::PhotoAlbum::pictureFiles();
    ASSERT_EQ(files.size(), 3u);
    const graphics::Size sizes[] = {{40, 30}, {20, 10}, {40, 30}};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        fs::path file(files[i]);
        EXPECT_EQ(file.parent_path(), album);
        EXPECT_EQ(file.extension(), ".jpg");
        EXPECT_EQ(file.filename().string().rfind("IMG_", 0), 0u);
        EXPECT_EQ(modeOf(file), 0644u);
        std::string bytes = readBytes(file);
        ASSERT_GT(bytes.size(), 2u);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");  // a JPEG
        auto decoded = graphics::Image::fromData(bytes);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ((*decoded)->size(), sizes[i]);  // oldest first
    }
    auto blueSaved = graphics::Image::fromData(readBytes(files[1]));
    ASSERT_TRUE(blueSaved);
    auto colour = (*blueSaved)->pixelAt(10, 5);
    EXPECT_GT(colour.blue, 0.9);  // quality 1.0 keeps the colour
    EXPECT_LT(colour.red, 0.1);
}

TEST_F(PhotoAlbumTest, NeverWritesOverAFileAlreadyThere) {
    // Every name the save could choose in the seconds around it is taken
    // twice over already.
    fs::create_directories(album);
    fs::permissions(album, fs::perms(0755));
    std::time_t now = std::time(nullptr);
    std::vector<fs::path> taken;
    for (std::time_t t = now - 1; t <= now + 3; ++t)
        for (int n : {1, 2}) {
            taken.push_back(album / ("IMG_" + stampAt(t) + "_" + std::to_string(n) + ".jpg"));
            std::ofstream(taken.back()) << "older picture";
        }
    auto outcome = save(picture({8, 8}, graphics::Color::white()));
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(*outcome) << outcome->error();
    for (const auto& path : taken) EXPECT_EQ(readBytes(path), "older picture") << path;
    EXPECT_EQ(ui::PhotoAlbum::pictureFiles().size(), taken.size() + 1);
    // A folder the user already had keeps its permissions.
    EXPECT_EQ(modeOf(album), 0755u);
}

TEST_F(PhotoAlbumTest, FailuresReachTheCompletion) {
    struct Case {
        const char* name;
        bool withImage;
        bool albumIsAFile;
        const char* error;
    };
    const Case cases[] = {
        {"no picture", false, false, "no picture"},
        {"album is a file", true, true, "not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.albumIsAFile) {
            fs::create_directories(album.parent_path());
            std::ofstream(album) << "x";
        }
        auto outcome = save(c.withImage ? picture({4, 4}, graphics::Color::black()) : nullptr);
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(*outcome);
        EXPECT_NE(outcome->error().find(c.error), std::string::npos) << outcome->error();
    }
    // A completion that is empty is no trouble either.
    ui::PhotoAlbum::saveImage(nullptr, nullptr);
    foundation::GlobalQueue::defaultPriority().waitIdle();
    RunLoop::main().runPending();
}

TEST_F(PhotoAlbumTest, ListsOnlyPicturesAndDefaultsToThePicturesFolder) {
    fs::create_directories(album / "sub.jpg");
    for (const char* name : {"a.JPG", "b.png", "notes.txt", "c.jpeg", "no-extension"})
        std::ofstream(album / name) << "x";
    auto files = ui::PhotoAlbum::pictureFiles();
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(fs::path(file).filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.JPG", "b.png", "c.jpeg"}));

    ui::PhotoAlbum::setDirectory((album / "missing").string());
    EXPECT_TRUE(ui::PhotoAlbum::pictureFiles().empty());

    ui::PhotoAlbum::setDirectory("");
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    std::string home = g_get_home_dir();
    std::string expected = pictures && fs::path(pictures) != fs::path(home)
                               ? std::string(pictures)
                               : (fs::path(home) / "Pictures").string();
    EXPECT_EQ(ui::PhotoAlbum::directory(), expected);
}

}  // namespace
