// A picture appears in the album only whole: a child process saves a
// picture over and over, the test kills it with SIGKILL at a random moment,
// and every file under a picture's name is then the whole JPEG. What the
// killed saves left unfinished is hidden, and the next save removes it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "KillTestSupport.h"
#include "TestSupport.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/PhotoAlbum.h"

namespace {

namespace fs = std::filesystem;

// Noise encodes to a JPEG of a few megabytes: writing and syncing it takes
// long enough for kills to fall among the writes.
std::shared_ptr<graphics::Image> noise(int width, int height) {
    graphics::ImageContext context({static_cast<double>(width), static_cast<double>(height)}, true,
                                   1);
    std::mt19937 random(7);
    cairo_surface_t* surface = cairo_get_target(context.cr());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = random() | 0xff000000u;
    cairo_surface_mark_dirty(surface);
    return context.image();
}

std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> unfinished(const std::string& album) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(album)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0)
            found.push_back(name);
    }
    return found;
}

TEST(AlbumKillTest, AKilledSaveLeavesNoCutOffPictureUnderAPicturesName) {
    const std::string album = testing_support::makeTempDir("qrln-album-kill");
    ASSERT_FALSE(album.empty());
    foundation::Log::setEchoToStderr(false);
    const auto picture = noise(1000, 750);
    ASSERT_TRUE(picture);
    const auto whole = picture->jpegData(1.0);
    ASSERT_TRUE(whole) << whole.error();

    // What each killed save left unfinished is held aside, or the next
    // child's first save would remove it before the end of the test looks.
    const fs::path held =
        fs::path(album).parent_path() / (fs::path(album).filename().string() + "-held");
    fs::create_directories(held);
    std::mt19937 random(54321);
    std::uniform_int_distribution<int> delayMs(0, 120);
    for (int run = 0; run < 25; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_NO_FATAL_FAILURE(testing_support::killWhileWorking(
            [&](const auto& reportProgress) {
                for (;;) {
                    if (!ui::PhotoAlbum::writeImage(*picture, album)) _exit(4);
                    reportProgress();
                }
            },
            std::chrono::milliseconds(delayMs(random))));
        for (const auto& name : unfinished(album)) fs::rename(fs::path(album) / name, held / name);
    }
    for (const auto& entry : fs::directory_iterator(held))
        fs::rename(entry.path(), fs::path(album) / entry.path().filename());
    ui::PhotoAlbum::setDirectory(album);
    const auto files = ui::PhotoAlbum::pictureFiles();
    // The children did save: the kills fell among their saves.
    EXPECT_GT(files.size(), 25u);
    std::size_t cut = 0;
    for (const auto& file : files)
        if (bytesOf(file) != *whole) ++cut;
    EXPECT_EQ(cut, 0u) << "of " << files.size() << " pictures";

    // The next save removes what the killed ones left.
    EXPECT_FALSE(unfinished(album).empty()) << "no kill fell within a save";
    ASSERT_TRUE(ui::PhotoAlbum::writeImage(*picture, album));
    EXPECT_TRUE(unfinished(album).empty());
    EXPECT_EQ(ui::PhotoAlbum::pictureFiles().size(), files.size() + 1);
    ui::PhotoAlbum::setDirectory("");
    std::error_code ec;
    fs::remove_all(album, ec);
    fs::remove_all(held, ec);
}

}  // namespace
