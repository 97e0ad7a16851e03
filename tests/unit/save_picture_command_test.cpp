// "app_share_saveImag": the counter that shows the interstitial on every
// fifth save, and the picture's road from a real HTTP server on 127.0.0.1
// into the album folder, with every failure reported as a failed save; saves
// one after the other, and a save that outlives the container that asked.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "../common/TestPhotos.h"
#include "CommandChannelSupport.h"
#include "DemoServer.h"
#include "HttpTestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PhotoAlbum.h"
#include "platform/ui/ProgressHUD.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

// What the user is shown at the end of a save.
constexpr const char* kSaved = "成功保存到相册";
constexpr const char* kFailed = "保存失败";

// Whether the container asked for its interstitial since the vendor calls
// were last cleared: one that is not ready yet is replaced by a new one, a
// ready one is presented.
bool interstitialAsked() {
    for (const auto& call : services::CallRecorder::calls())
        if (call.rfind("ads.interstitial.create(", 0) == 0 ||
            call == "ads.interstitial.presentFromRootViewController")
            return true;
    return false;
}

class SavePictureCommandTest : public CommandChannelTest {
protected:
    void SetUp() override {
        CommandChannelTest::SetUp();
        album = dataDir + "/album";
        ui::PhotoAlbum::setDirectory(album);
    }

    // The page's save command for the address, percent-encoded twice as the
    // page must write it.
    bool save(const std::optional<std::string>& address) {
        nlohmann::json params = nlohmann::json::object();
        if (address) params["imageUrl"] = foundation::percentEncode(*address);
        return send(commandURL("app_share_saveImag", params));
    }
    // The HUDs on the windows that report the end of a save, with their
    // icons: "成功保存到相册 success" or "保存失败 error".
    static std::vector<std::string> reports() {
        std::vector<std::string> found;
        for (const auto& window : ui::Application::shared().windows())
            for (const auto& view : window->subviews())
                if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(view)) {
                    auto icon = std::dynamic_pointer_cast<ui::ImageView>(hud->customView());
                    auto picture = icon && icon->image() ? icon->image()->resourceName() : "";
                    found.push_back(hud->labelText() + " " +
                                    (picture.find("success") != std::string::npos ? "success"
                                     : picture.find("error") != std::string::npos ? "error"
                                                                                  : "none"));
                }
        return found;
    }
    static void removeReports() {
        for (const auto& window : ui::Application::shared().windows())
            for (const auto& view : std::vector(window->subviews()))
                if (std::dynamic_pointer_cast<ui::ProgressHUD>(view)) view->removeFromSuperview();
    }
    // Turns of the main loop until that many saves have been reported (the
    // transfer runs on the global queue); gives up after 20 seconds.
    static void waitForReport(std::size_t count = 1) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (reports().size() < count && std::chrono::steady_clock::now() < deadline) {
            foundation::RunLoop::main().runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // A PNG of width by height pixels in one colour.
    static std::string png(double width, double height) {
        graphics::ImageContext context({width, height}, true, 1);
        context.fillRect(ui::Rect::make(0, 0, width, height), graphics::Color::rgb255(200, 30, 40));
        return context.image()->pngData().valueOr("");
    }
    static std::string bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string album;
};

}  // namespace

TEST_F(SavePictureCommandTest, EveryFifthSaveShowsTheInterstitial) {
    std::vector<int> counters;
    std::vector<int> shownAt;
    for (int save = 1; save <= 11; ++save) {
        foundation::Log::clear();
        services::CallRecorder::clear();
        EXPECT_FALSE(SavePictureCommandTest::save(std::nullopt));
        counters.push_back(app::gSaveImageCount);
        if (interstitialAsked()) shownAt.push_back(save);
    }
    EXPECT_EQ(shownAt, (std::vector<int>{5, 10}));
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1}));

    // The counter is the process's, not the window's.
    app::gSaveImageCount = 4;
    auto page = app::WebViewController::create();
    navigation()->pushViewController(page, false);
    foundation::RunLoop::main().runPending();
    foundation::Log::clear();
    services::CallRecorder::clear();
    engineOf(*page).navigate(commandURL("app_share_saveImag", nlohmann::json::object()),
                             ui::NavigationType::Other);
    EXPECT_TRUE(interstitialAsked());
    EXPECT_EQ(app::gSaveImageCount, 0);
}

TEST_F(SavePictureCommandTest, PictureGoesIntoTheAlbumAndEveryFailureIsReported) {
    const fs::path site = dataDir + "/site";
    fs::create_directories(site);
    std::ofstream(site / "p.png", std::ios::binary) << png(4, 3);
    std::ofstream(site / "index.html") << "<p>no picture</p>";
    // A few hundred bytes that declare 10,000 by 10,000 pixels: decoded, it
    // would take over a gigabyte and freeze the window for seconds.
    std::ofstream(site / "huge.png", std::ios::binary)
        << test_photos::pngHeaderDeclaring(10000, 10000);
    GdkPixbuf* bmp = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 3);
    gdk_pixbuf_fill(bmp, test_photos::kGround);
    ASSERT_TRUE(gdk_pixbuf_save(bmp, (site / "p.bmp").c_str(), "bmp", nullptr, nullptr));
    g_object_unref(bmp);
    demo::DemoServer server(site.string());
    ASSERT_TRUE(server.start()) << server.error();
    const std::string served = server.rootURL();

    struct Case {
        const char* what;
        std::optional<std::string> address;
        bool saved;
        std::string why;  // the line that says why it failed
    };
    const Case cases[] = {
        {"a picture", served + "p.png", true, ""},
        {"a page that is no picture", served + "index.html", false,
         "app_share_saveImag: the download is no picture"},
        {"a picture over the pixel limit", served + "huge.png", false,
         "app_share_saveImag: the download is no picture: no picture: too large: 10000x10000"},
        {"a BMP: not one of the web's formats", served + "p.bmp", false,
         "app_share_saveImag: the download is no picture: no picture: not JPEG, PNG, GIF or WebP"},
        {"a missing picture", served + "missing.png", false, "app_share_saveImag: download failed"},
        {"a closed port", "http://127.0.0.1:1/p.png", false, "app_share_saveImag: download failed"},
        {"a local file", "file:///etc/hostname", false,
         "app_share_saveImag: not a web address: \"file:///etc/hostname\""},
        {"no address", std::nullopt, false, "app_share_saveImag: not a web address: \"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = ui::PhotoAlbum::pictureFiles().size();
        foundation::Log::clear();
        removeReports();
        EXPECT_FALSE(save(c.address));
        EXPECT_EQ(root->strShareImg, c.address.value_or(""));
        if (c.address && c.address->rfind("http", 0) == 0) {
            // The command returns at once; the end comes on a later turn.
            EXPECT_TRUE(reports().empty());
        }
        waitForReport();
        auto lines = reports();
        ASSERT_EQ(lines.size(), 1u);
        auto after = ui::PhotoAlbum::pictureFiles();
        if (c.saved) {
            EXPECT_EQ(lines[0], std::string(kSaved) + " success");
            ASSERT_EQ(after.size(), before + 1);
            auto stored = graphics::Image::fromData(bytesOf(after.back()));
            ASSERT_TRUE(stored) << stored.error();
            EXPECT_EQ((*stored)->pixelWidth(), 4);
            EXPECT_EQ((*stored)->pixelHeight(), 3);
        } else {
            EXPECT_EQ(lines[0], std::string(kFailed) + " error");
            EXPECT_EQ(after.size(), before);
            bool explained = false;
            for (const auto& line : foundation::Log::lines())
                explained = explained || line.rfind(c.why, 0) == 0;
            EXPECT_TRUE(explained) << c.why;
        }
    }
}

TEST_F(SavePictureCommandTest, ASaveGoesOnWhenItsContainerIsGone) {
    // The picture is served only once the container has gone: the user
    // went back while it was downloading.
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false, released = false;
    testing_support::LocalHttpServer server;
    const std::string picture = png(6, 5);
    server.routes().Get("/slow.png", [&](const httplib::Request&, httplib::Response& response) {
        std::unique_lock lock(mutex);
        asked = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
        response.set_content(picture, "image/png");
    });
    server.start();

    auto page = app::WebViewController::create();
    navigation()->pushViewController(page, false);
    foundation::RunLoop::main().runPending();
    removeReports();
    sendTo(*page, commandURL("app_share_saveImag",
                             {{"imageUrl", foundation::percentEncode(server.url("/slow.png"))}}));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return asked; }));
    }
    std::weak_ptr<app::WebViewController> gone = page;
    navigation()->popViewController(false);
    page.reset();
    EXPECT_TRUE(gone.expired());
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();

    // Saved all the same, and said so on the application's window.
    waitForReport();
    EXPECT_EQ(reports(), (std::vector<std::string>{std::string(kSaved) + " success"}));
    auto files = ui::PhotoAlbum::pictureFiles();
    ASSERT_EQ(files.size(), 1u);
    auto stored = graphics::Image::fromData(bytesOf(files[0]));
    ASSERT_TRUE(stored) << stored.error();
    EXPECT_EQ((*stored)->pixelWidth(), 6);
}

TEST_F(SavePictureCommandTest, SavesGoOneAfterTheOther) {
    // Each download notes whether the save before it had finished: only one
    // save may hold a decoded picture at a time.
    testing_support::LocalHttpServer server;
    std::mutex mutex;
    std::vector<std::string> asked;  // path, and the album's size then
    for (const auto& [path, width] : {std::pair{"/first.png", 7}, std::pair{"/second.png", 9}}) {
        const std::string picture = png(width, 4);
        server.routes().Get(
            path, [&, picture](const httplib::Request& request, httplib::Response& response) {
                {
                    std::lock_guard lock(mutex);
                    asked.push_back(request.path + " " +
                                    std::to_string(ui::PhotoAlbum::pictureFiles().size()));
                }
                response.set_content(picture, "image/png");
            });
    }
    server.start();
    removeReports();
    EXPECT_FALSE(save(server.url("/first.png")));
    EXPECT_FALSE(save(server.url("/second.png")));
    waitForReport(2);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(asked, (std::vector<std::string>{"/first.png 0", "/second.png 1"}));
    }
    EXPECT_EQ(reports(), (std::vector<std::string>{std::string(kSaved) + " success",
                                                   std::string(kSaved) + " success"}));
    auto files = ui::PhotoAlbum::pictureFiles();
    ASSERT_EQ(files.size(), 2u);
    std::vector<int> widths;
    for (const auto& file : files)
        if (auto stored = graphics::Image::fromData(bytesOf(file)))
            widths.push_back((*stored)->pixelWidth());
    EXPECT_EQ(widths, (std::vector<int>{7, 9}));
}
